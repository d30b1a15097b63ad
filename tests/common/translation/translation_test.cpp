/*
 * Feeds small tables to the one TranslationManager and checks which text a lookup gives, then
 * holds the shipped table to the same lookup and checks the helpers that work with it: language
 * codes, colours, the marquee and Qt's own texts. The manager's language and stored entries
 * outlive a test, so the order of calls matters: clear if old entries could answer, set the
 * language, load, then look up. Setting the language comes before loading because a load stores
 * just the columns that language can use. The marquee runs on a hand-set time, so its delays are
 * checked to the millisecond.
 */
#include "common/translation/string_extension.h"
#include "common/translation/translation_manager.h"
#include "common/view/widget/marquee_text.h"
#include "config/global_config.h"
#include "support/event_loop.h"
#include "support/shipped_table.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// One lookup: a whole table as text, the language to read it in, and the text a key must give. The
// line ends inside the table are part of the case.
struct LookupCase {
    const char* name;
    QString table;
    QString language;
    QString country;
    QString key;
    QString expected;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LookupCase. Without it a failing case would be shown as raw bytes instead of its name.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class TranslationLookup : public ::testing::TestWithParam<LookupCase> {};

// For cases that differ in language or key alone: zh with CN reads T1, and a language with no
// column here reads the English T2.
const QString kTwoColumns = "key,zh-CN,en\r\nconnSuccess,T1,T2\r\n";
}  // namespace

// Many cases use the key "k", so without clear() a case that expects "Unknown Text" could find the
// text of an earlier one. The language is set before the table is loaded, since it decides which
// columns are stored.
TEST_P(TranslationLookup, GivesTheTextOfTheRightColumn) {
    const LookupCase& c = GetParam();
    TranslationManager& tm = TranslationManager::instance();
    tm.clear();
    tm.setCountryAndLanguage(c.country, c.language);
    tm.setTranslationString(c.table);
    EXPECT_EQ(tm.translationText(c.key), c.expected);
}

// A lookup tries language-country, then the language alone, then English, and skips empty texts:
// zh with TW finds no zh-TW column and takes "Z" from zh. A line too short for a column counts as
// empty there, so "k,Z" has neither ja nor en. "@#" has to be taken as one token: replacing "#"
// first would turn "C@#D" into "C@,D". In a CRLF table a lone LF belongs to the text, while in an
// LF-only table it ends the line. An empty key gives an empty text, not "Unknown Text".
INSTANTIATE_TEST_SUITE_P(
    Table, TranslationLookup,
    ::testing::Values(
        LookupCase{"language and country", kTwoColumns, "zh", "CN", "connSuccess", "T1"},
        LookupCase{"falls back to English", kTwoColumns, "ja", "", "connSuccess", "T2"},
        LookupCase{"language without country column", "key,zh,en\r\nk,Z,E\r\n", "zh", "TW", "k", "Z"},
        LookupCase{"hash is a comma", "key,zh-CN,en\r\nk,A#B,C@#D\r\n", "zh", "CN", "k", "A,B"},
        LookupCase{"at-hash is a comma", "key,zh-CN,en\r\nk,A#B,C@#D\r\n", "en", "", "k", "C,D"},
        LookupCase{"line-break token", "key,en\r\nk,one换行two\r\n", "en", "", "k", "one\ntwo"},
        LookupCase{"LF-only table", "key,en\nk,text\nj,other\n", "en", "", "j", "other"},
        LookupCase{"CRLF table keeps a lone LF", "key,en\r\nk,a\nb\r\n", "en", "", "k", "a\nb"},
        LookupCase{"empty key", kTwoColumns, "zh", "CN", "", ""},
        LookupCase{"missing key", kTwoColumns, "zh", "CN", "nope", "Unknown Text"},
        LookupCase{"empty in every candidate", "key,zh-CN,zh,en\r\nk,,,\r\n", "zh", "CN", "k", "Unknown Text"},
        LookupCase{"empty text falls through", "key,zh-CN,en\r\nk,,E\r\n", "zh", "CN", "k", "E"},
        LookupCase{"short line", "key,zh-CN,ja,en\r\nk,Z\r\n", "ja", "", "k", "Unknown Text"},
        LookupCase{"no header stores nothing", "k,Z,E\r\n", "en", "", "k", "Unknown Text"},
        LookupCase{"lines before the header add nothing", "k,Z\r\nkey,en\r\nj,J\r\n", "en", "", "k",
                   "Unknown Text"},
        LookupCase{"no column for language nor English", "key,fr\r\nk,F\r\n", "de", "", "k", "Unknown Text"},
        LookupCase{"later line overwrites", "key,en\r\nk,first\r\nk,second\r\n", "en", "", "k", "second"},
        LookupCase{"empty lines ignored", "key,en\r\n\r\nk,v\r\n\r\n", "en", "", "k", "v"}));

// Loads add to what is stored, and each takes its columns by the language set at that moment.
// Changing the language afterwards changes the lookup but fetches no column that was left out.
TEST(TranslationTable, LoadKeepsEntriesOfOtherColumnsAndStoresOnlyUsedOnes) {
    TranslationManager& tm = TranslationManager::instance();
    tm.clear();
    tm.setCountryAndLanguage("", "de");
    // Stores D and E, for German and its English fallback; F is dropped.
    tm.setTranslationString("key,de,fr,en\r\nk,D,F,E\r\n");
    tm.setCountryAndLanguage("", "fr");
    EXPECT_EQ(tm.translationText("k"), "E") << "the French column was not stored by a German load";
    // This table has neither a de nor an en column, so it adds F and leaves D and E as they were.
    tm.setTranslationString("key,fr\r\nk,F\r\n");
    EXPECT_EQ(tm.translationText("k"), "F");
    tm.setCountryAndLanguage("", "de");
    EXPECT_EQ(tm.translationText("k"), "D") << "entries of an earlier load stay";
}

// Fields are split at plain commas, so a comma inside a shipped text has to be written as "#"; a
// real one would make the line longer than the header and stop the test.
TEST(TranslationTable, ShippedTableHasATextForEveryKeyInEveryLanguage) {
    const QStringList lines = testing_support::shippedTableLines();
    ASSERT_GT(lines.size(), 1);
    const QStringList header = lines.first().split(',');
    ASSERT_EQ(header.first(), "key");
    // The key column and the 13 languages of GlobalConfig::languageNames(). A new language changes
    // both counts.
    EXPECT_EQ(header.size(), 14);
    TranslationManager& tm = TranslationManager::instance();
    for (const QString& language : GlobalConfig::languageNames()) {
        // Loaded again for each language, because a load for one language does not store the
        // columns of the others.
        testing_support::loadShippedTable(language);
        for (const QString& line : lines.mid(1)) {
            const QStringList fields = line.split(',');
            ASSERT_EQ(fields.size(), header.size()) << line.toStdString();
            // "Unknown Text" is what a lookup gives when neither the language nor English has a
            // text for the key.
            EXPECT_NE(tm.translationText(fields.first()), "Unknown Text")
                << fields.first().toStdString() << " in " << language.toStdString();
        }
    }
}

// A sentence with a name or value in it has the same place holders in every language,
// so nothing is left out or shown as "%2".
TEST(TranslationTable, EveryLanguageHasTheEnglishPlaceHolders) {
    const QStringList lines = testing_support::shippedTableLines();
    ASSERT_GT(lines.size(), 1);
    const QStringList header = lines.first().split(',');
    const qsizetype english = header.indexOf("en");
    // indexOf gives -1 for a missing column and 0 would be the key column; neither may be used as
    // the English text below.
    ASSERT_GT(english, 0);
    static const QRegularExpression placeHolder(QStringLiteral("%\\d"));
    // Sorted and without duplicates, so a translation may reorder or repeat its place holders: "%2
    // of %1, %1" and "%1: %2" both give "%1 %2".
    const auto holders = [](const QString& text) {
        QStringList out;
        for (const QRegularExpressionMatch& m : placeHolder.globalMatch(text)) out.append(m.captured());
        out.sort();
        out.removeDuplicates();
        return out;
    };
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(',');
        if (fields.size() != header.size()) continue;  // told by the test above
        const QStringList expected = holders(fields[english]);
        for (qsizetype i = 1; i < fields.size(); ++i)
            EXPECT_EQ(holders(fields[i]).join(' ').toStdString(), expected.join(' ').toStdString())
                << fields.first().toStdString() << " in " << header[i].toStdString();
    }
}

// The codes come as language, then country, while setCountryAndLanguage() takes the country first.
// The list follows the order of languageNames(), as the two are compared by index.
TEST(LanguageCodes, MapEveryNameAndUnknownToEnglish) {
    const QStringList expected[] = {{"zh", "CN"}, {"zh", "TW"}, {"en", ""}, {"ja", ""}, {"ko", ""},
                                    {"es", ""},   {"de", ""},   {"fr", ""}, {"ru", ""}, {"vi", ""},
                                    {"th", ""},   {"it", ""},   {"pt", ""}};
    ASSERT_EQ(GlobalConfig::languageNames().size(), 13);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(GlobalConfig::countryLanguageCodeOf(GlobalConfig::languageNames()[i]), expected[i]);
    EXPECT_EQ(GlobalConfig::countryLanguageCodeOf("Klingon"), (QStringList{"en", ""}));
    EXPECT_EQ(GlobalConfig::countryLanguageCodeOf("english"), (QStringList{"en", ""})) << "exact comparison";
}

// Opacity is in percent and the alpha is cut, not rounded: 30 % of 255 is 76.5 and gives 76, 50 %
// is 127.5 and gives 127. A colour without opacity is fully opaque, hence the leading FF.
TEST(Colours, HexTextsAndOpacity) {
    EXPECT_EQ(StringExtension::color("303344"), StringExtension::color("#303344"));
    EXPECT_EQ(StringExtension::color("303344").rgba(), 0xFF303344u);
    const QColor c = StringExtension::colorAlpha("303344", 30);
    EXPECT_EQ(c.alpha(), 76);
    EXPECT_EQ(c.red(), 0x30);
    EXPECT_EQ(c.green(), 0x33);
    EXPECT_EQ(c.blue(), 0x44);
    EXPECT_EQ(StringExtension::colorAlpha("1e2c33", 50).alpha(), 127);
    EXPECT_EQ(StringExtension::colorAlpha("1e2c33", 100).alpha(), 255);
    EXPECT_EQ(StringExtension::colorAlpha("1e2c33", 0).alpha(), 0);
}

// Both widgets read the time from `now`, which is declared first so that it outlives them. Nothing
// moves until tick() is called.
TEST(Marquee, ScrollsOnlyATextWiderThanItsSpace) {
    qint64 now = 0;
    MarqueeText fits("short");
    fits.setClock([&] { return now; });
    fits.resize(400, 20);
    fits.show();
    MarqueeText wide(QString(80, 'W'));
    wide.setClock([&] { return now; });
    wide.resize(60, 20);
    wide.show();

    now = 1999;
    wide.tick();
    EXPECT_FALSE(wide.isScrolling()) << "scrolling starts 2 s after the first draw";
    now = 2000;
    wide.tick();
    EXPECT_TRUE(wide.isScrolling());
    EXPECT_EQ(wide.scrollCount(), 1);
    now = 2100;
    wide.tick();
    EXPECT_DOUBLE_EQ(wide.offset(), 5.0) << "50 px a second";

    // Once the text has gone round it jumps back and pauses for a second.
    for (int i = 0; i < 10000 && wide.isScrolling(); ++i) {
        // 50 ms is 2.5 px a step. The bound of 10000 steps ends the loop if the text never comes
        // round, and the assertion after it then fails.
        now += 50;
        wide.tick();
    }
    ASSERT_FALSE(wide.isScrolling());
    EXPECT_EQ(wide.offset(), 0);
    // 999 ms and then 1 ms more pin the pause at exactly 1000 ms, counted from the tick that ended
    // the round.
    now += 999;
    wide.tick();
    EXPECT_FALSE(wide.isScrolling());
    now += 1;
    wide.tick();
    EXPECT_TRUE(wide.isScrolling());
    EXPECT_EQ(wide.scrollCount(), 2);

    // By now far more than the 2 s start delay has passed, so it is the width alone that keeps
    // this text still.
    fits.tick();
    EXPECT_FALSE(fits.isScrolling());
    EXPECT_EQ(fits.offset(), 0);
}

// Qt's own texts (standard buttons, the file dialog) follow the program's language, in
// a box already shown too; a language Qt has no texts for leaves them English.
TEST(QtTexts, FollowTheProgramsLanguage) {
    TranslationManager& tm = TranslationManager::instance();
    // Made before the language changes, so it has to be retranslated; `fresh` below is made after
    // each change.
    QDialogButtonBox shown(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Qt may put a mnemonic mark in a button's text, as in "&Cancel", and this differs between
    // platforms and languages.
    auto cancelText = [](QDialogButtonBox& box) { return box.button(QDialogButtonBox::Cancel)->text().remove('&'); };
    // The order matters: Thai follows German, so German texts left installed would show as
    // "Abbrechen" where "Cancel" is due.
    struct Case {
        const char* country;
        const char* language;
        QString cancel;
    } cases[] = {
        {"CN", "zh", QString::fromUtf8("取消")},
        {"", "ru", QString::fromUtf8("Отмена")},
        {"TW", "zh", QString::fromUtf8("取消")},
        {"", "de", QString::fromUtf8("Abbrechen")},
        {"", "th", "Cancel"},  // Qt has no Thai
        {"", "en", "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        tm.setCountryAndLanguage(c.country, c.language);
        QDialogButtonBox fresh(QDialogButtonBox::Cancel);
        EXPECT_EQ(cancelText(fresh), c.cancel);
        testing_support::turn();  // the change reaches the widgets already there
        EXPECT_EQ(cancelText(shown), c.cancel);
    }
    tm.setCountryAndLanguage("CN", "zh");
    QFileDialog dialog;
    // A native dialog has no QLabel children whose texts could be read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList texts;
    for (QLabel* l : dialog.findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.join('|').contains(QString::fromUtf8("查找范围"))) << texts.join('|').toStdString();  // "Look in"
}
