// set: one of the parameter page's settings, by the name `info` shows it under, with
// the page's ranges and encodings.
#include "command_registry.h"
#include "command_run.h"
#include "commands/records.h"
#include "device/holo_device.h"
#include "mvvm/display_settings.h"
#include "output.h"

namespace {
namespace S = DisplaySettings;

// The value in the form `set` takes and `info` shows.
QString shownText(const S::Setting& setting, const S::Value& value, const QString& given) {
    switch (setting.kind) {
    case S::Kind::number: return QString::number(value.shown);
    case S::Kind::onOff: return value.shown ? QStringLiteral("on") : QStringLiteral("off");
    // For a choice, `shown` is a position in the setting's choices, and at() needs it to be in
    // range.
    case S::Kind::choice: return setting.choices.at(value.shown);
    // Zero means off; otherwise the user's own text is repeated without the spaces around it, not
    // rebuilt from the value.
    case S::Kind::timeSpan: return value.shown ? given.trimmed() : QStringLiteral("off");
    }
    return given;
}

QStringList settingNames() {
    QStringList names;
    for (const S::Setting& s : S::all()) names << s.name;
    return names;
}

void set(const std::shared_ptr<CommandRun>& run) {
    const QString name = run->argument(1);
    const QString given = run->argument(2);
    // An unknown name is answered with the full list of names, taken from the same table that find
    // searches.
    const S::Setting* setting = S::find(name);
    if (!setting) {
        return run->usageError(QStringLiteral("there is no setting \"%1\"; the settings (see --help): %2")
                                   .arg(name, settingNames().join(QStringLiteral(", "))));
    }
    // Checked before any connection: a refused value sends nothing.
    const S::Parsed parsed = S::parse(*setting, given);
    // An empty value means the text was refused; the message then says what this setting accepts.
    if (!parsed.value) {
        return run->usageError(
            QStringLiteral("%1 takes %2, not \"%3\"").arg(setting->name, setting->accepted(), given));
    }
    const S::Value value = *parsed.value;
    // Worked out now because the reply carries only success or failure, so the confirmation has to
    // show what was asked for.
    const QString shown = shownText(*setting, value, given);
    // The setting is captured as a pointer, not copied, so the entry that find returned must live
    // until the display has replied.
    run->withDisplay(run->argument(0), [run, setting, value, shown](const CommandRun::Device& device) {
        S::send(
            *setting, value, run->model(),
            [run, device, setting, shown](const ResponseModel<bool>& response) {
                // Failure is reported under the setting's name, and the record with ok true is
                // left unwritten.
                if (!response.isSuccess()) return run->failed("setting " + setting->name, response.reason);
                const Fields record{{"name", device->name}, {"command", "set"}, {"ok", true},
                                    {"setting", setting->name}, {"value", shown}};
                run->output().result(Records::object(record),
                                     QStringLiteral("%1: %2 %3").arg(device->name, setting->name, shown));
                run->done();
            },
            device);
    });
}

const CommandRegistry::Entry entry(
    {"set", "NAME SETTING VALUE", "Change one of the parameter page's settings (see Settings below).", 3, 3, 60, set});
}  // namespace
