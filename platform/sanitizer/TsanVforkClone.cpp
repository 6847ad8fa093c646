// Built into every program of the thread-sanitizer build only (CMakeLists.txt adds it there).
//
// QProcess (Qt 6.4, through its forkfd) starts a child with clone(CLONE_VM | CLONE_VFORK): the
// child runs in the parent's memory, on the parent thread's own sanitizer state, until it execs.
// The sanitizer's clone interceptor treats every clone as a fork and runs its after-fork step in
// the child too, which, on that shared state, undoes the parent's before-fork step a second time:
// from then on the parent thread's interceptors stay off, so its mutex and condition-variable
// calls are no longer seen and every hand-over from it to another thread is reported as a race.
// (The sanitizer's own vfork() interceptor avoids this by making a plain fork of it.)
//
// This definition comes before the sanitizer's in the lookup order, so Qt's call lands here: a
// vfork-style clone of a new process loses CLONE_VM, becoming the fork the sanitizer expects
// (the parent still waits until the child has exec'ed), and goes on to the sanitizer's clone.
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...)
{
    // The optional arguments are always read, as the C library's own clone does.
    va_list rest;
    va_start(rest, arg);
    pid_t *parentTid = va_arg(rest, pid_t *);
    void *tls = va_arg(rest, void *);
    pid_t *childTid = va_arg(rest, pid_t *);
    va_end(rest);
    using Clone = int (*)(int (*)(void *), void *, int, void *, ...);
    static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK) && !(flags & CLONE_THREAD))
        flags &= ~CLONE_VM;
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
