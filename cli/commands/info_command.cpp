// info: the records the parameter page reads: the configuration, the masks and, on an
// Android-based display, the Bluetooth devices it sees.
#include "command_registry.h"
#include "command_run.h"
#include "commands/records.h"
#include "device/holo_device.h"
#include "mvvm/display_settings.h"
#include "output.h"

#include <QJsonArray>

namespace {
// What the reads collect before anything is printed. An unset bluetooth means the display was not
// asked; an empty list means it was asked and named no device.
struct Info {
    DeviceConfigModel config;
    DeviceMaskConfigModel mask;
    std::optional<QList<BluetoothDeviceModel>> bluetooth;
};

// Builds the same values twice, as a nested JSON record and as indented text, and hands both to
// the output in one call. The settings are derived from the configuration and the masks together,
// so both must have been read.
void print(const std::shared_ptr<CommandRun>& run, const CommandRun::Device& device, const Info& info) {
    const Fields head{{"name", device->name}, {"address", device->ip}};
    const Fields config = Records::config(info.config);
    const Fields mask = Records::mask(info.mask);
    const Fields settings = Records::settings(info.config, info.mask);
    QJsonObject record = Records::object(head);
    record.insert("settings", Records::object(settings));
    record.insert("config", Records::object(config));
    record.insert("mask", Records::object(mask));
    QString text = Records::lines(head) + "\nsettings:\n" + Records::lines(settings, "  ") + "\nconfiguration:\n" +
                   Records::lines(config, "  ") + "\nmasks:\n" + Records::lines(mask, "  ");
    // The key is left out when the list was not read, while an empty list still gives an empty
    // array and the bare heading.
    if (info.bluetooth) {
        QJsonArray list;
        text += "\nbluetooth:";
        for (const BluetoothDeviceModel& b : *info.bluetooth) {
            list.append(QJsonObject{{"name", b.name}, {"address", b.address}});
            text += "\n  " + b.name + '\t' + b.address;
        }
        record.insert("bluetooth", list);
    }
    run->output().result(record, text);
    run->done();
}

// Only Android-based displays have a Bluetooth list; others are not asked, as on the page.
void readBluetooth(const std::shared_ptr<CommandRun>& run, const CommandRun::Device& device, Info info) {
    if (!device->isAndroidDevice()) return print(run, device, info);
    run->model().readBluetoothList(
        [run, device, info](const ResponseModel<QList<BluetoothDeviceModel>>& r) mutable {
            if (!r.isSuccess()) return run->failed("reading the Bluetooth list", r.reason);
            // A successful reply without data counts as an empty list, so the record still gets
            // its bluetooth key.
            info.bluetooth = r.data.value_or(QList<BluetoothDeviceModel>{});
            print(run, device, info);
        },
        device);
}

// Reads in sequence: configuration, masks, then Bluetooth, each started from the callback of the
// one before. Printing comes last, so a failed read ends the run without a partial record.
void info(const std::shared_ptr<CommandRun>& run) {
    run->withDisplay(run->argument(0), [run](const CommandRun::Device& device) {
        run->model().readConfig(
            [run, device](const ResponseModel<DeviceConfigModel>& config) {
                // Success alone is not enough, because the data is dereferenced below; a reply
                // without it ends the run as a failure too.
                if (!config.isSuccess() || !config.data) return run->failed("reading the configuration", config.reason);
                run->model().readMaskConfig(
                    [run, device, values = *config.data](const ResponseModel<DeviceMaskConfigModel>& mask) {
                        if (!mask.isSuccess() || !mask.data) return run->failed("reading the masks", mask.reason);
                        readBluetooth(run, device, Info{values, *mask.data, std::nullopt});
                    },
                    device);
            },
            device);
    });
}

// Constructing the entry registers the command before main() runs. It takes exactly one argument,
// so argument(0) is the display's name, and 20 is its place in the help.
const CommandRegistry::Entry entry({"info", "NAME", "The display's configuration, masks and Bluetooth devices.", 1, 1,
                                    20, info});
}  // namespace
