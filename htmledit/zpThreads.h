#pragma once
// Kernel objects of the editor: a mutex and events that one thread can wait on together with
// others (a wait on two or three objects returns the one that fired). Built on one process-wide
// std::mutex and condition variable: the objects are few and waits are rare, and a common
// condition variable is what makes "wait for either" possible.
//
// A handle is the object's address; a wait that fails returns none (nullptr).
#include <QString>
#include <memory>

struct TzpKernelState;

class TzpKernelObject {
public:
    virtual ~TzpKernelObject();
    TzpKernelObject(const TzpKernelObject &) = delete;
    TzpKernelObject &operator=(const TzpKernelObject &) = delete;

    // Waits at most the given milliseconds (0 only looks; negative waits without limit). True
    // only when the object was signalled and, for a mutex, is now held by the caller.
    bool WaitFor(int milliseconds);
    TzpKernelObject *Handle() { return this; }

protected:
    explicit TzpKernelObject(std::shared_ptr<TzpKernelState> state);

    friend TzpKernelObject *WaitForAny(TzpKernelObject *const *objects, int count, int ms);
    std::shared_ptr<TzpKernelState> m_state;
};

// A mutex that its owning thread may take again (each take needs one Release).
class TzpMutex : public TzpKernelObject {
public:
    // An empty name makes an unnamed mutex; a name already in use opens that mutex. The mutex
    // is not owned after creation. The attributes of the platform are not needed here.
    explicit TzpMutex(const QString &name = QString());
    // Releases one take; releasing a mutex the caller does not hold does nothing.
    void Release();
};

class TzpEvent : public TzpKernelObject {
public:
    // Not signalled at creation. An empty name makes an unnamed event; a name already in use
    // opens that event.
    TzpEvent(bool manualReset, const QString &name = QString());
    bool SetEvent();
    void ResetEvent();
    bool IsManualReset() const { return m_manualReset; }

private:
    bool m_manualReset;
};

// Waits without time limit until one of the objects is signalled and returns it (the earliest
// in argument order when several are); none when an argument is none.
TzpKernelObject *WaitForEither(TzpKernelObject *first, TzpKernelObject *second);
TzpKernelObject *WaitForAnyOfThree(TzpKernelObject *first, TzpKernelObject *second,
                                   TzpKernelObject *third);
// The same with a time limit in milliseconds (negative: none); none on time-out.
TzpKernelObject *WaitForAny(TzpKernelObject *const *objects, int count, int ms);
