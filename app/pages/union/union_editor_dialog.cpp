#include "pages/union/union_editor_dialog.h"

#include "common/mvvm/listen_widget.h"
#include "common/mvvm/navigator.h"
#include "common/translation/string_extension.h"
#include "common/view/widget/drop_down_picker.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/ring_spinner.h"
#include "common/view/widget/tap_area.h"
#include "pages/union/union_colors.h"
#include "pages/union/union_editor_grid.h"
#include "pages/union/union_editor_view_model.h"
#include "utils/dialog_util.h"
#include "utils/screen_util.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
using S = StringExtension;
using Editor = std::shared_ptr<UnionEditorViewModel>;

const QColor kText(0xF4, 0xF4, 0xEF);
const QColor kRule(0x80, 0x80, 0x80);
const QColor kField(0x2E, 0x3A, 0x3D);
const QColor kAccent(0x32, 0x9C, 0xFF);
const QColor kDanger(0xE5, 0x39, 0x35);
const QColor kScrollHandle(0x55, 0x5A, 0x72);

// The look of every text, field and box inside the editor and the host choice.
QString contentStyle() {
    return QStringLiteral(
               "QLabel{color:%1;font-size:%2px;background:transparent;}"
               "QLabel#unionEditorTitle{font-weight:bold;font-size:%3px;}"
               "QLabel#hostDialogText{font-weight:bold;font-size:%11px;}"
               "QLineEdit{background:%4;color:%1;border:none;border-radius:%5px;padding:0 %5px;font-size:%2px;}"
               "QCheckBox{color:%1;font-size:%2px;spacing:%5px;background:transparent;}"
               "QCheckBox::indicator{width:%6px;height:%6px;border:1px solid %7;border-radius:%8px;background:%4;}"
               "QCheckBox::indicator:checked{background:%9;border-color:%9;}"
               "QScrollArea,QScrollArea>QWidget>QWidget{background:transparent;border:none;}"
               "QScrollBar{background:transparent;border:none;width:%5px;height:%5px;}"
               "QScrollBar::handle{background:%10;border-radius:%8px;min-width:%6px;min-height:%6px;}"
               "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;}"
               "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}"
               "QAbstractScrollArea::corner{background:transparent;}")
        .arg(kText.name())
        .arg(ScreenUtil::sp(14))
        .arg(ScreenUtil::sp(18))
        .arg(kField.name())
        .arg(ScreenUtil::w(6))
        .arg(ScreenUtil::w(16))
        .arg(kRule.name())
        .arg(ScreenUtil::w(3))
        .arg(kAccent.name())
        .arg(kScrollHandle.name())
        .arg(ScreenUtil::sp(16));
}

// Gives a dialog's content its name and look and a column with these margins (design units).
QVBoxLayout* contentColumn(QWidget* content, const QString& objectName, double side, double top, double bottom) {
    content->setObjectName(objectName);
    content->setStyleSheet(contentStyle());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ScreenUtil::w(side), ScreenUtil::w(top), ScreenUtil::w(side), ScreenUtil::w(bottom));
    column->setSpacing(ScreenUtil::w(10));
    return column;
}

QWidget* rule(Qt::Orientation orientation = Qt::Horizontal) {
    auto* line = new QFrame;
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background:%1;border:none;").arg(kRule.name()));
    if (orientation == Qt::Horizontal) line->setFixedHeight(qMax(1, ScreenUtil::w(1)));
    else line->setFixedWidth(qMax(1, ScreenUtil::w(1)));
    return line;
}

QLabel* label(const QString& text, const QString& objectName = {}) {
    auto* l = new QLabel(text);
    if (!objectName.isEmpty()) l->setObjectName(objectName);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// A label that keeps its whole text: the fields beside it give way.
QLabel* fieldLabel(const QString& text) {
    QLabel* l = label(text);
    l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return l;
}

// A row of the display list: light blue text when selected, a light blue tint and a
// thin grey border under the mouse.
class DeviceRow : public TapArea {
public:
    DeviceRow(const QString& name, bool selected, std::function<void()> onTap) : TapArea(std::move(onTap)) {
        setObjectName("unionDeviceRow");
        setProperty("selected", selected);
        setRadius(ScreenUtil::w(4));
        setFixedHeight(ScreenUtil::w(34));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(ScreenUtil::w(8), 0, ScreenUtil::w(8), 0);
        QLabel* text = label(name, "unionDeviceName");
        text->setStyleSheet(QStringLiteral("color:%1;").arg((selected ? UnionColors::front : UnionColors::name).name()));
        row->addWidget(text);
    }

protected:
    void enterEvent(QEnterEvent*) override {
        QColor tint = UnionColors::front;
        tint.setAlpha(40);
        setBackground(tint);
        setBorder(kRule, qMax(1, ScreenUtil::w(1)));
    }
    void leaveEvent(QEvent*) override {
        setBackground(Qt::transparent);
        setBorder(Qt::transparent, 0);
    }
};

// A pill-shaped text button, as wide as its text.
QPushButton* pill(const QString& text, const QColor& color, const QString& objectName) {
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(ScreenUtil::w(34));
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:%3px;"
                                    "font-size:%4px;font-weight:bold;padding:0 %5px;}")
                         .arg(color.name(), kText.name())
                         .arg(ScreenUtil::w(17))
                         .arg(ScreenUtil::sp(16))
                         .arg(ScreenUtil::w(16)));
    return b;
}

QLineEdit* field(const QString& objectName, const QString& text, int widthUnits) {
    auto* edit = new QLineEdit(text);
    edit->setObjectName(objectName);
    edit->setFixedHeight(ScreenUtil::w(32));
    if (widthUnits > 0) edit->setFixedWidth(ScreenUtil::w(widthUnits));
    return edit;
}

QString sideText(qint64 value, bool isEdit) { return isEdit ? QString::number(value) : QString(); }

QWidget* buildTopBar(const Editor& editor) {
    auto* bar = new QWidget;
    bar->setObjectName("unionEditorTopBar");
    bar->setFixedHeight(ScreenUtil::w(50));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto* close = new TapArea([] { Navigator::instance().back(); });
    close->setObjectName("unionEditorClose");
    close->setFixedSize(ScreenUtil::w(36), ScreenUtil::w(36));
    auto* icon = new QLabel;
    icon->setPixmap(Icons::close(ScreenUtil::w(26), kText));
    icon->setAlignment(Qt::AlignCenter);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    (new QHBoxLayout(close))->addWidget(icon);
    close->layout()->setContentsMargins(0, 0, 0, 0);

    QLabel* title = label(S::tr("asc"), "unionEditorTitle");
    title->setAlignment(Qt::AlignCenter);
    QPushButton* save = pill(S::tr("save"), kAccent, "unionEditorSave");
    save->setMinimumWidth(ScreenUtil::w(80));
    QObject::connect(save, &QPushButton::clicked, save, [editor] {
        // Only the topmost dialog takes clicks: it is the editor's.
        if (editor->checkSave()) UnionEditorDialog::showHostDialog(editor, Navigator::instance().topDialog());
    });
    row->addWidget(close, 0, Qt::AlignVCenter);
    row->addWidget(title, 1);
    row->addWidget(save, 0, Qt::AlignVCenter);
    return bar;
}

QWidget* buildInputRow(const Editor& editor) {
    auto* inputs = new QWidget;
    inputs->setObjectName("unionEditorInputs");
    auto* row = new QHBoxLayout(inputs);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ScreenUtil::w(5));

    QLineEdit* name = field("unionNameField", editor->name, 0);
    name->setMinimumWidth(ScreenUtil::w(60));
    QObject::connect(name, &QLineEdit::textChanged, name, [editor](const QString& t) { editor->setName(t); });
    QLineEdit* rows = field("unionRowsField", sideText(editor->rows, editor->isEdit()), 40);
    QObject::connect(rows, &QLineEdit::textEdited, rows, [editor](const QString& t) { editor->setRowsText(t); });
    QLineEdit* columns = field("unionColumnsField", sideText(editor->columns, editor->isEdit()), 40);
    QObject::connect(columns, &QLineEdit::textEdited, columns,
                     [editor](const QString& t) { editor->setColumnsText(t); });
    for (QLineEdit* number : {rows, columns}) number->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    row->addWidget(fieldLabel(S::tr("scName") + QStringLiteral(" :")));
    row->addWidget(name, 1);
    row->addSpacing(ScreenUtil::w(3));
    row->addWidget(fieldLabel(S::tr("row") + QStringLiteral(" :")));
    row->addWidget(rows);
    row->addSpacing(ScreenUtil::w(3));
    row->addWidget(fieldLabel(S::tr("column") + QStringLiteral(" :")));
    row->addWidget(columns);
    row->addSpacing(ScreenUtil::w(3));
    row->addWidget(new ListenWidget(editor, UnionEditorViewModel::selectedHeightId, [editor] {
        auto* box = new QCheckBox(S::tr("height"));
        box->setObjectName("unionHeightBox");
        box->setChecked(editor->heightFlag);
        QObject::connect(box, &QCheckBox::toggled, box, [editor](bool on) { editor->setHeightFlag(on); });
        return box;
    }));
    return inputs;
}

QWidget* buildDeviceList(const Editor& editor) {
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ScreenUtil::w(2));
    for (const DeviceInfo& device : editor->netDeviceList()) {
        column->addWidget(new DeviceRow(device.wifiName, editor->isSelected(device),
                                        [editor, device] { editor->selectDevice(device); }));
    }
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName("unionDeviceList");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    return scroll;
}

QWidget* buildSearchControl(const Editor& editor) {
    auto* button = new TapArea([editor] { editor->searchNetDevice(); });
    button->setObjectName("unionSearchButton");
    button->setBackground(kAccent);
    button->setRadius(ScreenUtil::w(16));
    button->setFixedHeight(ScreenUtil::w(32));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(ScreenUtil::w(10), 0, ScreenUtil::w(10), 0);
    if (editor->searching) {
        auto* ring = new RingSpinner(ScreenUtil::w(18), kText);
        ring->setObjectName("unionSearchRing");
        row->addWidget(ring, 0, Qt::AlignCenter);
    } else {
        QLabel* text = label(S::tr("searchDevice1"), "unionSearchText");
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet("font-weight:bold;");
        row->addWidget(text);
    }
    return button;
}

QWidget* buildGrid(const Editor& editor) {
    if (editor->gridState() != UnionEditorViewModel::GridState::drawn) {
        auto* empty = new QWidget;
        empty->setObjectName("unionGridEmpty");
        return empty;
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName("unionGridArea");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new UnionEditorGrid(editor));
    return scroll;
}
}  // namespace

namespace UnionEditorDialog {

QWidget* build(const Editor& editor) {
    auto* content = new QWidget;
    QVBoxLayout* column = contentColumn(content, "unionEditor", 16, 4, 14);
    column->addWidget(buildTopBar(editor));
    column->addWidget(rule());
    column->addWidget(buildInputRow(editor));
    column->addWidget(rule());

    auto* panes = new QHBoxLayout;
    panes->setSpacing(ScreenUtil::w(10));
    auto* left = new QVBoxLayout;
    left->setSpacing(ScreenUtil::w(8));
    left->addWidget(new ListenWidget(editor, UnionEditorViewModel::searchingId,
                                     [editor] { return buildSearchControl(editor); }));
    left->addWidget(new ListenWidget(
                        editor, QStringList{UnionEditorViewModel::selectedDeviceId, UnionEditorViewModel::netDeviceListId},
                        [editor] { return buildDeviceList(editor); }),
                    1);
    panes->addLayout(left, 4);
    panes->addWidget(rule(Qt::Vertical));
    panes->addWidget(new ListenWidget(editor,
                                      QStringList{UnionEditorViewModel::rowColumnId, UnionEditorViewModel::selectedHeightId},
                                      [editor] { return buildGrid(editor); }),
                     7);
    column->addLayout(panes, 1);
    return content;
}

void show(const Editor& editor, ViewModelBase& owner) {
    // The dialog keeps the editor alive while it is open.
    QWidget* content = build(editor);
    DialogUtil::showCustomDialog(content, height, owner, width, true, [editor](QVariant) {});
}

void showHostDialog(const Editor& editor, QWidget* editorBox) {
    editor->hostChoice = 0;
    auto* content = new QWidget;
    QVBoxLayout* column = contentColumn(content, "unionHostDialog", 20, 12, 12);
    QLabel* text = label(S::tr("plzSelectHost"), "hostDialogText");
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addWidget(new ListenWidget(editor, UnionEditorViewModel::hostChoiceId, [editor] {
        DropDownPicker::Style style;
        style.fontPx = ScreenUtil::sp(15);
        style.height = ScreenUtil::w(32);
        style.radius = ScreenUtil::w(6);
        auto* picker = new DropDownPicker(editor->hostChoiceName(), editor->hostNames(), style);
        picker->setObjectName("hostPicker");
        picker->setOnChosen([editor](int, const QString& name) { editor->chooseHost(name); });
        return picker;
    }));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(ScreenUtil::w(20));
    QPushButton* cancel = pill(S::tr("cancel"), kField, "hostCancel");
    QPushButton* sure = pill(S::tr("sure"), kDanger, "hostSure");
    buttons->addWidget(cancel);
    buttons->addWidget(sure);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, cancel, [] { Navigator::instance().back(); });
    QObject::connect(sure, &QPushButton::clicked, sure, [editor] {
        editor->save();
        Navigator::instance().back();
    });

    QPointer<QWidget> guard(editorBox);
    DialogUtil::showCustomDialog(content, hostHeight, *editor, hostWidth, true, [guard](QVariant) {
        // However the host choice closed, the editor closes with it.
        if (guard && Navigator::instance().topDialog() == guard) Navigator::instance().back();
    });
}

}  // namespace UnionEditorDialog
