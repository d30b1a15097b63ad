/*
 * Turns SIGINT into a callback run by the Qt event loop. The signal handler writes a byte to one
 * end of a socket pair, and a notifier on the other end runs the callback outside signal context.
 * A handler takes no pointer of ours, so it finds the write end in a file-level variable, which
 * serves one Watch at a time.
 */
#include "interrupt_watch.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace InterruptWatch {

namespace {
int g_writeEnd = -1;

void onSignal(int) {
    if (g_writeEnd < 0) return;
    const char byte = 1;
    // Nothing else is safe here; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
}

class Watch {
public:
    explicit Watch(std::function<void()> onInterrupt) {
        // On failure both ends stay -1 and SIGINT keeps its former action.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, _ends) != 0) return;
        g_writeEnd = _ends[0];
        _notifier = std::make_unique<QSocketNotifier>(_ends[1], QSocketNotifier::Read);
        QObject::connect(_notifier.get(), &QSocketNotifier::activated, [this, onInterrupt] {
            char buffer[16];
            // The end is non-blocking, so reading stops once it is drained; several Ctrl-C waiting
            // here become one call.
            while (::read(_ends[1], buffer, sizeof buffer) > 0) {
            }
            if (onInterrupt) onInterrupt();
        });
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        _installed = ::sigaction(SIGINT, &action, &_previous) == 0;
    }
    ~Watch() {
        // The old action returns first, so that no signal writes to an end being closed.
        if (_installed) ::sigaction(SIGINT, &_previous, nullptr);
        g_writeEnd = -1;
        _notifier.reset();
        for (const int end : _ends) {
            if (end >= 0) ::close(end);
        }
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

private:
    int _ends[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> _notifier;
    struct sigaction _previous {};
    bool _installed = false;
};
}  // namespace

std::shared_ptr<void> install(std::function<void()> onInterrupt) {
    return std::make_shared<Watch>(std::move(onInterrupt));
}

}  // namespace InterruptWatch
