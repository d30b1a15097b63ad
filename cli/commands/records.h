#pragma once
#include "model/device_config_model.h"
#include "model/device_info.h"
#include "model/device_mask_config_model.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// The fields of a result in the order people read them; the same fields make its
// JSON object.
using Fields = QList<QPair<QString, QJsonValue>>;

namespace Records {
QJsonObject object(const Fields& fields);
// "key: value" a line, `indent` before each.
QString lines(const Fields& fields, const QString& indent = {});

// A display a search found: name, address, model code and picture size.
Fields found(const DeviceInfo& display);
Fields config(const DeviceConfigModel& config);
Fields mask(const DeviceMaskConfigModel& mask);
// The parameter page's settings by the names `set` takes, each in the form it takes
// (those the records do not report left out).
Fields settings(const DeviceConfigModel& config, const DeviceMaskConfigModel& mask);
}  // namespace Records
