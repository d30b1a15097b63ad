#pragma once
#include "common/translation/translation_manager.h"
#include "support/devices.h"
#include "support/toast_recorder.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <memory>

namespace testing_support {

// A real display object for screens that only pass it on and compare it: never
// connected (see idleDevice); without a name, each gets one of its own.
inline std::shared_ptr<HoloDevice> fakeDevice(const QString& name = {}) {
    static int made = 0;
    return idleDevice(name.isEmpty() ? QStringLiteral("Orvanta_KE51_page%1").arg(++made) : name);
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
