#include "utils/toast_util.h"

#include "common/mvvm/navigator.h"
#include "common/utils/delay_scheduler.h"
#include "config/global_config.h"
#include "utils/screen_util.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

namespace {
ToastUtil::Observer g_observer;
}

void ToastUtil::setObserver(Observer observer) { g_observer = std::move(observer); }

void ToastUtil::showPcToast(QWidget* context, const QString& message, bool showSuccess, double width) {
    if (g_observer) g_observer(message, showSuccess);
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();

    QPointer<QWidget> host = Navigator::instance().host();
    if (!host) host = GlobalConfig::rootContext;
    if (!host && context) host = context->window();
    if (!host) return;

    DelayScheduler::after(showDelayMs, host, [host, message, showSuccess, width] {
        if (!host) return;
        auto* toast = new QLabel(message, host);
        toast->setWordWrap(true);
        toast->setAlignment(Qt::AlignCenter);
        toast->setAttribute(Qt::WA_TransparentForMouseEvents);
        const QString bg = showSuccess ? "#2e8b57" : "#c0392b";
        toast->setStyleSheet(QStringLiteral("QLabel{background:%1;color:#f4f4ef;border-radius:8px;padding:8px 14px;"
                                            "font-size:%2px;}")
                                 .arg(bg)
                                 .arg(ScreenUtil::sp(13)));
        const int w = int(width);
        toast->setFixedWidth(w);
        toast->adjustSize();
        const int x = int(host->width() * 0.65 - w / 2.0);
        toast->move(qBound(0, x, qMax(0, host->width() - w)), host->height() - toast->height() - 24);
        toast->show();
        toast->raise();
        DelayScheduler::after(visibleMs, toast, [toast] { toast->deleteLater(); });
    });
}
