// The multicast handler list, including handlers that change the list while it notifies.
#include "htmldoc/zpNotificationEventHandlerList.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

struct Listener {
    std::vector<QString> *log;
    QString name;
    TzpNotificationEventHandlerList *list = nullptr;
    Listener *alsoRemove = nullptr;
    bool removeSelf = false;
    void *lastSender = nullptr;

    void Changed(void *sender)
    {
        lastSender = sender;
        log->push_back(name);
        if (removeSelf)
            list->Remove(Handler());
        if (alsoRemove)
            list->Remove(alsoRemove->Handler());
    }
    void Other(void *) { log->push_back(name + QLatin1String("-other")); }
    TNotifyEvent Handler() { return TNotifyEvent::Of<&Listener::Changed>(this); }
};

} // namespace

TEST(NotificationList, MatchesRoutineAndObject)
{
    std::vector<QString> log;
    TzpNotificationEventHandlerList list;
    Listener a{&log, "A"}, b{&log, "B"};
    EXPECT_EQ(list.Add(a.Handler()), 0);
    EXPECT_EQ(list.Add(b.Handler()), 1);
    EXPECT_EQ(list.IndexOf(TNotifyEvent::Of<&Listener::Other>(&a)), -1);
    EXPECT_EQ(list.IndexOf(b.Handler()), 1);

    list.Remove(a.Handler());
    int sender = 0;
    list.Notify(&sender);
    EXPECT_EQ(log, (std::vector<QString>{"B"}));
    EXPECT_EQ(b.lastSender, &sender);

    list.Remove(a.Handler()); // not there: nothing happens
    EXPECT_EQ(list.Count(), 1);
}

TEST(NotificationList, RemoveMovesTheLastEntryIntoTheGap)
{
    std::vector<QString> log;
    TzpNotificationEventHandlerList list;
    Listener a{&log, "A"}, b{&log, "B"}, c{&log, "C"};
    list.Add(a.Handler());
    list.Add(b.Handler());
    list.Add(c.Handler());
    list.Remove(a.Handler());
    list.Notify(nullptr);
    EXPECT_EQ(log, (std::vector<QString>{"C", "B"}));
}

TEST(NotificationList, DuplicatesAreCalledTwice)
{
    std::vector<QString> log;
    TzpNotificationEventHandlerList list;
    Listener a{&log, "A"};
    list.Add(a.Handler());
    list.Add(a.Handler());
    list.Notify(nullptr);
    EXPECT_EQ(log.size(), 2u);
}

TEST(NotificationList, HandlersThatRemoveDuringNotify)
{
    // A handler removing itself must neither skip the next handler nor run past the list.
    std::vector<QString> log;
    TzpNotificationEventHandlerList list;
    Listener a{&log, "A", &list}, b{&log, "B", &list}, c{&log, "C", &list};
    a.removeSelf = true;
    list.Add(a.Handler());
    list.Add(b.Handler());
    list.Add(c.Handler());
    list.Notify(nullptr);
    EXPECT_EQ(log, (std::vector<QString>{"A", "B", "C"}));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.IndexOf(a.Handler()), -1);

    // The gap left by A was filled by the last entry: the order is now C, B. A handler that
    // removes a later one: the removed one is not called.
    log.clear();
    c.alsoRemove = &b;
    list.Notify(nullptr);
    EXPECT_EQ(log, (std::vector<QString>{"C"}));
    EXPECT_EQ(list.Count(), 1);

    // Every handler removes itself: each runs once and the list ends empty.
    log.clear();
    c.alsoRemove = nullptr;
    a.removeSelf = b.removeSelf = c.removeSelf = true;
    list.Add(a.Handler());
    list.Add(b.Handler());
    list.Notify(nullptr);
    EXPECT_EQ(log, (std::vector<QString>{"C", "A", "B"}));
    EXPECT_EQ(list.Count(), 0);
}

TEST(NotificationList, HandlersAddedDuringNotifyWaitForTheNextCall)
{
    std::vector<QString> log;
    TzpNotificationEventHandlerList list;
    Listener late{&log, "late"};
    struct Adder {
        TzpNotificationEventHandlerList *list;
        Listener *late;
        void Changed(void *) { list->Add(late->Handler()); }
    } adder{&list, &late};
    list.Add(TNotifyEvent::Of<&Adder::Changed>(&adder));
    list.Notify(nullptr);
    EXPECT_TRUE(log.empty());
    list.Remove(TNotifyEvent::Of<&Adder::Changed>(&adder));
    list.Notify(nullptr);
    EXPECT_EQ(log, (std::vector<QString>{"late"}));
}
