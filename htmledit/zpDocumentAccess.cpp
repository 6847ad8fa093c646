#include "htmledit/zpDocumentAccess.h"

TzpDocumentAccess::TzpDocumentAccess() = default;

void TzpDocumentAccess::Lock()
{
    if (IsOwnerThread())
        return;
    if (LockCount == 0) {
        if (!Mutex.WaitFor(0)) {
            YieldRequest.SetEvent();
            const bool taken = Mutex.WaitFor(WaitTimeoutMs);
            YieldRequest.ResetEvent();
            // Going on without the mutex would let two threads change the document.
            if (!taken)
                throw EzpDocumentLockTimeout(
                    QStringLiteral("The document is busy: it could not be locked within %1 ms.")
                        .arg(WaitTimeoutMs));
        }
        if (OnAcquire) {
            try {
                OnAcquire(this);
            } catch (...) {
                Mutex.Release(); // the lock was not taken after all
                throw;
            }
        }
    }
    ++LockCount;
}

void TzpDocumentAccess::Unlock()
{
    if (IsOwnerThread())
        return;
    if (LockCount <= 0)
        return; // an Unlock without its Lock must not release a mutex held by the worker
    if (--LockCount == 0)
        Mutex.Release();
}
