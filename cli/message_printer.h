#pragma once
#include <memory>

class Output;

// Prints what the library tells the user (where the window shows a toast), translated
// into the chosen language, on stderr; and keeps the library's log lines off the
// terminal unless QT_LOGGING_RULES asks for them.
namespace MessagePrinter {
[[nodiscard]] std::shared_ptr<void> install(Output& output);
}  // namespace MessagePrinter
