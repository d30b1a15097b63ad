// The mask section: mode, pure white background, inner diameter and blur, and the
// angle and distance of the mask on each side.
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "pages/paramsConfig/params_config_page.h"
#include "mvvm/display_settings.h"
#include "mvvm/params_encoding.h"
#include "pages/paramsConfig/params_section_parts.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
using S = StringExtension;
using VM = ParamsConfigViewModel;
namespace P = ParamsParts;
namespace DS = DisplaySettings;
using Id = DS::Id;

using Side = ParamsEncoding::MaskSide;

// A white disc whose half on `side` is shaded: which side a panel is about.
class SideSymbol : public QWidget {
public:
    // The widget is a fixed square, so the disc stays round. Mouse events pass through to whatever
    // lies beneath, which keeps the symbol purely decorative.
    SideSymbol(Side side, int diameter) : _side(side) {
        setFixedSize(diameter, diameter);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel is taken off each edge so that the smoothed rim is not cut by the widget
        // border. A 16 pixel widget gets a disc 15 wide, from 0.5 to 15.5.
        const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath white;
        white.addEllipse(disc);
        p.fillPath(white, Theme::Color::text);
        // The same disc moved half a diameter outwards, clipped to the white one.
        const double half = disc.width() / 2;
        // The shift points towards the shaded side; y grows downwards, so top is negative. With a
        // 15 wide disc, half is 7.5: for top the moved disc spans -7 to 8 vertically, and its
        // overlap with the white one runs from the upper rim at 0.5 to the centre at 8.
        QPointF shift;
        switch (_side) {
        case Side::top: shift = {0, -half}; break;
        case Side::bottom: shift = {0, half}; break;
        case Side::left: shift = {-half, 0}; break;
        case Side::right: shift = {half, 0}; break;
        }
        QPainterPath shade;
        shade.addEllipse(disc.translated(shift));
        p.fillPath(white.intersected(shade), Theme::Color::maskShade);
    }

private:
    Side _side;
};

// One slider row: the label with the value in brackets, and a slider that changes
// the value while dragged and sends it once, on release.
struct SliderRow {
    // Translation key and stem of the widget names. The label's refresh keeps this bare pointer,
    // so it must be a string literal or text that outlives the widgets.
    const char* key;
    // The notification that tells the label and the slider to read the value again.
    QString id;
    Id setting;  // its range
    // Pointers to members rather than to values: one table entry describes the row, and the view
    // model is supplied when it is used.
    Rx<int> VM::*value;
    // The second argument says whether the value is also sent.
    void (VM::*setter)(int, bool);
};

// The number follows the translated text with no space: a value of 12 ends in "(12)".
QString labelText(const char* key, int value) { return S::tr(key) + QStringLiteral("(%1)").arg(value); }

// `beside`: label and a shorter slider on one line; else the label above the slider.
QWidget* sliderRow(const std::shared_ptr<VM>& vm, const SliderRow& r, bool beside) {
    // Builds the label and the slider around one view model field. Dragging calls the setter with
    // false, which stores the value and notifies r.id; the label follows that id, so the number in
    // brackets runs along while nothing is sent yet. Releasing calls the setter with true.
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("%1Row").arg(r.key));
    // The two helpers return different layout types, and the conditional operator needs a common
    // one, hence the cast to QBoxLayout.
    QBoxLayout* layout = beside ? static_cast<QBoxLayout*>(P::rowLayout(line, ScreenUtil::w(Theme::Size::gap)))
                                : P::columnLayout(line, ScreenUtil::w(4));
    // r refers to a table that is local to _buildMask. The member pointer is therefore copied into
    // the lambda, as key and setter are below; capturing r itself would leave a dangling reference
    // once the page is built.
    const auto value = [vm, field = r.value] { return ((*vm).*field).value(); };
    QLabel* label = Theme::label(labelText(r.key, value()), beside ? Theme::Text::body : Theme::Text::caption,
                                 QStringLiteral("%1Label").arg(r.key));
    P::follow(vm, {r.id}, label, [label, key = r.key, value] { label->setText(labelText(key, value())); });
    ValueSlider* slider = P::slider(
        vm, QStringLiteral("%1Slider").arg(r.key), Qt::Horizontal, DS::of(r.setting).minimum, DS::of(r.setting).maximum,
        false, r.id, value,
        [vm, setter = r.setter](int v) { ((*vm).*setter)(v, false); },
        [vm, setter = r.setter](int v) { ((*vm).*setter)(v, true); });
    Accessible::setNameKey(slider, r.key);
    layout->addWidget(label);
    layout->addWidget(slider, beside ? 1 : 0);
    // Only the side-by-side form is capped, at 1.4 times the usual control width; the stacked form
    // may fill its panel.
    if (beside) slider->setMaximumWidth(ScreenUtil::w(Theme::Size::controlWidth * 1.4));
    return line;
}
}  // namespace

// Two blocks from top to bottom: the general panel with mode, background, diameter and blur, then
// the four side panels in a wrapping layout.
QWidget* ParamsConfigPage::_buildMask() {
    auto vm = viewModelPtr();
    auto* content = new QWidget;
    content->setObjectName("maskContent");
    QVBoxLayout* column = P::columnLayout(content, ScreenUtil::w(10));

    QVBoxLayout* general = nullptr;
    column->addWidget(P::panel("maskGeneralPanel", &general));
    // The picker sends at once. setMaskModeIndex drops an index outside the table when it is asked
    // to send.
    general->addWidget(P::row("maskModeRow", Theme::label(S::tr("maskMode"), Theme::Text::body),
                              P::picker(vm, VM::maskModeIndexId, "maskModePicker", [vm] { return vm->maskModeList; },
                                        [vm] { return vm->maskModeIndex.value(); },
                                        [vm](int index) { vm->setMaskModeIndex(index, true); })));
    general->addWidget(P::switchRow(vm, "pureWhiteBg", Theme::label(S::tr("pureWhiteBg"), Theme::Text::body),
                                    {VM::pureWhiteBgId}, [vm] { return vm->pureWhiteBg.value(); },
                                    [vm](bool on) { vm->setPureWhiteBg(on, true); }));
    const SliderRow generalRows[] = {
        {"innerDiameterLength", VM::innerDiameterLengthId, Id::innerDiameter, &VM::innerDiameterLength,
         &VM::setInnerDiameterLength},
        {"blurLength", VM::blurLengthId, Id::blur, &VM::blurLength, &VM::setBlurLength},
    };
    // The labels take the room of the widest text either can show: the sliders start at
    // one x in every language and stay there while the values change.
    QList<QLabel*> labels;
    int widest = 0;
    for (const SliderRow& r : generalRows) {
        QWidget* row = sliderRow(vm, r, true);
        general->addWidget(row);
        // Finds the label by the name sliderRow gave it. The two patterns must stay equal, because
        // the result is used below without a null check.
        auto* label = row->findChild<QLabel*>(QStringLiteral("%1Label").arg(r.key));
        labels.append(label);
        // Both ends of the range are measured, since the minimum may be the longer text: with -100
        // to 50 the lower end would need the room. The label's own font is used, so the width fits
        // what is drawn.
        for (int v : {DS::of(r.setting).minimum, DS::of(r.setting).maximum}) widest = qMax(widest, label->fontMetrics().horizontalAdvance(labelText(r.key, v)));
    }
    // A second pass is needed because the widest text is known only after every row has been
    // measured.
    for (QLabel* label : labels) label->setMinimumWidth(widest);

    // The order here is the order of the panels. All entries in a column share one type, so an id,
    // field or setter taken from the wrong side still compiles; check the four parts of each
    // slider against each other when editing.
    const struct {
        const char* key;
        Side side;
        SliderRow angle;
        SliderRow distance;
    } sides[] = {
        {"topMask", Side::top, {"topMaskAngle", VM::topMaskAngleId, Id::topMaskAngle, &VM::topMaskAngle, &VM::setTopMaskAngle},
         {"topMaskDistance", VM::topMaskDistanceId, Id::topMaskDistance, &VM::topMaskDistance, &VM::setTopMaskDistance}},
        {"bottomMask", Side::bottom,
         {"bottomMaskAngle", VM::bottomMaskAngleId, Id::bottomMaskAngle, &VM::bottomMaskAngle, &VM::setBottomMaskAngle},
         {"bottomMaskDistance", VM::bottomMaskDistanceId, Id::bottomMaskDistance, &VM::bottomMaskDistance, &VM::setBottomMaskDistance}},
        {"leftMask", Side::left, {"leftMaskAngle", VM::leftMaskAngleId, Id::leftMaskAngle, &VM::leftMaskAngle, &VM::setLeftMaskAngle},
         {"leftMaskDistance", VM::leftMaskDistanceId, Id::leftMaskDistance, &VM::leftMaskDistance, &VM::setLeftMaskDistance}},
        {"rightMask", Side::right,
         {"rightMaskAngle", VM::rightMaskAngleId, Id::rightMaskAngle, &VM::rightMaskAngle, &VM::setRightMaskAngle},
         {"rightMaskDistance", VM::rightMaskDistanceId, Id::rightMaskDistance, &VM::rightMaskDistance, &VM::setRightMaskDistance}},
    };
    auto* panels = new QWidget;
    panels->setObjectName("maskSidePanels");
    auto* wrap = new P::WrapLayout(ScreenUtil::w(180), ScreenUtil::w(10), panels);
    for (const auto& s : sides) {
        QVBoxLayout* rows = nullptr;
        Panel* sidePanel = P::panel(QStringLiteral("%1Panel").arg(s.key), &rows);
        auto* title = new QWidget;
        QHBoxLayout* titleRow = P::rowLayout(title, ScreenUtil::w(8));
        titleRow->addWidget(Theme::label(S::tr(s.key), Theme::Text::body, QStringLiteral("%1Title").arg(s.key)));
        titleRow->addWidget(new SideSymbol(s.side, ScreenUtil::w(16)), 0, Qt::AlignVCenter);
        titleRow->addStretch(1);
        rows->addWidget(title);
        rows->addWidget(sliderRow(vm, s.angle, false));
        // Spare height goes between the two sliders, so in panels of equal height the distance
        // sliders stay in line at the bottom, even if one title or label is taller.
        rows->addStretch(1);
        rows->addWidget(sliderRow(vm, s.distance, false));
        wrap->addWidget(sidePanel);
    }
    column->addWidget(panels);
    return content;
}
