#pragma once
#include "common/translation/translation_manager.h"
#include "device/holo_device.h"
#include "support/toast_recorder.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <memory>


namespace testing_support {

// A display link that is never opened: a distinct, real object for screens that only
// pass a device on and compare it.
inline std::shared_ptr<HoloDevice> fakeDevice(const QString& name = QStringLiteral("Orvanta_KE51_test")) {
    return std::make_shared<HoloDevice>(QStringLiteral("127.0.0.1"), false, name);
}

// A table whose text for every key is the key itself, so a test sees which key a
// screen showed.
inline void loadKeyTable(const QStringList& keys) {
    QString csv = "key,zh-CN,en\n";
    for (const QString& k : keys) csv += k + "," + k + "," + k + "\n";
    TranslationManager& t = TranslationManager::instance();
    t.clear();
    t.setCountryAndLanguage("CN", "zh");
    t.setTranslationString(csv);
}

}  // namespace testing_support
