/*
 * Builds the union editor's widgets and wires them to one shared UnionEditorViewModel, which holds
 * the state being edited. Input goes to the view model's setters; these notify ids, and the
 * ListenWidgets following an id build their part anew, while device rows are restyled in place.
 * Saving takes two steps: the save button checks the layout and opens the host choice, and "sure"
 * there writes the file. The host choice needs the editor's box, because it closes that box after
 * itself.
 */
#include "pages/union/union_editor_dialog.h"

#include "common/mvvm/listen_widget.h"
#include "common/mvvm/navigator.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/drop_down_picker.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/ring_spinner.h"
#include "common/view/widget/tap_area.h"
#include "common/view/widget/wrap_row.h"
#include "pages/paramsConfig/params_section_parts.h"
#include "pages/union/union_editor_grid.h"
#include "pages/union/union_editor_view_model.h"
#include "pages/union/union_widgets.h"
#include "utils/dialog_util.h"
#include "utils/screen_util.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
using S = StringExtension;
using Editor = std::shared_ptr<UnionEditorViewModel>;
namespace C = Theme::Color;

// Texts of the editor: on the dialog's ground, a little smaller than a page's body.
constexpr Theme::TextStyle kLabel{14, false, C::dialogText};
constexpr Theme::TextStyle kButton{15, true, C::text};
constexpr double kButtonHeight = 34;

// Gives a dialog's content its name and a column with these margins (design units).
QVBoxLayout* contentColumn(QWidget* content, const QString& objectName, double side, double top, double bottom) {
    content->setObjectName(objectName);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ScreenUtil::w(side), ScreenUtil::w(top), ScreenUtil::w(side), ScreenUtil::w(bottom));
    column->setSpacing(ScreenUtil::w(10));
    return column;
}

// A label that keeps its whole text: the fields beside it give way.
QLabel* fieldLabel(const QString& text) {
    QLabel* l = Theme::label(text, kLabel);
    l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return l;
}

// A row of the display list: light blue text when selected, a light blue tint and a
// thin grey border under the mouse.
class DeviceRow : public TapArea {
public:
    // The tap action goes straight to TapArea; the row adds only its look. setSelected() comes
    // last because it recolours _name, which must exist by then.
    DeviceRow(const QString& name, bool selected, std::function<void()> onTap) : TapArea(std::move(onTap)) {
        setObjectName("unionDeviceRow");
        setRadius(ScreenUtil::w(4));
        setFixedHeight(ScreenUtil::w(34));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(ScreenUtil::w(8), 0, ScreenUtil::w(8), 0);
        _name = Theme::label(name, {Theme::Text::cell.sp, false, C::text}, "unionDeviceName");
        row->addWidget(_name);
        setSelected(selected);
    }
    void setSelected(bool selected) {
        // The dynamic property makes the state readable from outside by name; the visible change
        // is the label's palette, so neither the row nor its layout is rebuilt.
        setProperty("selected", selected);
        QPalette p = _name->palette();
        p.setColor(QPalette::WindowText, selected ? C::unionFront : C::text);
        _name->setPalette(p);
    }

protected:
    // Alpha 40 of 255 lets about 16% of the colour through, so the name stays readable on it. The
    // border is at least 1 pixel, even where the scale would round it down to 0.
    void enterEvent(QEnterEvent*) override {
        QColor tint = C::unionFront;
        tint.setAlpha(40);
        setBackground(tint);
        setBorder(C::dialogRule, qMax(1, ScreenUtil::w(1)));
    }
    // Undoes both hover settings. The selection is kept apart from them, in the label's colour,
    // and so survives the mouse leaving.
    void leaveEvent(QEvent*) override {
        setBackground(Qt::transparent);
        setBorder(Qt::transparent, 0);
    }

private:
    QLabel* _name = nullptr;
};

// A new union starts with empty fields, whatever numbers the view model holds; an edited one shows
// its own, so 3 rows give "3".
QString sideText(qint64 value, bool isEdit) { return isEdit ? QString::number(value) : QString(); }

QWidget* buildTopBar(const Editor& editor) {
    auto* bar = new QWidget;
    bar->setObjectName("unionEditorTopBar");
    bar->setFixedHeight(ScreenUtil::w(Theme::Size::barHeight));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    TapArea* close = Theme::iconButton("unionEditorClose", "a11yClose", Icons::close(ScreenUtil::w(26), C::dialogText),
                                       [] { Navigator::instance().back(); }, 36);
    QLabel* title = Theme::label(S::tr(editor->isEdit() ? "editUnionScreen" : "asc"), {18, true, C::dialogText},
                                 "unionEditorTitle");
    title->setAlignment(Qt::AlignCenter);
    // checkSave() shows the reason itself when it refuses, and the editor then stays open with its
    // input. The host choice is reached only with a layout that passed the check.
    TapArea* save = Theme::pillButton(
        "unionEditorSave", S::tr("save"),
        [editor] {
            // Only the topmost dialog takes clicks: it is the editor's.
            if (editor->checkSave()) UnionEditorDialog::showHostDialog(editor, Navigator::instance().topDialog());
        },
        {Theme::PillKind::primary, kButtonHeight, 0, kButton});
    save->setMinimumWidth(ScreenUtil::w(80));
    row->addWidget(close, 0, Qt::AlignVCenter);
    row->addWidget(title, 1);
    row->addWidget(save, 0, Qt::AlignVCenter);
    return bar;
}

// A row of the given parts with no margins.
QHBoxLayout* partsRow(QWidget* owner) {
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ScreenUtil::w(5));
    return row;
}

// The name beside rows, columns and the height flag; where the name would get less
// than room for 16 characters, the rest goes to a second line.
QWidget* buildInputRow(const Editor& editor) {
    QLineEdit* name = Theme::textField("unionNameField", editor->name);
    // The field already has its text when this is connected, so filling it does not call
    // setName(); from here on each change does, an emptied field included.
    QObject::connect(name, &QLineEdit::textChanged, name, [editor](const QString& t) { editor->setName(t); });
    QLineEdit* rows = Theme::textField("unionRowsField", sideText(editor->rows, editor->isEdit()), 40);
    // textEdited reports typing but not text set from code. Every keystroke is taken over at once:
    // typing "12" sets 1 row, then 12, and the grid follows both. An emptied field leaves the last
    // number in force, as setSide() skips empty text.
    QObject::connect(rows, &QLineEdit::textEdited, rows, [editor](const QString& t) { editor->setRowsText(t); });
    QLineEdit* columns = Theme::textField("unionColumnsField", sideText(editor->columns, editor->isEdit()), 40);
    QObject::connect(columns, &QLineEdit::textEdited, columns,
                     [editor](const QString& t) { editor->setColumnsText(t); });
    for (QLineEdit* field : {name, rows, columns}) field->setFont(Theme::font(kLabel));
    // This kind of input still allows signs and separators; setSide() decides what counts as a
    // number.
    for (QLineEdit* number : {rows, columns}) number->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    Accessible::setNameKey(name, QStringLiteral("scName"));
    Accessible::setNameKey(rows, QStringLiteral("row"));
    Accessible::setNameKey(columns, QStringLiteral("column"));
    const QMargins frame = name->textMargins();
    // Must be set before the minimum width of `naming` is read for the WrapRow below, since that
    // width includes this one. The font has to be set earlier too, because the 16 characters are
    // measured with it.
    name->setMinimumWidth(QFontMetrics(name->font()).averageCharWidth() * 16 + frame.left() + frame.right());

    auto* naming = new QWidget;
    QHBoxLayout* lead = partsRow(naming);
    lead->addWidget(fieldLabel(S::tr("scName") + QStringLiteral(" :")));
    lead->addWidget(name, 1);

    auto* sizes = new QWidget;
    QHBoxLayout* row = partsRow(sizes);
    row->addWidget(fieldLabel(S::tr("row") + QStringLiteral(" :")));
    row->addWidget(rows);
    row->addSpacing(ScreenUtil::w(3));
    row->addWidget(fieldLabel(S::tr("column") + QStringLiteral(" :")));
    row->addWidget(columns);
    row->addSpacing(ScreenUtil::w(3));
    row->addWidget(new ListenWidget(editor, UnionEditorViewModel::selectedHeightId, [editor] {
        QCheckBox* box = Theme::checkBox(S::tr("height"), "unionHeightBox");
        box->setFont(Theme::font(kLabel));
        // Set before the connection: otherwise building a ticked box would call setHeightFlag(),
        // which notifies the very id this ListenWidget follows.
        box->setChecked(editor->heightFlag);
        QObject::connect(box, &QCheckBox::toggled, box, [editor](bool on) { editor->setHeightFlag(on); });
        return box;
    }));

    auto* inputs = new WrapRow(naming, naming->minimumSizeHint().width(), sizes, ScreenUtil::w(8), name->height() + ScreenUtil::w(10));
    inputs->setObjectName("unionEditorInputs");
    return inputs;
}

QWidget* buildDeviceList(const Editor& editor) {
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ScreenUtil::w(2));
    for (const DeviceInfo& device : editor->netDeviceList()) {
        // The lambdas hold their own copy of the device, so a row does not depend on the shared
        // list, which may change after a search, outliving it.
        auto* row = new DeviceRow(device.wifiName, editor->isSelected(device),
                                  [editor, device] { editor->selectDevice(device); });
        // A selection restyles the rows in place: the list stays where it was scrolled to.
        ParamsParts::follow(editor, {UnionEditorViewModel::selectedDeviceId}, row,
                            [editor, device, row] { row->setSelected(editor->isSelected(device)); });
        column->addWidget(row);
    }
    // Takes up the spare height, so that a few rows stay together at the top instead of spreading
    // out.
    column->addStretch(1);
    return Theme::scrollArea(list, Qt::Vertical, "unionDeviceList");
}

// Runs again whenever searchingId is notified, at the start and at the end of a search, and swaps
// the text for the ring and back. The button keeps its tap action meanwhile; searchNetDevice()
// returns at once while a search is running.
QWidget* buildSearchControl(const Editor& editor) {
    TapArea* button = Theme::pill("unionSearchButton", {Theme::PillKind::primary, kButtonHeight, 0, kButton});
    button->setOnTap([editor] { editor->searchNetDevice(); });
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(ScreenUtil::w(10), 0, ScreenUtil::w(10), 0);
    if (editor->searching) {
        auto* ring = new RingSpinner(ScreenUtil::w(18), kButton.color);
        ring->setObjectName("unionSearchRing");
        row->addWidget(ring, 0, Qt::AlignCenter);
    } else {
        QLabel* text = Theme::label(S::tr("searchDevice1"), kButton, "unionSearchText");
        text->setAlignment(Qt::AlignCenter);
        row->addWidget(text);
    }
    return button;
}

// Sides below the minimum and above the maximum both give an empty widget that keeps the pane's
// place. UnionEditorGrid is therefore made only with sides in the valid range, which its narrowing
// to int relies on.
QWidget* buildGrid(const Editor& editor) {
    if (editor->gridState() != UnionEditorViewModel::GridState::drawn) {
        auto* empty = new QWidget;
        empty->setObjectName("unionGridEmpty");
        return empty;
    }
    return UnionWidgets::gridArea(new UnionEditorGrid(editor));
}
}  // namespace

namespace UnionEditorDialog {

// The order of the column is fixed: top bar, inputs, then the panes, which alone have a stretch
// and so take the remaining height.
QWidget* build(const Editor& editor) {
    auto* content = new QWidget;
    QVBoxLayout* column = contentColumn(content, "unionEditor", 16, 4, 14);
    column->addWidget(buildTopBar(editor));
    column->addWidget(Theme::rule(C::dialogRule));
    column->addWidget(buildInputRow(editor));
    column->addWidget(Theme::rule(C::dialogRule));

    // The stretch factors 4 and 7 share out the width left over by the rule and the spacing: of
    // 550 units, 200 go to the displays and 350 to the grid.
    auto* panes = new QHBoxLayout;
    panes->setSpacing(ScreenUtil::w(10));
    auto* left = new QVBoxLayout;
    left->setSpacing(ScreenUtil::w(8));
    // The button and the list follow different ids, so the start of a search changes only the
    // button and leaves the list and its scroll position alone.
    left->addWidget(new ListenWidget(editor, UnionEditorViewModel::searchingId,
                                     [editor] { return buildSearchControl(editor); }));
    left->addWidget(new ListenWidget(editor, UnionEditorViewModel::netDeviceListId,
                                     [editor] { return buildDeviceList(editor); }),
                    1);
    panes->addLayout(left, 4);
    panes->addWidget(Theme::rule(C::dialogRule, Qt::Vertical));
    // Both ids change the picture as a whole: the sides its size, the height flag its layers.
    // Putting a display on a position notifies neither, because the grid then repaints that one
    // circle itself.
    panes->addWidget(new ListenWidget(editor,
                                      QStringList{UnionEditorViewModel::rowColumnId, UnionEditorViewModel::selectedHeightId},
                                      [editor] { return buildGrid(editor); }),
                     7);
    column->addLayout(panes, 1);
    return content;
}

void show(const Editor& editor, ViewModelBase& owner) {
    // The dialog keeps the editor alive while it is open.
    DialogUtil::showCustomDialog(build(editor), height, owner, width, true, [editor](QVariant) {});
}

void showHostDialog(const Editor& editor, QWidget* editorBox) {
    // Each opening starts from the first assigned display, whatever was chosen before. There is
    // one, as checkSave() refuses a layout without assignments.
    editor->hostChoice = 0;
    auto* content = new QWidget;
    QVBoxLayout* column = contentColumn(content, "unionHostDialog", 20, 12, 12);
    QLabel* text = Theme::paragraph(S::tr("plzSelectHost"), {16, true, C::dialogText}, "hostDialogText");
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    // The picker is built anew after each choice, so the name it shows comes from the view model
    // and not from the picker's own state.
    column->addWidget(new ListenWidget(editor, UnionEditorViewModel::hostChoiceId, [editor] {
        DropDownPicker::Style style = Theme::pickerStyle();
        style.height = ScreenUtil::w(kButtonHeight);
        auto* picker = new DropDownPicker(editor->hostChoiceName(), editor->hostNames(), style);
        picker->setObjectName("hostPicker");
        Accessible::setNameKey(picker, QStringLiteral("materDevice"));
        // The choice goes back by name; chooseHost() looks up the index in the assignments itself.
        picker->setOnChosen([editor](int, const QString& name) { editor->chooseHost(name); });
        return picker;
    }));
    DialogUtil::ButtonRowLook look;
    look.cancelName = "hostCancel";
    look.sureName = "hostSure";
    const DialogUtil::ButtonRow buttons = DialogUtil::buttonRow(look);
    column->addWidget(buttons.row);
    // Goes back one step only; the callback given to showCustomDialog() below then closes the
    // editor.
    QObject::connect(buttons.cancel, &QPushButton::clicked, buttons.cancel, [] { Navigator::instance().back(); });
    QObject::connect(buttons.sure, &QPushButton::clicked, buttons.sure, [editor] {
        // Saves while hostChoice still holds the picked display, then closes. The result is not
        // used here: save() reports a failed write with its own toast, and the boxes close either
        // way.
        editor->save();
        Navigator::instance().back();
    });

    DialogUtil::fitHeightToTexts(content, hostWidth);

    // The editor's box may be gone by the time the host choice closes. The callback therefore
    // checks that it still exists and is on top; without that, back() could close some other
    // dialog or page.
    QPointer<QWidget> guard(editorBox);
    DialogUtil::showCustomDialog(content, hostHeight, *editor, hostWidth, true, [guard](QVariant) {
        // However the host choice closed, the editor closes with it.
        if (guard && Navigator::instance().topDialog() == guard) Navigator::instance().back();
    });
}

}  // namespace UnionEditorDialog
