#pragma once
#include "common/translation/translation_manager.h"
#include "config/global_config.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace testing_support {

// The text of the shipped translation table; empty (and a failure) when it cannot be read.
inline QString shippedTableText() {
    QFile f(qEnvironmentVariable("ORVANTA_TEST_ASSETS") + "/translation/" + GlobalConfig::translationFileName);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return QString::fromUtf8(f.readAll());
}

// Its lines: the header ("key" and the language codes) first, then one a key.
inline QStringList shippedTableLines() { return shippedTableText().split("\r\n", Qt::SkipEmptyParts); }

// The shipped translation table in `language` (a name of the settings' list).
inline void loadShippedTable(const QString& language) {
    const QString text = shippedTableText();
    ASSERT_FALSE(text.isEmpty());
    const QStringList codes = GlobalConfig::countryLanguageCodeOf(language);
    TranslationManager& tm = TranslationManager::instance();
    tm.clear();
    tm.setCountryAndLanguage(codes[1], codes[0]);
    tm.setTranslationString(text);
}

}  // namespace testing_support
