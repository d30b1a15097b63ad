/*
 * Measures the dark look on real widgets instead of trusting colour constants: it asks the style
 * for scroll bar rectangles, grabs shown widgets and reads their pixels, and computes contrast
 * from the theme's colours. The design width, the application's look and the navigator's host are
 * shared by the whole process, so a test that changes one affects those that run after it. That is
 * why the scroll bar tests set the width again at their end and the dialog test lets go of its
 * window. Sizes and pixels are read only after the widget has been shown.
 */
#include "common/mvvm/base_view_model.h"
#include "common/mvvm/navigator.h"
#include "common/view/theme/theme.h"
#include "common/view/theme/theme_style.h"
#include "common/view/widget/tap_area.h"
#include "support/event_loop.h"
#include "utils/dialog_util.h"
#include "utils/screen_util.h"
#include "utils/zyr_file_util.h"

#include <QApplication>
#include <QCheckBox>
#include <QStyleOptionButton>
#include <QFileDialog>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <cmath>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
// Fills the option by hand, so the style is tested on plain numbers without a QScrollBar. Position
// and value are equal, as on a bar that is not being dragged, and with upsideDown false the
// minimum lies at the top or left.
QStyleOptionSlider barOption(Qt::Orientation o, const QRect& rect, int min, int max, int page, int value) {
    QStyleOptionSlider opt;
    opt.orientation = o;
    opt.rect = rect;
    opt.minimum = min;
    opt.maximum = max;
    opt.pageStep = page;
    opt.sliderPosition = opt.sliderValue = value;
    opt.upsideDown = false;
    return opt;
}
}  // namespace

// The handle's place and length follow the bar's range, page and value, with no
// room taken by arrow buttons.
TEST(ThemeStyleTest, ScrollBarHandleFollowsRangePageAndValue) {
    ScreenUtil::setWindowWidth(750);  // one design unit per pixel: the shortest handle is 30 px
    ThemeStyle style;
    // The expected handle is length * page / (max - min + page), and its start is the room left
    // over times the value's share of the range. For "half a page of content" that is 400 * 400 /
    // 800 = 200, starting at (400 - 200) * 200 / 400 = 100. For the long content the proportional
    // length is below one pixel, so 30 applies and the last start is 500 - 30 = 470.
    struct Case {
        const char* what;
        Qt::Orientation orientation;
        int length, min, max, page, value;
        int start, handle;
    } cases[] = {
        {"top", Qt::Vertical, 1000, 0, 900, 100, 0, 0, 100},
        {"bottom", Qt::Vertical, 1000, 0, 900, 100, 900, 900, 100},
        {"middle", Qt::Vertical, 1000, 0, 900, 100, 450, 450, 100},
        {"half a page of content", Qt::Horizontal, 400, 0, 400, 400, 200, 100, 200},
        {"long content keeps the shortest handle", Qt::Vertical, 500, 0, 100000, 10, 100000, 470, 30},
        {"nothing to scroll fills the groove", Qt::Horizontal, 300, 0, 0, 10, 0, 0, 300},
    };
    for (const Case& c : cases) {
        // The groove starts at 0, so the handle's top or left is directly its offset along the
        // bar.
        const QRect rect = c.orientation == Qt::Vertical ? QRect(0, 0, 8, c.length) : QRect(0, 0, c.length, 8);
        const QStyleOptionSlider opt = barOption(c.orientation, rect, c.min, c.max, c.page, c.value);
        const QRect h = style.subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider);
        const int start = c.orientation == Qt::Vertical ? h.top() : h.left();
        const int length = c.orientation == Qt::Vertical ? h.height() : h.width();
        EXPECT_EQ(start, c.start) << c.what;
        EXPECT_EQ(length, c.handle) << c.what;
        // Matters most for the shortest handle: placed by its proportional length instead of its
        // real 30 px, it would run past the end of the groove.
        EXPECT_TRUE(rect.contains(h)) << c.what;
        EXPECT_TRUE(style.subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarAddLine).isEmpty()) << c.what;
        EXPECT_TRUE(style.subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSubLine).isEmpty()) << c.what;
    }
    // Reached even after a mismatch, because the checks above are EXPECTs and do not leave the
    // test.
    ScreenUtil::setWindowWidth(1200);
}

TEST(ThemeStyleTest, ClicksFindTheHandleAndThePagesBesideIt) {
    ScreenUtil::setWindowWidth(750);
    ThemeStyle style;
    // The handle is 100 long and starts at 450, so it covers y 450 to 549: 500 hits it, 100 lies
    // before it and 900 after it.
    const QStyleOptionSlider opt = barOption(Qt::Vertical, QRect(0, 0, 8, 1000), 0, 900, 100, 450);
    auto hit = [&](int y) { return style.hitTestComplexControl(QStyle::CC_ScrollBar, &opt, QPoint(4, y)); };
    EXPECT_EQ(hit(500), QStyle::SC_ScrollBarSlider);
    EXPECT_EQ(hit(100), QStyle::SC_ScrollBarSubPage);
    EXPECT_EQ(hit(900), QStyle::SC_ScrollBarAddPage);
    // Two pixels from the top is where a bar with arrow buttons would report SubLine.
    EXPECT_EQ(hit(2), QStyle::SC_ScrollBarSubPage) << "no arrow button at the end";
    ScreenUtil::setWindowWidth(1200);
}

// Standard widgets made after start-up, the file dialog among them, are dark from
// their first frame, and their scroll bars are the theme's.
TEST(ThemeLookTest, StandardWidgetsAreDarkFromTheirFirstFrame) {
    // The palette belongs to the whole application, so it is kept here and put back in the last
    // line.
    const QPalette before = QApplication::palette();
    Theme::applyApplicationLook();
    QWidget window;
    window.resize(200, 120);
    window.show();
    // grab() paints the window at once, with no turn of the event loop after show(), so a colour
    // that arrived later would be missed here. The pixel read is the middle of the 200 x 120
    // window.
    const QImage frame = window.grab().toImage();
    EXPECT_EQ(QColor(frame.pixel(100, 60)), Theme::Color::surface);

    QFileDialog dialog(nullptr, "pick", QString());
    // A native dialog is drawn by the platform and would not show the application's palette or
    // style.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), Theme::Color::surface);
    EXPECT_EQ(dialog.palette().color(QPalette::Base), Theme::Color::dialog);
    EXPECT_EQ(dialog.palette().color(QPalette::Text), Theme::Color::text);
    EXPECT_NE(dynamic_cast<ThemeStyle*>(QApplication::style()), nullptr);
    QScrollBar bar(Qt::Vertical);
    EXPECT_LE(bar.sizeHint().width(), ScreenUtil::w(8)) << "slim bars";
    QApplication::setPalette(before);
}

TEST(ThemeFactoriesTest, PillsSizeToTheirTextAndSayWhetherTheyAct) {
    // No case passes an action to the pill, so the expected "highlighted" follows from the kind
    // alone.
    struct Case {
        Theme::PillKind kind;
        bool highlighted;
        QColor text;
    } cases[] = {
        {Theme::PillKind::primary, true, Theme::Color::text},
        {Theme::PillKind::danger, true, Theme::Color::text},
        {Theme::PillKind::inactive, false, Theme::Color::inactiveText},
    };
    for (const Case& c : cases) {
        QWidget host;
        TapArea* pill = Theme::pillButton("saveButton", "Wiedergabeliste speichern", {}, {.kind = c.kind});
        // The parent comes before show(): a child added to a window that is already visible stays
        // hidden until it is shown itself. The host then also deletes the pill.
        pill->setParent(&host);
        host.show();
        turn();
        auto* label = pill->findChild<QLabel*>("saveButtonText");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(pill->property("highlighted").toBool(), c.highlighted);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), c.text);
        // Measured with the label's own font, so the check holds whatever font the machine has.
        // The long text would not fit a pill of a short fixed width.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << "the text is not cut";
        EXPECT_TRUE(pill->rect().contains(label->geometry()));
    }
}

TEST(ThemeFactoriesTest, ScrollAreasLetTheSurfaceShowThrough) {
    Panel* page = Theme::surface("page");
    page->resize(300, 200);
    auto* content = new QWidget;
    // Five times the area's height, so there is something to scroll.
    content->setMinimumHeight(1000);
    QScrollArea* area = Theme::scrollArea(content);
    area->setParent(page);
    area->resize(300, 200);
    page->show();
    turn();
    const QImage frame = page->grab().toImage();
    // This point lies over the content, inside the area that covers the whole page. The surface
    // colour appears here only if neither the content nor the scroll area paints a background of
    // its own.
    EXPECT_EQ(QColor(frame.pixel(100, 100)), Theme::Color::surface);
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(area->verticalScrollBar()->style(), Theme::style());
    // The page has no parent, so it is deleted by hand, and the area goes with it as its child.
    delete page;
}

// Home's menu icons show on the dark menu: a good part of each picture is opaque, and
// what is opaque is light.
TEST(MenuIconsTest, ToolAndUnionIconsHaveVisiblePixelsThatStandOutOnTheMenu) {
    for (const char* path : {"assets/images/ic_tool.png", "assets/images/ic_union.png"}) {
        const auto bytes = ZyrFileUtil::readAsset(path);
        ASSERT_TRUE(bytes.has_value()) << path;
        // Data that cannot be decoded gives a null image, which stays null when converted, so the
        // check below catches it.
        const QImage icon = QImage::fromData(*bytes).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(icon.isNull()) << path;
        int opaque = 0;
        double lightness = 0;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                const QColor c = icon.pixelColor(x, y);
                // Pixels less than half opaque, such as soft edges, count neither as shape nor
                // towards the lightness.
                if (c.alpha() < 128) continue;
                ++opaque;
                lightness += c.lightnessF();
            }
        }
        const double share = double(opaque) / (icon.width() * icon.height());
        EXPECT_GT(share, 0.10) << path << ": too little to see";
        EXPECT_LT(share, 0.75) << path << ": a block, not a shape";
        // The share check above does not stop the test, and without an opaque pixel the average
        // below would be 0 / 0.
        ASSERT_GT(opaque, 0) << path;
        // Both lightness values run from 0 to 1, so on a surface of 0.1 the icon's opaque pixels
        // must average more than 0.6.
        EXPECT_GT(lightness / opaque - Theme::Color::surface.lightnessF(), 0.5) << path << ": too dark for the menu";
    }
}

namespace {
class BoxViewModel : public ViewModelBase {};
}  // namespace

// The confirmation box keeps its buttons inside it with the gap at both ends, also
// when the box is narrower than the button row.
TEST(DialogLookTest, ButtonsStayInsideTheBoxWithTheirGaps) {
    QWidget window;
    window.resize(1200, 1000);
    window.show();
    Navigator::instance().setHost(&window);
    BoxViewModel vm;
    // The design gap in pixels at the current window width, to compare with the widgets' pixel
    // geometry.
    const int gap = ScreenUtil::w(Theme::Size::dialogButtonGap);
    struct Case {
        double width;
        bool cancel;
    } cases[] = {{300, true}, {300, false}, {320, true}, {500, true}, {500, false}};
    for (const Case& c : cases) {
        DialogUtil::showDialog("message", 210, {}, "title", vm, c.width, {}, c.cancel);
        QWidget* box = Navigator::instance().topDialog();
        ASSERT_NE(box, nullptr);
        auto* sure = box->findChild<QPushButton*>("sureButton");
        auto* cancel = box->findChild<QPushButton*>("cancelButton");
        ASSERT_NE(sure, nullptr);
        ASSERT_EQ(cancel != nullptr, c.cancel);
        // mapTo gives the place within the box even if the button sits in a nested widget, where
        // its own pos() would be relative to that one.
        const QRect sureRect(sure->mapTo(box, QPoint(0, 0)), sure->size());
        // right() is the last pixel column, not the one after it. With a box of 300 and a gap of
        // 20, an exact fit ends at 279, so the limit of 280 leaves one pixel for rounding, as do
        // the gap - 1 checks below.
        EXPECT_LE(sureRect.right(), box->width() - gap) << c.width;
        // The leftmost button: cancel where there is one, otherwise sure, which then has to keep
        // the gap at both ends.
        const QRect first = cancel ? QRect(cancel->mapTo(box, QPoint(0, 0)), cancel->size()) : sureRect;
        EXPECT_GE(first.left(), gap - 1) << c.width;
        if (cancel) {
            EXPECT_EQ(cancel->width(), sure->width()) << c.width;
            // Counts the free columns between the buttons: one ending at 100 and one starting at
            // 121 leave 121 - 100 - 1 = 20.
            EXPECT_GE(sureRect.left() - first.right() - 1, gap - 1) << c.width;
        }
        // Takes this box away, so that topDialog() finds the next case's box.
        Navigator::instance().back();
    }
    // The navigator outlives this test but the window does not, so it must not keep the pointer.
    Navigator::instance().setHost(nullptr);
}

// Check boxes show on the dark dialogs: a light frame round the box, and once ticked
// the accent with a light tick; a plain check box gets the same from the style.
TEST(ThemeStyleTest, CheckBoxesStandOutOnTheDarkGrounds) {
    Theme::applyApplicationLook();
    Panel ground(Theme::Color::dialog, 0);
    ground.resize(300, 120);
    QCheckBox* themed = Theme::checkBox("Height", "themed");
    themed->setParent(&ground);
    themed->move(10, 10);
    auto* plain = new QCheckBox("Height", &ground);
    plain->move(10, 60);
    ground.show();
    turn();
    for (QCheckBox* box : {themed, plain}) {
        SCOPED_TRACE(box == themed ? "themed" : "plain");
        for (bool on : {false, true}) {
            box->setChecked(on);
            const QImage shot = ground.grab().toImage().convertToFormat(QImage::Format_RGB32);
            QStyleOptionButton option;
            option.initFrom(box);
            // The style gives the indicator in the check box's coordinates; moving it by the box's
            // position makes it fit the picture of the whole ground.
            const QRect indicator =
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).translated(box->pos());
            // Half-way down the left side, clear of the corners, where a rounded frame would show
            // the ground.
            const QColor edge(shot.pixel(indicator.left(), indicator.center().y()));
            EXPECT_GT(edge.lightness() - Theme::Color::dialog.lightness(), 80) << "the frame shows, ticked " << on;
            int accent = 0, light = 0;
            // Leaves out two pixels on each side, so the light frame is not counted as a tick. For
            // an indicator with rows 0 to 19 this reads rows 2 to 17.
            for (int y = indicator.top() + 2; y < indicator.bottom() - 1; ++y) {
                for (int x = indicator.left() + 2; x < indicator.right() - 1; ++x) {
                    const QColor c(shot.pixel(x, y));
                    // An exact match is enough, since one pixel of plain accent fill proves the
                    // ticked state.
                    if (c == Theme::Color::accent) ++accent;
                    if (c.lightness() > 200) ++light;
                }
            }
            EXPECT_EQ(accent > 0, on);
            EXPECT_EQ(light > 0, on) << "a tick only when ticked";
        }
    }
}

// The names in a union's grid read on both layers' circles: at least the 4.5 : 1
// contrast that small text needs.
TEST(ThemeColoursTest, UnionNamesHaveEnoughContrastOnTheirCircles) {
    auto luminance = [](const QColor& c) {
        // Undoes the sRGB curve, because the weights below apply to linear light.
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // The lighter colour goes on top, so the order of the arguments does not matter. The result
    // runs from 1 for equal colours to 1.05 / 0.05 = 21 for white on black.
    auto contrast = [&](const QColor& a, const QColor& b) {
        const double la = luminance(a), lb = luminance(b);
        return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
    };
    EXPECT_GE(contrast(Theme::Color::unionFrontText, Theme::Color::unionFront), 4.5);
    EXPECT_GE(contrast(Theme::Text::unionCell.color, Theme::Color::unionBack), 4.5);
}
