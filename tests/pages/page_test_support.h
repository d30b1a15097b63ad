#pragma once
#include "common/translation/translation_manager.h"
#include "support/devices.h"
#include "utils/toast_util.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <memory>

namespace testing_support {

// A real display object for screens that only pass it on and compare it: never
// connected (see idleDevice), each with a name of its own.
inline std::shared_ptr<HoloDevice> fakeDevice() {
    static int made = 0;
    return idleDevice(QStringLiteral("Orvanta_KE51_page%1").arg(++made));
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

// Every toast asked for while it lives.
struct ToastLog {
    struct Toast {
        QString message;
        bool success;
    };
    ToastLog() {
        ToastUtil::setObserver([this](const QString& m, bool s) { toasts.append({m, s}); });
    }
    ~ToastLog() { ToastUtil::setObserver({}); }
    QList<Toast> toasts;
};

}  // namespace testing_support
