// Pictures of the subscription tree over a fixture store (counts, a search hit, a feed read the
// first time, a feed with errors, the personal branches) and of the month calendars with marks
// and a date range.
#include "core/MarloFilter.h"
#include "core/qxFriends.h"
#include "core/qxSmartFeeds.h"
#include "core/store/ReadInRSSFromDB.h"
#include "mainwindow/Skins.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formCalendar.h"
#include "mainwindow/ui/IconTheme.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/Screens.h"

#include <QHBoxLayout>
#include <QImage>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Builds two scenes from real widgets and saves a picture of each. The first reads a fixture store
// into the subscription tree, then changes counts, flags and branches by hand so that many kinds
// of row appear together. The second sets two calendars side by side over one filter and one set
// of marks, colours them from an installed skin and shows a range that crosses from one month into
// the next. In both, the data is put in place before the calls that expand or show it.
class TreeScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qbtest::PrepareScreens(); }
};

TEST_F(TreeScreens, SubscriptionTreeWithAStore)
{
    QTemporaryDir dir;
    const QString path = mwtest::MakeFixtureStore(dir.filePath(QStringLiteral("fixture.db")));
    // Declared before the frame that keeps a pointer to it, so it is destroyed after the frame.
    TqxSQLite store(path);
    TfrmBlogTree frame;
    frame.SetStore(&store);
    // The whole read happens between BeginUpdate and EndUpdate, so the tree is brought up to date
    // once instead of for each row.
    frame.BeginUpdate();
    TReadInRSSFromDB reader;
    reader.tree = &frame;
    reader.rootNode = frame.SubscriptionsNode();
    reader.store = &store;
    reader.ReadAll();
    frame.EndUpdate();
    // Looks a node up by its path of titles below the subscriptions, with slashes between the
    // levels.
    const auto node = [&frame](const char *p) { return mwtest::Find(frame, nkSubscriptions, QString::fromLatin1(p)); };
    frame.AddToCount(node("News/Tech/Gadgets"), 12);
    frame.AddToCount(node("News/Daily"), 3);
    // The cast is unchecked: it holds only because the node at this path is a feed.
    static_cast<TqxBlogSource *>(node("Sport/Loose")->data.source)->parseerror = -1;
    // The filter is set and then cleared; one without the other would leave either hidden feeds or
    // no hit to show.
    frame.TBlogTree::FilterFeeds(QStringLiteral("gadg"));
    frame.TBlogTree::FilterFeeds(QString()); // every feed shows again, the hit keeps its tint
    auto feed = std::make_unique<TqxBlogSource>();
    feed->title = QStringLiteral("Fresh");
    // The new node takes over the source, so feed is empty from here on.
    TBlogTreeNode *fresh = frame.InsertNode(node("Sport"), 0, nkFeed, std::move(feed));
    // Marks the feed as not ready, for the row of a feed that is being read the first time.
    fresh->data.ready = false;

    auto list = std::make_unique<TqxSmartFeedSource>();
    list->title = QStringLiteral("Climate");
    list->smartfeed->name = QStringLiteral("Climate");
    // The list is handed over, and the node that AddReadList returns gets the count of 4.
    frame.AddToCount(frame.AddReadList(std::move(list)), 4);
    TqxFriend ann;
    ann.email = QStringLiteral("ann@chat.example");
    ann.nickname = QStringLiteral("Ann");
    ann.subscription = 1;
    ann.groups.Add(QStringLiteral("Colleagues"));
    frame.AddFriend(ann);
    frame.AddFavoriteToFolder(frame.TopNode(nkFavorites), QStringLiteral("Qt documentation"), QStringLiteral("https://doc.qt.io/"));

    // Expanding comes after the inserts, so the rows added by hand are there to be shown. A parent
    // has to be open as well for its child's rows to be seen.
    for (const char *p : {"News", "News/Tech", "Sport"})
        frame.SetExpanded(node(p), true);
    frame.SetExpanded(frame.SubscriptionsNode(), true);
    frame.SetExpanded(frame.TopNode(nkReadlist), true);
    frame.SetExpanded(frame.TopNode(nkFriends), true);
    frame.SetExpanded(frame.TopNode(nkFavorites), true);
    // A friend can have more than one node, one for each place it is listed, so the parent of
    // every node found is opened.
    for (TBlogTreeNode *n : frame.FindFriendNodes(ann.email))
        frame.SetExpanded(n->parent, true);
    frame.SetActiveNode(node("News/Daily"));
    const QString file = qbtest::SaveScreen(&frame, QStringLiteral("frmBlogTree"), QSize(260, 520));
    ASSERT_FALSE(file.isEmpty());
    const QImage image(file);
    // The picture must come out at exactly the size asked for, one image pixel per unit.
    EXPECT_EQ(image.size(), QSize(260, 520));
}

TEST_F(TreeScreens, TwoMonthCalendarsWithMarksAndARange)
{
    QWidget panel;
    panel.setObjectName(QStringLiteral("pnlCalendar"));
    auto *row = new QHBoxLayout(&panel);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(10);
    TMarloFilter filter;
    TStringList unread, grabbed, published;
    const auto day = [](int y, int m, int d) { return QDate(y, m, d); };
    const auto mark = [](TStringList &list, const QString &key, int count) {
        // The count itself is stored in the pointer's bits; there is no object behind it, so it
        // must never be dereferenced or freed.
        list.AddObject(key, reinterpret_cast<void *>(intptr_t(count)));
    };
    mark(unread, TqxCalendarMarlo::UnreadKey(day(2026, 11, 3)), 3);
    mark(unread, TqxCalendarMarlo::UnreadKey(day(2026, 11, 24)), 8);
    mark(unread, TqxCalendarMarlo::UnreadKey(day(2026, 12, 2)), 1);
    // Grabbed and published marks are keyed by the plain ISO date, here 2026-11-03, while unread
    // ones go through UnreadKey.
    mark(grabbed, day(2026, 11, 3).toString(Qt::ISODate), 1);
    mark(published, day(2026, 12, 9).toString(Qt::ISODate), 2);
    std::vector<TfrmCalendar *> calendars;
    for (int i = 0; i < 2; ++i) {
        auto *c = new TfrmCalendar(&panel);
        c->setFixedSize(150, 145);
        c->filter = &filter;
        // Both calendars point at the same three lists, so a mark made once can show in either.
        c->calendar->unread = &unread;
        c->calendar->grabbed = &grabbed;
        c->calendar->published = &published;
        c->calendar->today = day(2026, 12, 17);
        // 11 + i gives November for the left calendar and December for the right.
        c->calendar->SetCalendarDate(day(2026, 11 + i, 10));
        // Only the outer arrows are kept: back on the left calendar, forward on the right, so the
        // pair reads as one.
        c->SetPrevButtonVisible(i == 0);
        c->SetNextButtonVisible(i == 1);
        row->addWidget(c);
        calendars.push_back(c);
    }
    // In the colours of the installed skin, as the main window gives them.
    const plat::SkinFiles skins = plat::ReadSkins(QStringLiteral(QB_DIST_DIR "/desktop client/skins/black/"));
    // Must come before first() below, which may not be called on an empty list.
    ASSERT_FALSE(skins.mainSkins.isEmpty());
    const plat::SkinColours skin = plat::LoadSkinColours(skins.mainSkins.first());
    ASSERT_TRUE(skin.loaded);
    QPalette face = panel.palette();
    face.setColor(QPalette::Window, plat::RgbColour(skin.Colour(10)));
    panel.setPalette(face);
    // Without this a child widget's palette colour is not painted behind its contents; it makes
    // the panel fill itself with the window colour.
    panel.setAutoFillBackground(true);
    for (TfrmCalendar *c : calendars) {
        c->SetBackgroundColor(plat::RgbColour(skin.Colour(2)));
        c->SetCellFontColor(plat::RgbColour(skin.Colour(3)));
        c->SetRangeColor(plat::RgbColour(skin.Colour(4)));
        c->SetRangeFontColor(plat::RgbColour(skin.Colour(5)));
        c->SetTitleColor(plat::RgbColour(skin.Colour(8)));
        c->SetTitleFontColor(plat::RgbColour(skin.Colour(9)));
    }
    // The range a user dragged from the 20th of November to the 3rd of December.
    calendars[0]->SetRangeFirst(day(2026, 11, 20));
    calendars[0]->SetRangeLast(day(2026, 12, 3));
    for (TfrmCalendar *c : calendars)
        c->ShowRange();
    // The 3 and the 1 are the counts marked for 3 November above, and a carriage return parts the
    // two lines.
    EXPECT_EQ(calendars[0]->HintFor(1, 2), QStringLiteral("Unread items: 3\rGrabbed items: 1")); // Tue 3 Nov
    // Two calendars of 150, the gap of 10 and margins of 6 on either side need 322 by 157, so this
    // leaves a little room.
    const QString file = qbtest::SaveScreen(&panel, QStringLiteral("frmCalendar"), QSize(332, 160));
    ASSERT_FALSE(file.isEmpty());
}

} // namespace
