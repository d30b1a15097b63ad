#include "message_printer.h"

#include "common/translation/string_extension.h"
#include "common/utils/user_messages.h"
#include "output.h"

#include <QLoggingCategory>

namespace MessagePrinter {

std::shared_ptr<void> install(Output& output) {
    // Only warnings and worse reach stderr; QT_LOGGING_RULES still turns more on.
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES")) QLoggingCategory::setFilterRules("*.debug=false\n*.info=false");
    return UserMessages::install([&output](const UserMessage& message) {
        output.note(message.key.isEmpty() ? message.text : StringExtension::tr(message.key));
    });
}

}  // namespace MessagePrinter
