// info: the configuration and the masks, the records the parameter page reads.
#include "command_registry.h"
#include "command_run.h"
#include "commands/records.h"
#include "device/holo_device.h"
#include "output.h"

namespace {
void info(const std::shared_ptr<CommandRun>& run) {
    run->withDisplay(run->argument(0), [run](const CommandRun::Device& device) {
        run->model().readConfig(
            [run, device](const ResponseModel<DeviceConfigModel>& config) {
                if (!config.isSuccess() || !config.data) return run->failed("reading the configuration", config.reason);
                run->model().readMaskConfig(
                    [run, device, values = *config.data](const ResponseModel<DeviceMaskConfigModel>& mask) {
                        if (!mask.isSuccess() || !mask.data) return run->failed("reading the masks", mask.reason);
                        const Fields configFields = Records::config(values);
                        const Fields maskFields = Records::mask(*mask.data);
                        const Fields head{{"name", device->name}, {"address", device->ip}};
                        QJsonObject record = Records::object(head);
                        record.insert("config", Records::object(configFields));
                        record.insert("mask", Records::object(maskFields));
                        run->output().result(record, Records::lines(head) + "\nconfiguration:\n" +
                                                         Records::lines(configFields, "  ") + "\nmasks:\n" +
                                                         Records::lines(maskFields, "  "));
                        run->done();
                    },
                    device);
            },
            device);
    });
}

const CommandRegistry::Entry entry({"info", "NAME", "The display's configuration and masks.", 1, 1, 20, info});
}  // namespace
