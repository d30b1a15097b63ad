// The picture position and angle section: the angle with "+", "-" and the round
// dial, the X and Y offsets, and the preview of the picture as the display places it.
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/icons.h"
#include "mvvm/display_settings.h"
#include "pages/paramsConfig/params_config_page.h"
#include "pages/paramsConfig/params_section_parts.h"
#include "pages/paramsConfig/rotation_preview.h"
#include "utils/screen_util.h"
#include "widget/slider/round_slider/round_slider.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {
using S = StringExtension;
using VM = ParamsConfigViewModel;
namespace P = ParamsParts;
namespace DS = DisplaySettings;

// Scaled by ScreenUtil::w before use. It sets the preview size, the height of the Y slider and
// part of the X slider's width, so all three change together.
constexpr double kPreview = 120;  // design units across
constexpr double kAngleBox = 40;  // design units: the buttons and the angle box

// The style is worked out at each build because it depends on the current screen scale. Only the
// members multiplied by w follow that scale: at 1.5 the radius is 105 and the ring 4.5 wide, while
// pointer width, halo width and tick lengths keep their plain numbers.
RoundSliderStyle angleDialStyle() {
    const double w = ScreenUtil::scale();
    RoundSliderStyle s;
    // Over a full turn, 120 divisions are 3 degrees each, which puts the four labels 30 divisions
    // apart.
    s.divisions = 120;
    s.ringColor = Theme::Color::dial;
    s.pointerColor = Theme::Color::dialPointer;
    s.pointerWidth = 3;
    s.ringWidth = 3 * w;
    s.haloWidth = 25;
    s.tickGap = 2 * w;
    s.tickLengths = {10, 14, 20};
    s.tickColor = Theme::Color::text;
    s.tickWidth = 1;
    s.dragScale = 5;
    s.radius = 70 * w;
    s.widthFactor = 1;
    s.alignment = RoundSliderAlignment::left;  // dragging down turns clockwise
    s.haloColors = {Qt::transparent, Qt::transparent, Theme::Color::dialHalo, Qt::transparent};
    // Stops and colours belong together by position, so both lists need the same length. The halo
    // gains colour up to 0.85 and fades out again by 1.0.
    s.haloStops = {0.0, 0.01, 0.85, 1.0};
    s.labels = {QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")};
    QFont f = Theme::font(Theme::Text::body);
    // Replaces the theme font's size with a fixed 16 pixels; family and weight still come from the
    // theme.
    f.setPixelSize(16);
    s.labelFont = f;
    s.labelColor = Theme::Color::text;
    return s;
}

// A small framed button with an icon that sends at every tap.
TapArea* stepButton(const QString& name, const QString& nameKey, const QPixmap& icon, std::function<void()> onTap) {
    // name identifies the widget, nameKey is the translation key of its spoken name. The size is
    // given in design units here, unlike the angle box, which is scaled by its caller.
    TapArea* b = Theme::iconButton(name, nameKey, icon, std::move(onTap), kAngleBox);
    b->setBorder(Theme::Color::frame, 1);
    return b;
}

// Used both for the first text and for each update, so the two cannot differ. Offsets 5 and -3
// give "X:5  Y:-3" with two spaces between.
QString offsetText(int x, int y) { return QStringLiteral("X:%1  Y:%2").arg(x).arg(y); }
}  // namespace

// Each part is first built from the current values. After that a single follow callback at the end
// brings later changes to the angle text, dial, offset text and preview; the two offset sliders
// are tied to screenXYId on their own.
QWidget* ParamsConfigPage::_buildScreenXY() {
    auto vm = viewModelPtr();
    QVBoxLayout* rows = nullptr;
    Panel* panel = P::panel("screenPanel", &rows);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(ScreenUtil::w(Theme::Size::gap));
    rows->addLayout(columns);

    // Angle: "+", the angle, "-", and the dial.
    auto* left = new QVBoxLayout;
    left->setSpacing(ScreenUtil::w(8));
    left->addWidget(Theme::sectionLabel(S::tr("angleControl")));
    auto* angleRow = new QHBoxLayout;
    angleRow->setSpacing(ScreenUtil::w(10));
    auto* steps = new QVBoxLayout;
    steps->setSpacing(ScreenUtil::w(8));
    const int icon = ScreenUtil::w(Theme::Size::icon);
    steps->addStretch(1);
    steps->addWidget(
        stepButton("anglePlusButton", "a11yIncrease", Icons::plus(icon, Theme::Color::text), [vm] { vm->stepAngle(true); }));
    TapArea* box = Theme::framedBox("angleBox", {});
    box->setFixedSize(ScreenUtil::w(kAngleBox), ScreenUtil::w(kAngleBox));
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    QLabel* angleText = Theme::label(QString::number(vm->angle.value()), Theme::Text::body, "angleText");
    angleText->setAlignment(Qt::AlignCenter);
    boxLayout->addWidget(angleText);
    steps->addWidget(box);
    steps->addWidget(
        stepButton("angleMinusButton", "a11yDecrease", Icons::minus(icon, Theme::Color::text), [vm] { vm->stepAngle(false); }));
    steps->addStretch(1);
    angleRow->addLayout(steps);

    // One dial for the page's life: its animation goes on across rebuilds.
    const RoundSliderStyle style = angleDialStyle();
    // The factory runs only when no dial is held yet, so its arguments matter for the first build
    // alone. That is why style and value are set again below: a dial kept from an earlier build
    // would otherwise show the old scale and angle.
    RoundSlider* dial = holder().take<RoundSlider>("angleDial", [&] {
        return new RoundSlider(vm->angle.value() / 360.0, {}, style, dialDurationMs);
    });
    dial->setStyle(style);
    // The dial works in fractions of a turn: 90 degrees is 0.25. The divisor must stay 360.0, as
    // an integer division would give 0 for each angle below 360.
    dial->setValue(vm->angle.value() / 360.0);
    // Nothing goes out while dragging; the release sends the nearest whole angle.
    dial->setOnChanged([vm](double value) { vm->setAngle(RoundSliderMath::wholeAngle(value), true); });
    Accessible::setNameKey(dial, QStringLiteral("angleControl"));
    angleRow->addWidget(dial);
    angleRow->addStretch(1);
    left->addLayout(angleRow);
    columns->addLayout(left);

    // Offsets: the text, the Y slider beside the preview, the X slider below.
    auto* right = new QVBoxLayout;
    right->setSpacing(ScreenUtil::w(8));
    QLabel* xy = Theme::label(offsetText(vm->screenX.value(), vm->screenY.value()), Theme::Text::body, "screenXYText");
    right->addWidget(xy);
    const int preview = ScreenUtil::w(kPreview);
    auto* previewRow = new QHBoxLayout;
    previewRow->setSpacing(ScreenUtil::w(8));
    // The second argument of setScreenXY chooses the axis, false being Y; the third asks for
    // sending. Dragging stores and notifies, which moves the preview, and only the release sends.
    ValueSlider* ySlider = P::slider(
        vm, "screenYSlider", Qt::Vertical, DS::of(DS::Id::y).minimum, DS::of(DS::Id::y).maximum, false, VM::screenXYId, [vm] { return vm->screenY.value(); },
        [vm](int v) { vm->setScreenXY(v, false); }, [vm](int v) { vm->setScreenXY(v, false, true); });
    ySlider->setFixedHeight(preview);
    Accessible::setNameKey(ySlider, QStringLiteral("a11yPictureY"));
    previewRow->addWidget(ySlider);
    // The view model keeps ownership of the animation controller; the preview receives a bare
    // pointer.
    auto* picture = new PicturePreview(vm->rotateAnimController.get(), preview);
    picture->setPlacement(vm->angle.value(), vm->screenX.value(), vm->screenY.value());
    previewRow->addWidget(picture);
    previewRow->addStretch(1);
    right->addLayout(previewRow);
    ValueSlider* xSlider = P::slider(
        vm, "screenXSlider", Qt::Horizontal, DS::of(DS::Id::x).minimum, DS::of(DS::Id::x).maximum, false, VM::screenXYId, [vm] { return vm->screenX.value(); },
        [vm](int v) { vm->setScreenXY(v, true); }, [vm](int v) { vm->setScreenXY(v, true, true); });
    Accessible::setNameKey(xSlider, QStringLiteral("a11yPictureX"));
    // Matches the row above: preview, Y slider and the gap of 8 between them. At scale 1 with a
    // slider 20 wide this is 120 + 20 + 8 = 148. Change the gap of previewRow and this sum
    // together.
    xSlider->setFixedWidth(preview + ySlider->sizeHint().width() + ScreenUtil::w(8));
    right->addWidget(xSlider);
    right->addStretch(1);
    columns->addLayout(right);
    columns->addStretch(1);

    // The dial belongs to the page's holder, not to this panel alone, so it may be deleted on its
    // own. QPointer then turns null and the callback skips it. The labels and the preview live
    // inside the panel that the callback is tied to.
    QPointer<RoundSlider> heldDial = dial;
    // One callback serves both ids, because the preview needs angle and offsets together whichever
    // of them changed.
    P::follow(vm, {VM::angleId, VM::screenXYId}, panel, [vm, heldDial, angleText, xy, picture] {
        const int a = vm->angle.value();
        angleText->setText(QString::number(a));
        if (heldDial) heldDial->setValue(a / 360.0);
        xy->setText(offsetText(vm->screenX.value(), vm->screenY.value()));
        picture->setPlacement(a, vm->screenX.value(), vm->screenY.value());
    });
    return panel;
}
