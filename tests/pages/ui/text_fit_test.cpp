// Lays out Home's menu (each of its texts whole on one line or two), the settings
// screen, the union screen, every view of the connect screen, the play list, the
// parameters and the named play lists (with their delete boxes), the password dialog
// and the serial-port tool with its dialog in each of the 13 languages of the
// translation table, at the smallest and the default window size, and fails on any
// text that is cut, lies over another or has characters no installed font can draw, and
// on parameter sections wider than the pane beside the menu.
#include "common/translation/translation_manager.h"
#include "common/view/widget/marquee_text.h"
#include "config/global_config.h"
#include "screen_walk.h"
#include "support/shipped_table.h"

#include <QRegularExpression>
#include <QScrollArea>
#include <string_view>

using namespace testing_support;

namespace {
class TextFitTest : public ScreenWalkTest {
protected:
    void SetUp() override {
        ScreenWalkTest::SetUp();
        GlobalConfig::logoImagePath = "assets/images/ic_orvanta_logo.png";
    }

    // Home's side menu shows each of its texts whole inside its column, on one line or
    // two (the group's title, beside its prefix and chevron, on up to three), never as
    // a marquee.
    void expectWholeSideMenu() {
        auto* column = root->findChild<QWidget*>("homeLeftColumn");
        ASSERT_NE(column, nullptr);
        const QRect inside(column->mapTo(root, QPoint(0, 0)), column->size());
        for (const char* key : {"singleControl", "connectDevice", "playList", "paramsConfig", "audioSync", "tool",
                                "unionScreen", "setting"}) {
            QLabel* text = nullptr;
            for (QLabel* l : root->findChildren<QLabel*>(QStringLiteral("menuText_") + key))
                if (l->isVisible()) text = l;
            ASSERT_NE(text, nullptr) << key << " shows no plain text";
            const QRect space = text->contentsRect();
            const QSizeF need = laidOut(text->text(), text->font(), text->wordWrap() ? space.width() : 0);
            EXPECT_LE(need.width(), space.width() + 0.5) << key << " \"" << text->text().toStdString() << "\" is cut";
            EXPECT_LE(need.height(), space.height() + 0.5) << key << " \"" << text->text().toStdString() << "\" is cut";
            const int lines = std::string_view(key) == "singleControl" ? 3 : 2;
            EXPECT_LE(need.height(), lines * QFontMetrics(text->font()).lineSpacing() + 0.5)
                << key << " takes over " << lines << " lines";
            EXPECT_TRUE(inside.contains(QRect(text->mapTo(root, QPoint(0, 0)), text->size()))) << key << " leaves the column";
        }
    }

    // The parameter header's display name is shown whole, not run as a marquee.
    void expectWholeDisplayName() {
        MarqueeText* name = nullptr;
        for (QWidget* header : root->findChildren<QWidget*>("paramsHeader"))
            if (header->isVisible()) name = header->findChild<MarqueeText*>("deviceName");
        ASSERT_NE(name, nullptr);
        EXPECT_GE(name->width(), QFontMetrics(name->font()).horizontalAdvance(name->text()))
            << "\"" << name->text().toStdString() << "\" runs as a marquee";
        EXPECT_FALSE(name->isScrolling());
    }

    // The parameter sections fit the page's scroll area across, which only scrolls up
    // and down: no row asks for more than the pane has, and each section lies inside it.
    void expectSectionsInsidePane() {
        QScrollArea* area = nullptr;
        for (QScrollArea* a : root->findChildren<QScrollArea*>("paramsScroll"))
            if (a->isVisible()) area = a;
        ASSERT_NE(area, nullptr);
        QWidget* list = area->widget();
        EXPECT_LE(list->minimumSizeHint().width(), area->viewport()->width())
            << "the sections need " << list->minimumSizeHint().width() << " px where the pane has "
            << area->viewport()->width();
        const QRect inside(area->viewport()->mapTo(root, QPoint(0, 0)), area->viewport()->size());
        const QList<QWidget*> sections =
            list->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^section_")), Qt::FindDirectChildrenOnly);
        EXPECT_GE(sections.size(), 8);
        for (QWidget* section : sections) {
            const QRect at(section->mapTo(root, QPoint(0, 0)), section->size());
            EXPECT_TRUE(at.left() >= inside.left() && at.right() <= inside.right())
                << section->objectName().toStdString() << " leaves the pane";
        }
    }

    // Every play list toolbar button lies whole inside the screen, its text uncut.
    void expectWholeToolbar() {
        QWidget* bar = nullptr;
        for (QWidget* w : root->findChildren<QWidget*>("playListToolbarBody"))
            if (w->isVisible()) bar = w;
        ASSERT_NE(bar, nullptr);
        QWidget* screen = bar->parentWidget();
        const QRect inside = QRect(screen->mapTo(root, QPoint(0, 0)), screen->size()) & root->rect();
        const QList<TapArea*> buttons = bar->findChildren<TapArea*>();
        EXPECT_GE(buttons.size(), 8);  // previous, play or pause, next and five with texts
        for (TapArea* button : buttons) {
            const QRect at(button->mapTo(root, QPoint(0, 0)), button->size());
            EXPECT_TRUE(inside.contains(at)) << button->objectName().toStdString() << " lies outside the screen";
            EXPECT_EQ(cutBy(button, root), nullptr) << button->objectName().toStdString() << " is cut";
            for (QLabel* text : button->findChildren<QLabel*>()) {
                if (text->text().isEmpty()) continue;
                EXPECT_GE(text->contentsRect().width(), QFontMetrics(text->font()).horizontalAdvance(text->text()))
                    << "\"" << text->text().toStdString() << "\" is cut";
            }
        }
    }
};
}  // namespace

TEST_P(TextFitTest, EveryTextFitsAndHasGlyphsInEveryLanguage) {
    ASSERT_EQ(GlobalConfig::languageNames().size(), 13);
    const bool wide = GetParam().width() >= 1200;
    for (const QString& language : GlobalConfig::languageNames()) {
        SCOPED_TRACE(language.toStdString());
        ASSERT_NO_FATAL_FAILURE(walk(language, [&](const QString& view) {
            check(view);
            if (view == QLatin1String("home")) expectWholeSideMenu();
            if (wide && view == QLatin1String("play list")) expectWholeToolbar();
            if (view == QLatin1String("parameters")) expectSectionsInsidePane();
            if (wide && view == QLatin1String("parameters")) expectWholeDisplayName();
        }));
    }
    EXPECT_EQ(run.report(), "");
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, TextFitTest, textFitWindowSizes(), windowSizeName);

// Every key has a text in every language, and breaks its lines where the English one
// does (a line-break token spelt otherwise would show as text).
TEST(TranslationTableTest, EveryLanguageHasEveryTextWithTheSameLineBreaks) {
    const QStringList lines = shippedTableLines();
    ASSERT_GT(lines.size(), 1);
    const QStringList header = lines.first().split(',');
    ASSERT_EQ(header.size(), 14) << "the key and 13 languages";
    const int english = int(header.indexOf("en"));
    QStringList faults;
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(',');
        if (fields.size() != header.size()) {
            faults << QStringLiteral("%1: %2 fields").arg(fields.first()).arg(fields.size());
            continue;
        }
        const int breaks = int(fields[english].count(TranslationManager::lineBreak));
        for (int i = 1; i < fields.size(); ++i) {
            if (fields[i].trimmed().isEmpty()) faults << fields.first() + " has no " + header[i] + " text";
            else if (fields[i].count(TranslationManager::lineBreak) != breaks)
                faults << fields.first() + " breaks its " + header[i] + " text otherwise than the English one";
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}
