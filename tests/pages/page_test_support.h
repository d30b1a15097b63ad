#pragma once
#include "common/translation/translation_manager.h"
#include "support/toast_recorder.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <memory>

class HoloDevice;

namespace testing_support {

// A stand-in for a connected display: a distinct object that the screens only pass
// on and compare, never look into.
inline std::shared_ptr<HoloDevice> fakeDevice() {
    auto owner = std::make_shared<int>(0);
    return std::shared_ptr<HoloDevice>(owner, reinterpret_cast<HoloDevice*>(owner.get()));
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
