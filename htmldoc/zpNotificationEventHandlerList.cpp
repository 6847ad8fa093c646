#include "htmldoc/zpNotificationEventHandlerList.h"

int TzpNotificationEventHandlerList::Add(const TNotifyEvent &handler)
{
    m_handlers.push_back(handler);
    return int(m_handlers.size()) - 1;
}

int TzpNotificationEventHandlerList::IndexOf(const TNotifyEvent &handler) const
{
    if (!handler)
        return -1;
    for (size_t i = 0; i < m_handlers.size(); ++i)
        if (m_handlers[i] == handler)
            return int(i);
    return -1;
}

void TzpNotificationEventHandlerList::Remove(const TNotifyEvent &handler)
{
    // Equal entries cannot be told apart, so any of them may go: the search runs from the end,
    // where the handlers of objects made last (and freed first) stand, so that freeing many
    // objects in turn does not scan the whole list each time.
    int i = -1;
    if (handler)
        for (size_t k = m_handlers.size(); k-- > 0;)
            if (m_handlers[k] == handler) {
                i = int(k);
                break;
            }
    if (i < 0)
        return;
    if (m_notifying > 0) {
        // Moving entries now would make the running notification skip or repeat handlers.
        m_handlers[i] = TNotifyEvent();
        m_hasHoles = true;
        return;
    }
    m_handlers[i] = m_handlers.back();
    m_handlers.pop_back();
}

void TzpNotificationEventHandlerList::compact()
{
    for (size_t i = 0; i < m_handlers.size();) {
        if (m_handlers[i]) {
            ++i;
            continue;
        }
        m_handlers[i] = m_handlers.back();
        m_handlers.pop_back();
    }
    m_hasHoles = false;
}

void TzpNotificationEventHandlerList::Notify(void *sender)
{
    const size_t count = m_handlers.size();
    ++m_notifying;
    try {
        for (size_t i = 0; i < count && i < m_handlers.size(); ++i) {
            const TNotifyEvent handler = m_handlers[i];
            if (handler)
                handler(sender);
        }
    } catch (...) {
        if (--m_notifying == 0 && m_hasHoles)
            compact();
        throw;
    }
    if (--m_notifying == 0 && m_hasHoles)
        compact();
}

int TzpNotificationEventHandlerList::Count() const
{
    int n = 0;
    for (const auto &h : m_handlers)
        if (h)
            ++n;
    return n;
}
