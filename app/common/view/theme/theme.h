#pragma once
// The program's one look. Every screen draws with what is here: the colours, sizes
// and fonts as named constants, and factories for the pieces screens are made of.
// A page sets no colour, font or style sheet of its own.
//
// Units: lengths are design units of the 750-wide design frame and font sizes are
// sp; both are scaled to the window (ScreenUtil::w, ScreenUtil::sp) when a factory
// builds, so build widgets inside a page's build(), after start-up has set the scale.
//
// A typical page:
//
//     Panel* page = Theme::surface("myPage");
//     auto* column = new QVBoxLayout(page);
//     column->addWidget(Theme::titleRow(S::tr("myTitle"), {.trailing = someSwitch}));
//     column->addWidget(Theme::sectionLabel(S::tr("brightness")));
//     column->addWidget(Theme::pillButton("saveButton", S::tr("save"), [vm] { vm->save(); }));
//     return page;
//
// Object names: factories take the name tests find the widget by (optional where a
// plain text needs none).
//
// Texts are never elided. A label is one line that must fit its space in all 13
// languages (word the translation shorter where it does not); where a screen allows
// it, use marquee() for a line that may run long and paragraph() for text that may
// wrap. The ui tests lay out the screens in every language and fail on a cut text.

// The types the factories hand back come with this header.
#include "common/view/theme/panel.h"
#include "common/view/widget/accessible.h"
#include "common/view/widget/drop_down_picker.h"
#include "common/view/widget/marquee_text.h"
#include "common/view/widget/row_pool.h"
#include "common/view/widget/soft_switch.h"
#include "common/view/widget/tap_area.h"
#include "common/view/widget/value_slider.h"

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <functional>

class QStyle;

namespace Theme {

// Colours. Names say what a colour is for; use the one whose purpose fits.
namespace Color {
inline constexpr QColor surface{0x30, 0x33, 0x44};       // page, menu and pane background
inline constexpr QColor raised{0x40, 0x44, 0x5F};        // chosen menu entry, cards, boxes, table header
inline constexpr QColor stripe{0x36, 0x3A, 0x4F};        // every second list row
inline constexpr QColor frame{0x5A, 0x5F, 0x80};         // border of framed boxes and pickers
inline constexpr QColor text{0xFF, 0xFF, 0xFF};          // text and icons on the dark surfaces
inline constexpr QColor mutedText{0xB8, 0xBC, 0xD0};     // hints, table headers, row numbers
inline constexpr QColor accent{0x32, 0x9C, 0xFF};        // primary buttons, links, progress, the playing row
inline constexpr QColor inactive{0x55, 0x5A, 0x72};      // a button that does nothing now; scroll handles
inline constexpr QColor inactiveText{0xA6, 0xAA, 0xBD};  // its text
inline constexpr QColor danger{0xFF, 0x52, 0x52};        // "sure", delete: the red accent
inline constexpr QColor on{0x2E, 0xCC, 0x71};            // a running display, a switch that is on
inline constexpr QColor off{0xE7, 0x4C, 0x3C};           // a stopped display, a switch that is off
inline constexpr QColor badge{0x00, 0x00, 0x00};         // numbered step circles
inline constexpr QColor video{0x00, 0x00, 0x00};         // the ground of a video area with nothing to show
inline constexpr QColor rule{0x00, 0x00, 0x00, 76};      // 1-unit rules between menu entries and rows (30 %)
inline constexpr QColor divider{0x00, 0x00, 0x00, 229};  // the rule between Home's column and pane (90 %)
inline constexpr QColor dialog{0x1E, 0x2C, 0x33};        // dialog boxes
inline constexpr QColor dialogText{0xF4, 0xF4, 0xEF};    // text in dialog boxes and toasts
inline constexpr QColor dialogRule{0x80, 0x80, 0x80};    // the rule under a dialog's title
inline constexpr QColor dialogCancel{0x2E, 0x3A, 0x3D};  // the "cancel" button; entry fields in dialogs
inline constexpr QColor toastSuccess{0x2E, 0x8B, 0x57};
inline constexpr QColor toastError{0xC0, 0x39, 0x2B};
inline constexpr QColor busyBox = dialog;                 // the busy overlay's box and its text
inline constexpr QColor busyText = dialogText;
inline constexpr QColor progressTrack{0xFF, 0xFF, 0xFF};  // the empty part of a progress bar
inline constexpr QColor barrier{0x00, 0x00, 0x00, 127};  // dims the window under dialogs and the busy overlay
inline constexpr QColor videoControls{0x00, 0x00, 0x00, 150};  // the bar of a video's on-screen controls
inline constexpr QColor unionFront{0x80, 0xD8, 0xFF};    // the front layer of a union's grid; a chosen display
inline constexpr QColor unionFrontText{0x0B, 0x1F, 0x33};  // names and icons on the front layer's circles
inline constexpr QColor unionBack{0x75, 0x75, 0x75};     // the back layer of a union's grid
inline constexpr QColor dial{0x03, 0xA9, 0xF4};          // the angle dial's ring; the rotation preview's bars
inline constexpr QColor dialPointer{0xF4, 0x43, 0x36};   // the angle dial's pointer
inline constexpr QColor dialHalo{0x00, 0x91, 0xEA, 76};  // the glow round the angle dial (30 %)
inline constexpr QColor guide{0x9E, 0x9E, 0x9E};         // thin guide lines: the rotation preview's circle
inline constexpr QColor maskShade{0x00, 0x00, 0x00, 127}; // the shaded half of a mask side's symbol
}  // namespace Color

// Sizes in design units.
namespace Size {
inline constexpr double barHeight = 50;      // title rows and tool bars
inline constexpr double rowHeight = 50;      // list and table rows
inline constexpr double pageMargin = 30;     // space around a page's content
inline constexpr double gap = 20;            // between rows of a page
inline constexpr double controlHeight = 40;  // framed boxes, pickers, pill buttons
inline constexpr double controlWidth = 260;  // framed boxes and pickers beside a section label
inline constexpr double boxRadius = 6;       // framed boxes and pickers
inline constexpr double cardRadius = 12;
inline constexpr double iconButton = 30;     // box of a tappable icon
inline constexpr double icon = 22;           // the icon in it
inline constexpr double ruleWidth = 1;
// Dialog boxes.
inline constexpr double dialogRadius = 14;
inline constexpr double dialogGap = 12;         // above the title, below the title, below the buttons
inline constexpr double dialogMessageGap = 17;  // between the rule and the message
inline constexpr double dialogSideMargin = 12;  // beside the message
inline constexpr double dialogButtonRow = 320;  // width of the button row (at most the box's)
inline constexpr double dialogButtonHeight = 35;
inline constexpr double dialogButtonGap = 20;   // before, between and after the buttons
// Toasts.
inline constexpr double toastWidth = 300;
inline constexpr double toastBottom = 15;       // between the window's bottom edge and the lowest toast
inline constexpr double toastGap = 8;           // between stacked toasts
}  // namespace Size

// A text's look: size in sp, weight and colour.
struct TextStyle {
    double sp;
    bool bold;
    QColor color;
};

namespace Text {
inline constexpr TextStyle title{22, true, Color::text};          // a page's title row
inline constexpr TextStyle section{18, true, Color::text};        // the label of a settings row or section
inline constexpr TextStyle body{16, false, Color::text};
inline constexpr TextStyle hint{14, false, Color::mutedText};     // smaller text under a heading
inline constexpr TextStyle tableHeader{16, true, Color::mutedText};
inline constexpr TextStyle cell{15, false, Color::text};          // table cells
inline constexpr TextStyle rowNumber{15, false, Color::mutedText};  // the number at a row's start
inline constexpr TextStyle badge{15, true, Color::text};          // the number in a step circle
inline constexpr TextStyle button{16, true, Color::text};         // pill buttons
inline constexpr TextStyle link{16, false, Color::accent};        // underlined
inline constexpr TextStyle menu{20, true, Color::text};           // Home's main menu entries
inline constexpr TextStyle menuItem{17, false, Color::text};      // entries of a menu group
inline constexpr TextStyle version{13, true, Color::text};
inline constexpr TextStyle poweredBy{15, true, Color::text};
inline constexpr TextStyle dialogTitle{20, true, Color::dialogText};
inline constexpr TextStyle dialogMessage{17, true, Color::dialogText};
inline constexpr TextStyle dialogButton{20, true, Color::dialogText};
inline constexpr TextStyle toast{14, false, Color::dialogText};
inline constexpr TextStyle unionCell{8, true, Color::text};      // a display's name in a union's grid (back layer;
                                                                // Color::unionFrontText on the front layer)
inline constexpr TextStyle caption{14, false, Color::text};      // a small label above a control
}  // namespace Text

// --- The application ---------------------------------------------------------------

// Installs the dark palette, the style (slim dark scroll bars) and the tool-tip colours
// for the whole application, so standard dialogs, menus, scroll bars and the window's
// first frame follow the look. Start-up runs it before the window first shows.
void applyApplicationLook();
// The palette applyApplicationLook installs.
QPalette palette();
// The style applyApplicationLook installs; owned by the theme.
QStyle* style();

// --- Text --------------------------------------------------------------------------

// The font of a text style, scaled to the window.
QFont font(double sp, bool bold = false);
QFont font(const TextStyle& style);
// One line of text. It never takes clicks (they reach the widget under it).
QLabel* label(const QString& text, const TextStyle& style, const QString& objectName = {});
// Text that wraps at word boundaries to its width.
QLabel* paragraph(const QString& text, const TextStyle& style, const QString& objectName = {});
// One line that scrolls as a marquee when it is wider than its space.
MarqueeText* marquee(const QString& text, const TextStyle& style, const QString& objectName = {});
// The label of a settings row or a section (Text::section).
QLabel* sectionLabel(const QString& text, const QString& objectName = {});

// --- Surfaces and boxes ------------------------------------------------------------

// A page's background (Color::surface, square corners).
Panel* surface(const QString& objectName);
// A rounded box in `color`; `radius` in design units.
Panel* panel(const QString& objectName, const QColor& color = Color::raised, double radius = Size::cardRadius);
// A tappable card (Color::raised, Size::cardRadius); lay its content out inside it.
TapArea* card(const QString& objectName, std::function<void()> onTap);
// A tappable framed box (Color::raised, a Color::frame border, Size::boxRadius,
// Size::controlHeight high), for a value the user changes by tapping it.
TapArea* framedBox(const QString& objectName, std::function<void()> onTap);
// The look of drop-down pickers (framed like framedBox, Text::body).
DropDownPicker::Style pickerStyle();
// A dialog box of width x height design units (Color::dialog, Size::dialogRadius).
QFrame* dialogBox(double width, double height, const QString& objectName = QStringLiteral("dialogBox"));

// --- Rows and rules ----------------------------------------------------------------

// A page's title row, Size::barHeight high: an optional back arrow ("backArrow"),
// the title as a marquee (Text::title, object name `titleName`), then `trailing`
// (taken over) at the right end.
struct TitleRowOptions {
    std::function<void()> onBack;  // shows the back arrow when set
    QWidget* trailing = nullptr;
    QString titleName = QStringLiteral("pageTitle");
};
QWidget* titleRow(const QString& title, TitleRowOptions options = {});
// A row of a list or table, Size::rowHeight high; odd rows take Color::stripe.
Panel* listRow(const QString& objectName, int index);
// A scrolling list of listRow()s with a rule below each, that makes only the rows in
// view (a list of any length costs what one screenful costs). Like scrollArea(), no
// Tab stop of its own.
RowPool* rowList(RowPool::Source source, const QString& objectName = {});
// An entry of a menu, full width: Color::raised while `selected`, Color::surface
// otherwise. Its "selected" property says which.
TapArea* menuEntry(const QString& objectName, bool selected, std::function<void()> onTap);
// A line Size::ruleWidth thick in `color`, across (horizontal) or down (vertical).
QWidget* rule(const QColor& color = Color::rule, Qt::Orientation orientation = Qt::Horizontal);

// --- Buttons -----------------------------------------------------------------------

enum class PillKind {
    primary,   // Color::accent: the main action
    inactive,  // Color::inactive with Color::inactiveText: shown, but does nothing now
    neutral,   // Color::dialogCancel: "cancel"
    danger,    // Color::danger: "sure", delete
};
struct PillStyle {
    PillKind kind = PillKind::primary;
    double height = Size::controlHeight;
    double width = 0;  // 0: as wide as its text and padding
    TextStyle text = Text::button;
};
// An empty pill (fully rounded ends); put a label or a spinner in it.
TapArea* pill(const QString& objectName, PillStyle style = {});
// A pill with a centred text (its label is named objectName + "Text"). Its
// "highlighted" property is false for PillKind::inactive.
TapArea* pillButton(const QString& objectName, const QString& text, std::function<void()> onTap,
                    PillStyle style = {});
// A dialog's pill button (Text::dialogButton, Size::dialogButtonHeight); a real push
// button, so it takes the keyboard focus and the default (Enter) role.
QPushButton* dialogButton(const QString& text, PillKind kind, const QString& objectName);
// A square tappable icon in a box of `box` design units, read out by a screen reader
// as the translation of `nameKey` (it shows no text of its own).
TapArea* iconButton(const QString& objectName, const QString& nameKey, const QPixmap& icon, std::function<void()> onTap,
                    double box = Size::iconButton);
// An underlined text in Color::accent.
TapArea* link(const QString& objectName, const QString& text, std::function<void()> onTap);
// The back arrow with the text of "back" ("backButton").
TapArea* backButton(std::function<void()> onTap);

// --- Entry fields ------------------------------------------------------------------

// A one-line text field for dialogs (Color::dialogCancel ground, Text::body), without
// a frame; `width` in design units, 0 to take the room it is given. Centred, it still
// shows its placeholder and caret while empty and focused.
QLineEdit* textField(const QString& objectName, const QString& text = {}, double width = 0);
// A check box with its text (Text::body); its box is framed so it shows on dark grounds.
QCheckBox* checkBox(const QString& text, const QString& objectName);

// --- Controls ----------------------------------------------------------------------

// An on/off switch showing `on` (Color::on, Color::inactive when off) whose knob slides
// over in 200 ms; a click hands the other state to `onToggle`.
SoftSwitch* onOffSwitch(const QString& objectName, bool on, std::function<void(bool wanted)> onToggle);
// A slider over the whole values minimum..maximum (Color::accent up to the thumb);
// `marks` puts a tick and a label (Text::hint) at every value.
ValueSlider* valueSlider(const QString& objectName, Qt::Orientation orientation, int minimum, int maximum,
                         bool marks = false);

// --- Scrolling ---------------------------------------------------------------------

// A frameless scroll area over the surface that scrolls `direction` only, with the
// theme's scroll bars; takes `content` over. Tab passes through it to the controls
// inside (the area follows the focus); it is no stop of its own.
QScrollArea* scrollArea(QWidget* content, Qt::Orientation direction = Qt::Vertical,
                        const QString& objectName = {});
// Gives an existing scroll area's bars the theme's look.
void styleScrollBars(QAbstractScrollArea* area);

}  // namespace Theme
