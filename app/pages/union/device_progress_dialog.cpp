/*
 * Builds the dialog's widgets and ties them to a run. Presses go into the run as retry or cancel,
 * and the widgets change only through the run's notifications: a result id rebuilds one row, the
 * cancelled id rebuilds the foot button. Percent changes take a cheaper path, where a listener
 * moves the existing bar without rebuilding its row.
 */
#include "pages/union/device_progress_dialog.h"

#include "common/mvvm/listen_widget.h"
#include "common/mvvm/navigator.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/tap_area.h"
#include "pages/union/device_progress_run.h"
#include "pages/union/union_widgets.h"
#include "utils/dialog_util.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {
using Run = std::shared_ptr<DeviceProgressRun>;
namespace C = Theme::Color;

constexpr double kTopGap = 10;
constexpr double kTitleGap = 20;  // under the title, and under the list
constexpr double kCloseInset = 15;
constexpr double kIcon = 20;
constexpr double kRowGap = 20;
constexpr double kRetryGap = 5;
constexpr Theme::TextStyle kBarText{14, true, C::accent};

int g_rowDraws = 0;

// Moves `bar` to its display's percent whenever the run notifies it, for as long as
// the bar lives.
void followProgress(const Run& run, const QString& name, AnimatedLiquidLinearProgressIndicator* bar) {
    // The guard turns null when the bar is destroyed, so a late notification finds nothing to
    // touch.
    QPointer<AnimatedLiquidLinearProgressIndicator> guard(bar);
    // The run stores this callback, so a shared pointer in it would be a cycle that keeps the run
    // alive for good.
    std::weak_ptr<DeviceProgressRun> weak = run;
    const ViewModelBase::ListenerId handle = run->addListener(DeviceProgressRun::progressId(name), [guard, weak, name] {
        const auto alive = weak.lock();
        // A row rebuilt during a progress gap may already show the new percent. The notification
        // that follows then finds both equal and is neither drawn nor counted.
        if (!guard || !alive || guard->percent() == alive->progress(name)) return;
        ++g_rowDraws;
        guard->setPercent(alive->progress(name));
    });
    // Each rebuild of a row destroys its old bar. Without this removal the run would gather one
    // dead listener per rebuild.
    QObject::connect(bar, &QObject::destroyed, [weak, handle] {
        if (const auto alive = weak.lock()) alive->removeListener(handle);
    });
}

QWidget* titleLine(const QString& titleKey) {
    QLabel* title = Theme::paragraph(StringExtension::tr(titleKey), Theme::Text::dialogTitle, "deviceProgressTitle");
    auto* close = Theme::iconButton("deviceProgressClose", "a11yClose", Icons::close(ScreenUtil::w(kIcon), C::danger), {}, kIcon);
    // The handler needs the button's own pointer, which exists only once iconButton has returned,
    // so it is set afterwards in place of the empty one passed above.
    QPointer<TapArea> guard(close);
    close->setOnTap([guard] {
        if (guard) Navigator::instance().closeDialog(guard);
    });
    return UnionWidgets::titleLine(title, close, Qt::AlignRight, ScreenUtil::w(kCloseInset));
}

// The row of one cell: its display's bar and, after a failure, the retry icon.
QWidget* row(const Run& run, const QString& name) {
    ++g_rowDraws;
    auto* row = new QWidget;
    row->setObjectName("deviceProgressRow");
    row->setProperty("deviceName", name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ScreenUtil::w(kRetryGap));
    layout->addStretch(1);
    auto* bar = new AnimatedLiquidLinearProgressIndicator(name, run->progress(name), DeviceProgressDialog::barWidth,
                                                          DeviceProgressDialog::barHeight);
    followProgress(run, name, bar);
    layout->addWidget(bar);
    TapArea* retry = Theme::iconButton("deviceProgressRetry", "a11yRetry", Icons::retry(ScreenUtil::w(kIcon), C::danger),
                                       [run, name] { run->retry(name); }, kIcon);
    // The hidden icon keeps its space. The stretches on both sides centre what is laid out, so the
    // bar would otherwise jump sideways whenever the retry icon came or went.
    QSizePolicy keep = retry->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    retry->setSizePolicy(keep);
    // The result is optional, and an empty optional does not equal false: a display without a
    // finished attempt shows no retry, just like one that succeeded.
    retry->setVisible(run->result(name) == false && !run->isCancelled());
    layout->addWidget(retry);
    layout->addStretch(1);
    return row;
}

// Stops the run; once pressed it says so and does nothing more.
QWidget* cancelButton(const Run& run) {
    // The state is read once per build; the listener on cancelledId in build() makes a new button
    // when it changes.
    const bool cancelled = run->isCancelled();
    QPushButton* button =
        Theme::dialogButton(StringExtension::tr(cancelled ? QStringLiteral("cancelled") : QStringLiteral("cancel")),
                            cancelled ? Theme::PillKind::inactive : Theme::PillKind::neutral, "deviceProgressCancel");
    button->setEnabled(!cancelled);
    button->setFixedWidth(ScreenUtil::w(DeviceProgressDialog::barWidth / 2));
    QObject::connect(button, &QPushButton::clicked, button, [run] { run->cancel(); });
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(button);
    layout->addStretch(1);
    return line;
}

QWidget* rows(const Run& run) {
    QList<QWidget*> rows;
    for (const UnionCell& cell : run->cells()) {
        const QString name = cell.device.wifiName;
        // The name is captured by copy because rebuilds happen long after this loop. A display in
        // two cells gets two rows listening to the same id, so both change together.
        rows << new ListenWidget(run, DeviceProgressRun::resultId(name), [run, name] { return row(run, name); });
    }
    return UnionWidgets::scrollingList(rows, ScreenUtil::w(kRowGap), "deviceProgressRows", "deviceProgressList");
}
}  // namespace

AnimatedLiquidLinearProgressIndicator::AnimatedLiquidLinearProgressIndicator(const QString& label, int percent,
                                                                             double width, double height,
                                                                             QWidget* parent)
    : LiquidLinearProgress({C::accent, C::progressTrack, kBarText.color, C::text, Theme::font(kBarText),
                            ScreenUtil::w(Theme::Size::cardRadius), ScreenUtil::w(30)},
                           parent),
      _percent(-1) {
    setObjectName("deviceProgressBar");
    setFixedSize(ScreenUtil::w(width), ScreenUtil::w(height));
    setLabel(label);
    // With _percent still at -1, outside the clamped range, this first call passes the equality
    // check even for 0 and sets the text and the fill.
    setPercent(percent);
}

// The value is clamped before it is compared, so 130 after 100 changes nothing. A percent of 30
// gives the text "30%" and a fill of 0.3.
void AnimatedLiquidLinearProgressIndicator::setPercent(int percent) {
    const int value = std::clamp(percent, 0, 100);
    if (value == _percent) return;
    _percent = value;
    setValueText(QString::number(_percent) + QStringLiteral("%"));
    setValue(_percent / 100.0);
}

namespace DeviceProgressDialog {

int rowDraws() { return g_rowDraws; }

// Zero rows count as one: 120 + 55 = 175. Three rows give 360 + 55 = 415; five would need 600, are
// held to 480 and give 535, and the list scrolls inside that height.
double heightFor(int rows) { return std::min(std::max(rows, 1) * rowHeight, maxHeight) + cancelRowHeight; }

QWidget* build(const Run& run) {
    auto* content = new QWidget;
    content->setObjectName("deviceProgressDialog");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(ScreenUtil::w(kTopGap));
    column->addWidget(titleLine(run->titleKey()));
    column->addSpacing(ScreenUtil::w(kTitleGap));
    // The stretch factor gives the list all spare height, which keeps the cancel button at the
    // foot.
    column->addWidget(rows(run), 1);
    column->addSpacing(ScreenUtil::w(kTitleGap));
    column->addWidget(new ListenWidget(run, QStringList{DeviceProgressRun::cancelledId()}, [run] { return cancelButton(run); }));
    column->addSpacing(ScreenUtil::w(kTitleGap));
    return content;
}

QWidget* show(const Run& run) {
    // A tap outside does nothing: the rows are read at leisure and closed by the icon.
    return DialogUtil::showCustomDialog(build(run), heightFor(int(run->cells().size())), *run, width, false, {},
                                        "deviceProgressBox");
}

}  // namespace DeviceProgressDialog
