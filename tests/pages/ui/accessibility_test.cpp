// What a screen reader finds on every screen: each control a user can reach (by Tab or
// a click) has a name in the chosen language and a role, and each value control its
// value. Walks Home's screens and their dialogs in Chinese, English, Russian and Thai at
// the smallest and the default window size; then checks a few controls exactly.
#include "common/view/theme/theme.h"
#include "common/view/widget/time_of_day_picker.h"
#include "pages/union/union_page_grid.h"
#include "pages/union/union_editor_dialog.h"
#include "pages/union/union_editor_view_model.h"
#include "pages/union/union_view_model.h"
#include "screen_walk.h"
#include "widget/slider/round_slider/round_slider.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QSet>
#include <memory>

using namespace testing_support;

namespace {

// Reached by Tab, or taking clicks (the program's clickable controls show the hand).
bool interactive(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) ||
           (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor);
}

bool valueRole(QAccessible::Role role) {
    return role == QAccessible::Slider || role == QAccessible::Dial || role == QAccessible::SpinBox ||
           role == QAccessible::ProgressBar || role == QAccessible::ScrollBar;
}

QString where(const QWidget* w) {
    QStringList path;
    for (const QWidget* at = w; at && path.size() < 3; at = at->parentWidget())
        path.prepend(at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : at->objectName());
    return path.join('/');
}

class AccessibilityTest : public ScreenWalkTest {
protected:
    // Walks every screen in each of `languages` and fails on every control it cannot read.
    void walkEvery(const QStringList& languages);

    // Every fault below Home now, once per language and control.
    void check(const QString& view) {
        turn();
        int seen = 0;
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if (!w->isVisible() || !interactive(w)) continue;
            ++seen;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            const QString name = a ? a->text(QAccessible::Name).trimmed() : QString();
            const QAccessible::Role role = a ? a->role() : QAccessible::NoRole;
            QStringList wrong;
            if (name.isEmpty() || name == QLatin1String("Unknown Text")) wrong << "no name";
            if (role == QAccessible::NoRole || role == QAccessible::Client) wrong << "no role";
            if (a && valueRole(role) && (!a->valueInterface() || !a->valueInterface()->currentValue().isValid()))
                wrong << "no value";
            for (int i = 0; a && i < a->childCount(); ++i) {  // parts drawn inside it (a grid's circles)
                QAccessibleInterface* part = a->child(i);
                if (part && !part->object() && (part->text(QAccessible::Name).trimmed().isEmpty() ||
                                                part->role() == QAccessible::NoRole))
                    wrong << QStringLiteral("part %1 unnamed").arg(i);
            }
            if (wrong.isEmpty()) continue;
            const QString control = language + ' ' + where(w);
            if (told.contains(control)) continue;  // seen in an earlier view
            told << control;
            faults << QStringLiteral("%1 (%2): %3 [%4]").arg(control, view, wrong.join(", "), name);
        }
        EXPECT_GT(seen, 0) << view.toStdString();
    }

    // A named list's editor and its video selection, audio sync with the display, and
    // the union screen with a layout of it and its dialogs.
    void moreViews(const AtView& at) override {
        playlist_test::Screen& d = display();
        vm->setPageJumpType(PageJumpType(RightPageType::multiPlayList, d.device, false));
        ASSERT_TRUE(waitUntil([&] { return root->findChild<QWidget*>("multiInfo_0") && d.settle(100); }, 10000));
        root->findChild<TapArea*>("multiInfo_0")->tap();
        ASSERT_TRUE(waitUntil([&] { return Navigator::instance().dialogCount() == 1 && d.settle(100); }, 10000));
        at("play list editor");
        auto* add = Navigator::instance().topDialog()->findChild<TapArea*>("editorAddVideo");
        ASSERT_NE(add, nullptr);
        add->tap();
        ASSERT_TRUE(waitUntil([&] { return Navigator::instance().dialogCount() == 2 && d.settle(100); }, 10000));
        at("video selection");
        Navigator::instance().back(true, true);
        turn();

        vm->setPageJumpType(PageJumpType(RightPageType::audioSync, d.device, false));
        ASSERT_TRUE(waitUntil([&] { return root->findChild<QWidget*>("audioSyncPage") && d.settle(100); }, 10000));
        at("audio sync");
        jump(RightPageType::union_);
        auto unions = findViewModel<UnionViewModel>();
        ASSERT_NE(unions, nullptr);
        UnionDataModel layout;
        layout.name = QStringLiteral("wall");
        layout.rows = 1;
        layout.columns = 1;
        DeviceInfo shown;
        shown.wifiName = d.device->name;
        shown.ip = d.device->ip;
        layout.setCell({1, 1}, shown);
        layout.host = shown;
        ASSERT_TRUE(unions->setCurrentUnionDataModel(layout));
        unions->setUnionPageType(UnionPageType::main);
        ASSERT_TRUE(waitUntil([&] { return root->findChild<QWidget*>("unionPageGrid") && d.settle(100); }, 10000));
        at("union layout");
        unions->deleteVideo();
        at("union index question");
        Navigator::instance().back();
        unions->clearAllVideo();
        at("union clear question");
        Navigator::instance().back();
        auto editor = std::make_shared<UnionEditorViewModel>(unions, false);
        UnionEditorDialog::show(editor, *unions);
        turn();
        at("union editor");
        UnionEditorDialog::showHostDialog(editor, Navigator::instance().topDialog());
        at("union host choice");
        Navigator::instance().back();
    }

    QString language;
    QStringList faults;
    QSet<QString> told;
};

}  // namespace

namespace {
// The walk takes about 4 s a language, so the 13 are two tests that run side by side:
// first Chinese, English, Russian (long texts that move controls to second rows) and
// Thai (a script without spaces), then the others.
const QStringList firstLanguages = {QStringLiteral("简体中文"), QStringLiteral("English"),
                                    QStringLiteral("Русский язык"), QStringLiteral("ภาษาไทย")};
}  // namespace

void AccessibilityTest::walkEvery(const QStringList& languages) {
    for (const QString& name : languages) {
        language = name;
        SCOPED_TRACE(name.toStdString());
        ASSERT_NO_FATAL_FAILURE(walk(name, [&](const QString& view) { check(view); }));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " controls a screen reader cannot read:\n"
                                  << faults.join('\n').toStdString();
}

TEST_P(AccessibilityTest, EveryControlOfEveryScreenHasANameARoleAndItsValue) {
    for (const QString& name : firstLanguages) {
        ASSERT_TRUE(GlobalConfig::languageNames().contains(name)) << name.toStdString();
    }
    walkEvery(firstLanguages);
}

TEST_P(AccessibilityTest, EveryControlOfEveryScreenHasANameARoleAndItsValueInTheOtherLanguages) {
    QStringList others;
    for (const QString& name : GlobalConfig::languageNames()) {
        if (!firstLanguages.contains(name)) others << name;
    }
    ASSERT_EQ(others.size() + firstLanguages.size(), GlobalConfig::languageNames().size());
    walkEvery(others);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, AccessibilityTest, textFitWindowSizes(), windowSizeName);

namespace {
QAccessibleInterface* of(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }
}  // namespace

// A slider, a dial and the time picker tell their values and take one; a switch its
// state; an icon button its name, in the language in force when it is read.
TEST(AccessibleControlsTest, ValuesStatesAndNamesAreTheControlsOwn) {
    TextFitRun texts(QSize(1200, 1000));
    ASSERT_TRUE(texts.hasTable());
    texts.useLanguage(QStringLiteral("简体中文"));

    // Its first value (2) is set while it is built: Qt answers for it then, and that
    // answer must give way to the slider's own.
    std::unique_ptr<ValueSlider> slider(Theme::valueSlider("s", Qt::Horizontal, 2, 10));
    Accessible::setNameKey(slider.get(), "briControl");
    EXPECT_EQ(of(slider.get())->text(QAccessible::Name), QStringLiteral("亮度调节"));
    slider->showValue(7);
    QList<int> moved;
    QObject::connect(slider.get(), &ValueSlider::moved, [&](int v) { moved << v; });
    ASSERT_EQ(of(slider.get())->role(), QAccessible::Slider);
    QAccessibleValueInterface* value = of(slider.get())->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 7);
    EXPECT_EQ(value->maximumValue().toInt(), 10);
    value->setCurrentValue(3);  // as a user's gesture
    EXPECT_EQ(slider->value(), 3);
    EXPECT_EQ(moved, QList<int>{3});

    double turnedTo = -1;
    RoundSlider dial(0.25, [&](double v) { turnedTo = v; }, RoundSliderStyle{}, 0);
    ASSERT_EQ(of(&dial)->role(), QAccessible::Dial);
    EXPECT_EQ(of(&dial)->valueInterface()->currentValue().toDouble(), 90.0);
    of(&dial)->valueInterface()->setCurrentValue(180);
    EXPECT_DOUBLE_EQ(turnedTo, 0.5);

    TimeOfDayPicker picker(QTime(7, 15));
    QAccessibleInterface* minute = of(picker.findChild<QWidget*>("minuteColumn"));
    EXPECT_EQ(minute->role(), QAccessible::SpinBox);
    EXPECT_EQ(minute->text(QAccessible::Name), QStringLiteral("分钟"));
    EXPECT_EQ(minute->valueInterface()->currentValue().toInt(), 15);
    minute->valueInterface()->setCurrentValue(30);
    EXPECT_EQ(picker.time(), QTime(7, 30));

    QList<bool> asked;
    std::unique_ptr<SoftSwitch> on(Theme::onOffSwitch("sw", true, [&](bool wanted) { asked << wanted; }));
    QAccessibleInterface* sw = of(on.get());
    EXPECT_EQ(sw->role(), QAccessible::CheckBox);
    EXPECT_TRUE(sw->state().checkable);
    EXPECT_TRUE(sw->state().checked);
    on->setOn(false);
    EXPECT_FALSE(sw->state().checked);
    sw->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(asked, QList<bool>{true});  // the switch asks; its owner sets it

    std::unique_ptr<TapArea> close(Theme::iconButton("x", "a11yClose", QPixmap(), [] {}));
    EXPECT_EQ(of(close.get())->role(), QAccessible::Button);
    EXPECT_EQ(of(close.get())->text(QAccessible::Name), QStringLiteral("关闭"));
    texts.useLanguage(QStringLiteral("English"));
    EXPECT_EQ(of(close.get())->text(QAccessible::Name), QStringLiteral("Close"));  // a kept control follows
    std::unique_ptr<TapArea> save(Theme::pillButton("save", StringExtension::tr("save"), [] {}));
    EXPECT_EQ(of(save.get())->text(QAccessible::Name), QStringLiteral("Save"));  // from the text it shows

    // The union grid's circles: a button for each display and one for its gear, named
    // by the display, in the language now in force.
    UnionDataModel layout;
    layout.rows = 1;
    layout.columns = 2;
    DeviceInfo host;
    host.wifiName = QStringLiteral("Orvanta_KE51_0001");
    DeviceInfo other;
    other.wifiName = QStringLiteral("Orvanta_KE51_0002");
    layout.setCell({1, 1}, host);
    layout.setCell({1, 2}, other);
    QStringList tapped;
    UnionPageGrid grid(layout, host.wifiName, [&](const UnionPageGrid::Hit& hit) {
        tapped << hit.cell.device.wifiName + (hit.gear ? " gear" : "");
    });
    QAccessibleInterface* circles = of(&grid);
    ASSERT_EQ(circles->childCount(), 4);
    QStringList names;
    for (int i = 0; i < circles->childCount(); ++i) {
        QAccessibleInterface* part = circles->child(i);
        EXPECT_EQ(part->role(), QAccessible::Button);
        EXPECT_EQ(circles->indexOfChild(part), i);
        names << part->text(QAccessible::Name);
    }
    EXPECT_EQ(names.size(), 4);
    EXPECT_TRUE(names.contains("Orvanta_KE51_0001 (Master): Play List")) << names.join(" | ").toStdString();
    EXPECT_TRUE(names.contains("Orvanta_KE51_0002: Parameters")) << names.join(" | ").toStdString();
    for (int i = 0; i < circles->childCount(); ++i)
        if (circles->child(i)->text(QAccessible::Name) == "Orvanta_KE51_0002: Parameters")
            circles->child(i)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(tapped, QStringList{"Orvanta_KE51_0002 gear"});
}
