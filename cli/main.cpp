// orvanta-cli: the displays' device operations for terminals and scripts.
#include "cli_platform.h"
#include "cli_startup.h"
#include "command_registry.h"
#include "command_run.h"
#include "device/device_manager.h"
#include "invocation.h"
#include "message_printer.h"
#include "output.h"
#include "password_source.h"
#include "platform/core_plugin_registrant.h"
#include "platform/platform_registry.h"
#include "platform/process_hardening.h"
#include "secret_writes.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char** argv) {
    ProcessHardening::apply();
    QCoreApplication app(argc, argv);
    // The window's names: its preferences, data folders and keyring entries.
    configureCoreApplication();

    const InvocationParse parse = InvocationParser::parse(QCoreApplication::arguments());
    if (!parse.usageError.isEmpty()) Output(parse.json).problem(QStringLiteral("usage"), parse.usageError);
    if (parse.exitNow) return *parse.exitNow;
    const Invocation& invocation = *parse.invocation;

    Output output(invocation.json);
    PasswordSource passwords;
    if (!passwords.read(invocation.passwordStdin)) {
        output.problem(QStringLiteral("usage"), QStringLiteral("--password-stdin: no line on stdin"));
        return int(ExitCode::usage);
    }
    const std::shared_ptr<SecretWrites> secrets = registerCliPlatform(PlatformRegistry::instance());
    const auto messages = MessagePrinter::install(output);
    if (const std::optional<QString> missing = CliStartup::run(invocation.timeoutMs)) {
        output.problem(QStringLiteral("failed"), *missing);
        PlatformRegistry::instance().clear();
        return int(ExitCode::failed);
    }
    const auto prompt = passwords.install();

    auto run = std::make_shared<CommandRun>(invocation, output, passwords, [secrets](ExitCode code) {
        // The links close first; the loop ends once the keyring has what it was given
        // (a password accepted or erased) and the links' last events have run.
        DeviceManager::instance().releaseAllDevice();
        secrets->whenIdle([code] { QTimer::singleShot(0, [code] { QCoreApplication::exit(int(code)); }); });
    });
    const CommandSpec* spec = CommandRegistry::find(invocation.command);
    QTimer::singleShot(0, [run, spec] { spec->start(run); });
    const int exitCode = app.exec();
    // The platform components go while the application and its D-Bus connections still live.
    PlatformRegistry::instance().clear();
    return exitCode;
}
