/* Test-only LD_PRELOAD shim: pseudo-terminals have no modem lines, so the kernel
 * refuses the modem-line ioctls that serial libraries make while opening a port.
 * On a pty slave this answers them as a port with DTR, RTS, CTS and DSR up would. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

static int is_pty_slave(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return 0;
    /* Unix98 pty slaves use majors 136 to 143. */
    return major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

int ioctl(int fd, unsigned long request, ...) {
    static int (*real_ioctl)(int, unsigned long, ...);
    if (!real_ioctl) real_ioctl = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    const int result = real_ioctl(fd, request, arg);
    const int error = errno;
    if (result == 0 || (error != ENOTTY && error != EINVAL) || !is_pty_slave(fd)) {
        errno = error;
        return result;
    }
    switch (request) {
    case TIOCMGET:
        *(int*)arg = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR;
        return 0;
    case TIOCMSET:
    case TIOCMBIS:
    case TIOCMBIC:
        return 0;
    default:
        errno = error;
        return result;
    }
}
