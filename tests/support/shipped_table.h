#pragma once
#include "common/translation/translation_manager.h"
#include "config/global_config.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace testing_support {

// The shipped translation table in `language` (a name of the settings' list).
inline void loadShippedTable(const QString& language) {
    QFile f(qEnvironmentVariable("ORVANTA_TEST_ASSETS") + "/translation/" + GlobalConfig::translationFileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList codes = GlobalConfig::countryLanguageCodeOf(language);
    TranslationManager& tm = TranslationManager::instance();
    tm.clear();
    tm.setCountryAndLanguage(codes[1], codes[0]);
    tm.setTranslationString(QString::fromUtf8(f.readAll()));
}

}  // namespace testing_support
