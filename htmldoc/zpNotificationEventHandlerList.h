#pragma once
// A multicast list of change handlers, matched by routine and object.
#include "htmldoc/zpGlobals.h"

#include <vector>

class TzpNotificationEventHandlerList {
public:
    // Appends the handler (also when it is registered already) and returns its index.
    int Add(const TNotifyEvent &handler);
    // Index of the first entry with the same routine and object; -1 when there is none.
    int IndexOf(const TNotifyEvent &handler) const;
    // Removes one equal entry (the last one): the last entry takes its place.
    void Remove(const TNotifyEvent &handler);
    // Calls the handlers registered when the call starts, from index 0 up. A handler may remove
    // itself or others while it runs: a removed handler not yet reached is not called, and every
    // other handler is called exactly once. Handlers added meanwhile wait for the next call.
    void Notify(void *sender);
    int Count() const;

private:
    void compact();

    std::vector<TNotifyEvent> m_handlers; // empty entries are removed handlers awaiting compact()
    int m_notifying = 0;
    bool m_hasHoles = false;
};
