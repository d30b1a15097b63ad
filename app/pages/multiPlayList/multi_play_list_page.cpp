#include "pages/multiPlayList/multi_play_list_page.h"

#include "common/mvvm/listen_widget.h"
#include "common/translation/string_extension.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/marquee_text.h"
#include "common/view/widget/tap_area.h"
#include "pages/playList/play_list_widgets.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
using S = StringExtension;
namespace W = PlayListWidgets;

constexpr int kOperateColumn = 190;
// A row's icons, the boxes that take their clicks and the space between them.
constexpr int kActionIcon = 22, kActionBox = 28, kActionGap = 8;

// Wide enough for "apply" in the current language and both icons.
int operateWidth() {
    QWidget* apply = W::textButton("applyProbe", S::tr("apply"), true, {});
    const int needed = apply->sizeHint().width() + 2 * ScreenUtil::w(kActionBox) + 2 * ScreenUtil::w(kActionGap) +
                       ScreenUtil::w(8);
    delete apply;
    return qMax(ScreenUtil::w(kOperateColumn), needed);
}

// Keeps its place in the row while hidden, so the columns stay aligned.
QWidget* hiddenWhen(QWidget* w, bool hidden) {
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
    viewModel().setDevice(_device);
}

QWidget* MultiPlayListPage::build() {
    auto vm = viewModelPtr();
    QWidget* page = W::styled("multiPlayListSurface", W::Palette::surface);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(ScreenUtil::w(12), ScreenUtil::w(4), ScreenUtil::w(12), ScreenUtil::w(4));
    column->setSpacing(ScreenUtil::w(6));

    column->addWidget(W::titleBar({W::textButton("multiBack", S::tr("back"), true, [vm] { vm->backToPre(); })},
                                  W::title("multiTitle", S::tr("multiList")), {}));

    auto* tools = new QWidget;
    tools->setFixedHeight(ScreenUtil::w(50));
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
    auto* rows = new ListenWidget(vm, MultiPlayListViewModel::multiPlayListId, [this] { return buildRows(); });
    rows->setObjectName("multiRows");
    column->addWidget(W::scrollingRows("multiRowsScroll", rows), 1);
    return page;
}

QWidget* MultiPlayListPage::buildRows() {
    auto vm = viewModelPtr();
    // Only rows of the stored list; an index in use outside it marks none.
    const int inUse = vm->usingRow();
    const int operate = operateWidth();
    return W::rowList(int(vm->multiPlayList.value().size()),
                      [this, inUse, operate](int row) { return buildRow(row, row == inUse, operate); });
}

QWidget* MultiPlayListPage::buildRow(int row, bool inUse, int operateWidthPx) {
    auto vm = viewModelPtr();
    const QString name = vm->multiPlayList.value().at(row).name;
    QWidget* line = W::tableRow(QStringLiteral("multiRow_%1").arg(row), row);
    line->setProperty("inUse", inUse);
    auto* layout = static_cast<QHBoxLayout*>(line->layout());
    const QColor color = inUse ? W::color(W::Palette::accent) : S::colorAlpha(W::Palette::text, 90);

    auto* first = new QWidget;
    auto* firstRow = new QHBoxLayout(first);
    firstRow->setContentsMargins(ScreenUtil::w(6), 0, 0, 0);
    firstRow->setSpacing(ScreenUtil::w(8));
    QLabel* number = W::text(QString::number(row + 1), 16, color, inUse);
    number->setObjectName(QStringLiteral("multiNumber_%1").arg(row));
    number->setFixedWidth(ScreenUtil::w(30));
    firstRow->addWidget(number);
    firstRow->addWidget(W::marquee(QStringLiteral("multiName_%1").arg(row), name, 17, color, inUse), 1);
    layout->addWidget(W::cell(first, 0, Qt::AlignVCenter));

    auto* actions = new QWidget;
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(ScreenUtil::w(kActionGap));
    const int icon = ScreenUtil::w(kActionIcon);
    const int box = ScreenUtil::w(kActionBox);
    actionRow->addWidget(hiddenWhen(
        W::textButton(QStringLiteral("multiApply_%1").arg(row), S::tr("apply"), true, [vm, row] { vm->useThisPlayList(row); }),
        inUse));
    actionRow->addWidget(W::iconButton(QStringLiteral("multiInfo_%1").arg(row), Icons::info(icon, Qt::white), box,
                                       [vm, row] { vm->editPlayList(row); }));
    actionRow->addWidget(hiddenWhen(W::iconButton(QStringLiteral("multiDelete_%1").arg(row),
                                                  Icons::trash(icon, W::color(W::Palette::danger)), box,
                                                  [vm, row] { vm->askDeletePlayList(row); }),
                                    inUse));
    QWidget* operate = W::cell(actions, 0);
    operate->setFixedWidth(operateWidthPx);
    layout->addWidget(operate);
    return line;
}
