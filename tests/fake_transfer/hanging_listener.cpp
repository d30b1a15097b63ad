/*
 * Binds a loopback listener to a port the system picks and connects to it once without ever
 * accepting, which takes up its queue. Both sockets stay open until the destructor.
 */
#include "hanging_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

HangingListener::HangingListener() {
    _listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (_listener < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t size = sizeof addr;
    // Backlog 0 holds one connection that is never accepted; later SYNs are dropped.
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(_listener, 0) != 0 ||
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
        return;
    _filler = ::socket(AF_INET, SOCK_STREAM, 0);
    if (_filler < 0 || ::connect(_filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
    // Set last: after any earlier failure the port stays 0 and ok() is false.
    _port = ntohs(addr.sin_port);
}

HangingListener::~HangingListener() {
    if (_filler >= 0) ::close(_filler);
    if (_listener >= 0) ::close(_listener);
}
