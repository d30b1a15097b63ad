#pragma once
#include <QtGlobal>

// A loopback port whose connection queue is full: a connect to it is neither
// accepted nor refused, it just waits (for connect time-outs).
class HangingListener {
public:
    HangingListener();
    ~HangingListener();
    HangingListener(const HangingListener&) = delete;
    HangingListener& operator=(const HangingListener&) = delete;

    bool ok() const { return _port != 0; }
    quint16 port() const { return _port; }

private:
    int _listener = -1;
    int _filler = -1;
    quint16 _port = 0;
};
