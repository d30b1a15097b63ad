#include "pages/multiPlayList/multi_play_list_page.h"

#include "common/mvvm/listen_widget.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/marquee_text.h"
#include "common/view/widget/tap_area.h"
#include "pages/multiPlayList/multi_play_list_widgets.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QLabel>
#include <QVBoxLayout>

namespace {
using S = StringExtension;
namespace W = MultiPlayListWidgets;

// The least width of the last column in design units; operateWidth() goes beyond it when a
// translated label needs more room.
constexpr int kOperateColumn = 190;
// A row's icons, the boxes that take their clicks and the space between them.
constexpr double kActionIcon = 22, kActionBox = 28, kActionGap = 8;

// Wide enough for "apply" in the current language and both icons.
int operateWidth() {
    // A throwaway button is built just to be measured, because the label's width depends on the
    // language and the pill's style. It has no parent, so it has to be deleted here.
    QWidget* apply = W::textButton("applyProbe", S::tr("apply"), true, {});
    // In design units the icons, gaps and slack take 2 * 28 + 2 * 8 + 8 = 80, so the column
    // outgrows its 190 once the "apply" pill is wider than about 110.
    const int needed = apply->sizeHint().width() + 2 * ScreenUtil::w(kActionBox) + 2 * ScreenUtil::w(kActionGap) +
                       ScreenUtil::w(8);
    delete apply;
    return qMax(ScreenUtil::w(kOperateColumn), needed);
}

// Keeps its place in the row while hidden, so the columns stay aligned.
QWidget* hiddenWhen(QWidget* w, bool hidden) {
    // sizePolicy() returns a copy, so the changed policy has to be set back on the widget.
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
    w->setVisible(!hidden);
    return w;
}
}  // namespace

MultiPlayListPage::MultiPlayListPage(std::shared_ptr<HoloDevice> device, bool embedded, QWidget* parent)
    : CommonWidget<MultiPlayListViewModel>(parent), _device(std::move(device)), _embedded(embedded) {
    setObjectName("multiPlayListPage");
}

void MultiPlayListPage::initState() {
    viewModel().embedded = _embedded;
    // Reading starts inside this call. With a null display nothing is requested and the list stays
    // as it is.
    viewModel().setDevice(_device);
}

QWidget* MultiPlayListPage::build() {
    auto vm = viewModelPtr();
    Panel* page = Theme::surface("multiPlayListSurface");
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(ScreenUtil::w(12), ScreenUtil::w(4), ScreenUtil::w(12), ScreenUtil::w(4));
    column->setSpacing(ScreenUtil::w(6));

    MarqueeText* title = Theme::marquee(S::tr("multiList"), Theme::Text::title, "multiTitle");
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(W::titleBar({Theme::backButton([vm] { vm->backToPre(); })}, title, {}));

    auto* tools = new QWidget;
    tools->setFixedHeight(ScreenUtil::w(Theme::Size::barHeight));
    auto* toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(ScreenUtil::w(8));
    toolRow->addWidget(W::textButton("multiAdd", S::tr("add"), true, [vm] { vm->addPlayList(); }));
    toolRow->addWidget(W::textButton("multiVideoList", S::tr("videoList"), true, [vm] { vm->editVideoList(); }));
    toolRow->addWidget(W::textButton("multiRefresh", S::tr("refresh"), true, [vm] { vm->_readMultiPlayList(); }));
    toolRow->addStretch(1);
    column->addWidget(tools);

    column->addWidget(W::columnHeads("multiHeads", {{"name", "headName", 0, Qt::AlignLeft | Qt::AlignVCenter},
                                                    {"operate", "headOperate", 0, Qt::AlignCenter, operateWidth()}}));
    // Only the rows in view are made; a change remakes the rows whose name or use changed.
    // Only rows of the stored list count; an index in use outside it marks none.
    const int operate = operateWidth();
    RowPool* rows = Theme::rowList(
        {.count = [vm] { return int(vm->multiPlayList.value().size()); },
         .build = [this, vm, operate](int row) { return buildRow(row, row == vm->usingRow(), operate); },
         .key = [vm](int row) {
             return vm->multiPlayList.value().at(row).name + QChar(0x1f) + (row == vm->usingRow() ? '1' : '0');
         }},
        "multiRowsScroll");
    ListenWidget::follow(rows, vm, {MultiPlayListViewModel::multiPlayListId}, [rows] { rows->refresh(); });
    column->addWidget(rows, 1);
    return page;
}

QWidget* MultiPlayListPage::buildRow(int row, bool inUse, int operateWidthPx) {
    auto vm = viewModelPtr();
    const QString name = vm->multiPlayList.value().at(row).name;
    Panel* line = W::tableRow(QStringLiteral("multiRow_%1").arg(row), row);
    line->setProperty("inUse", inUse);
    auto* layout = static_cast<QHBoxLayout*>(line->layout());
    // The list in use in the accent colour, the others in the text colour at 90 %.
    QColor color = Theme::Color::text;
    color.setAlphaF(0.9);
    Theme::TextStyle look = Theme::Text::body;
    look.bold = inUse;
    look.color = inUse ? Theme::Color::accent : color;

    auto* first = new QWidget;
    auto* firstRow = new QHBoxLayout(first);
    firstRow->setContentsMargins(ScreenUtil::w(6), 0, 0, 0);
    firstRow->setSpacing(ScreenUtil::w(8));
    QLabel* number = Theme::label(QString::number(row + 1), look, QStringLiteral("multiNumber_%1").arg(row));
    number->setFixedWidth(ScreenUtil::w(30));
    firstRow->addWidget(number);
    MarqueeText* listName = Theme::marquee(name, look, QStringLiteral("multiName_%1").arg(row));
    listName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    firstRow->addWidget(listName, 1);
    layout->addWidget(W::cell(first, 0, Qt::AlignVCenter));

    auto* actions = new QWidget;
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(ScreenUtil::w(kActionGap));
    const int icon = ScreenUtil::w(kActionIcon);
    actionRow->addWidget(hiddenWhen(
        W::textButton(QStringLiteral("multiApply_%1").arg(row), S::tr("apply"), true, [vm, row] { vm->useThisPlayList(row); }),
        inUse));
    actionRow->addWidget(Theme::iconButton(QStringLiteral("multiInfo_%1").arg(row), "a11yDetails", Icons::info(icon, Theme::Color::text),
                                           [vm, row] { vm->editPlayList(row); }, kActionBox));
    actionRow->addWidget(hiddenWhen(Theme::iconButton(QStringLiteral("multiDelete_%1").arg(row), "delete",
                                                      Icons::trash(icon, Theme::Color::danger),
                                                      [vm, row] { vm->askDeletePlayList(row); }, kActionBox),
                                    inUse));
    QWidget* operate = W::cell(actions, 0);
    operate->setFixedWidth(operateWidthPx);
    layout->addWidget(operate);
    return line;
}
