/*
 * Answers the subscription tree's questions from plain numbers and flags, so the rules can be used
 * without any widget. The integer node kind is what ties the functions together: a drag is judged
 * by DragOverRule and then turned into an action by DropActionFor, while menu, caption, style and
 * hint each branch on the same numbers in their own way. A new kind therefore has to be considered
 * in each function, since an unlisted one silently gets the default. No state is kept between
 * calls; only BlogTreeHint looks into the node's source object.
 */
#include "mainwindow/BlogTreeRules.h"

#include "core/qxFriends.h"
#include "htmldoc/zpClipboard.h"
#include "core/tree/BlogTree.h"
#include "mainwindow/MenusFromData.h"

#include <QLocale>

#include <QRegularExpression>
#include <initializer_list>

namespace {

// Linear search, enough for these short lists; an empty list gives false.
bool oneOf(int kind, std::initializer_list<int> kinds)
{
    for (int k : kinds)
        if (k == kind)
            return true;
    return false;
}

} // namespace

// Starts from a refusal and grants what the origin allows. The dragged kind counts only for drags
// from this tree, and hasUrl only for outside data, so callers may pass anything there otherwise.
TDragOverRule DragOverRule(TDragOrigin origin, int draggedKind, int targetKind, bool entering, bool hasUrl)
{
    TDragOverRule rule;
    // These kinds cannot be dragged at all. Returning before the next test also keeps the tree
    // from folding: kind 12 entering gives false for both flags.
    if (origin == TDragOrigin::ThisTree && oneOf(draggedKind, {0, 7, 8, 9, 10, 12, 21, 24}))
        return rule;
    // Kinds 1 and 2 are dropped on 0 or 1 nodes, which must stay in reach, so the tree is not
    // folded for them. The other kinds have their targets elsewhere.
    if (origin == TDragOrigin::ThisTree && entering && draggedKind != 1 && draggedKind != 2)
        rule.collapseSubscriptions = true;
    switch (origin) {
    case TDragOrigin::PageTabs:
        rule.collapseSubscriptions = entering;
        rule.accept = oneOf(targetKind, {0, 1, 12, 20, 24, 25, 26});
        return rule;
    case TDragOrigin::ArticleList:
        rule.collapseSubscriptions = entering;
        rule.accept = oneOf(targetKind, {17, 24, 25, 26});
        return rule;
    case TDragOrigin::OtherTreeView:
        return rule;
    case TDragOrigin::ThisTree:
        switch (draggedKind) {
        case 1:
            rule.accept = oneOf(targetKind, {0, 1});
            break;
        case 2:
            rule.accept = targetKind == 1;
            break;
        case 11:
            rule.accept = oneOf(targetKind, {10, 17, 24, 25, 26});
            break;
        case 16:
        case 17:
            rule.accept = targetKind == 17;
            break;
        case 19:
        case 20:
            rule.accept = targetKind == 20;
            break;
        case 26:
            rule.accept = targetKind == 25;
            break;
        // A kind without a case is refused but keeps the folding set above: 22 on entering gives
        // collapse true and accept false.
        default:
            break;
        }
        return rule;
    case TDragOrigin::Outside:
        // The two tests add up. Targets 12 and 20 need an address, while those in the next list
        // take any data: without an address a drop on 20 is refused and one on 17 is accepted.
        if (hasUrl && oneOf(targetKind, {12, 20}))
            rule.accept = true;
        if (oneOf(targetKind, {1, 9, 10, 17, 24, 25, 26}))
            rule.accept = true;
        rule.collapseSubscriptions = entering;
        return rule;
    }
    return rule;
}

// Sees the target alone, so 1 gives Category whatever the origin of the drag. Refused targets such
// as 2 get Move as well, so the answer means something only after DragOverRule has accepted.
TDropAction DropActionFor(int targetKind)
{
    switch (targetKind) {
    case 12:
    case 20:
        return TDropAction::Favorites;
    case 24:
    case 25:
    case 26:
        return TDropAction::Friends;
    case 17:
        return TDropAction::Blog;
    case 1:
        return TDropAction::Category;
    case 9:
    case 10:
        return TDropAction::Grabs;
    default:
        return TDropAction::Move;
    }
}

QString LinkOfAddress(const QString &address)
{
    // The address comes from outside (a drop, another program's clipboard): escaped, so it stays
    // one attribute and one text.
    const QString escaped = address.toHtmlEscaped();
    // Escaping covers the double quote too, which matters because the attribute is delimited by
    // double quotes. The same escaped string serves both places, so the reader sees the address as
    // it was given.
    return QStringLiteral("<a href=\"") + escaped + QStringLiteral("\">") + escaped + QStringLiteral("</a>");
}

QString TextFromHtmlFormat(const QString &data)
{
    // The clipboard format counts its offsets in UTF-8 bytes, not in QString's UTF-16 units, so
    // the fragment is cut from the encoded bytes and decoded afterwards.
    const QString fragment = QString::fromUtf8(ExtractHtmlFragment(data.toUtf8()));
    if (fragment.isEmpty())
        return {};
    // The header is the lines of "Name:value" before the HTML.
    QString source;
    // The pair must come first in the pattern. Otherwise a CR LF would count as two breaks, and
    // the empty line between them, having no colon, would end the scan after the first header
    // line.
    for (const QString &line : data.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        // Ends the scan where the header ends, so that a "SourceURL:" in the page's own text is
        // not taken for the header's. The test for "<" is needed because markup often contains
        // colons.
        if (line.startsWith(u'<') || !line.contains(u':'))
            break;
        // The prefix is 10 characters long; cutting by length rather than at a colon keeps the
        // colon of "https:" in the address. If the name occurs twice in the header, the last one
        // wins.
        if (line.startsWith(QLatin1String("SourceURL:"), Qt::CaseInsensitive))
            source = line.mid(10).trimmed();
    }
    return source.isEmpty() ? fragment : MenusFromData::FoundAtText(source, fragment);
}

// ---------------------------------------------------------------- popup menu

QString BlogMenuItemName(TBlogMenuItem item)
{
    // Indexed by the enum value, so the order must follow TBlogMenuItem exactly: miRename is 3 and
    // gives "Editcategory1". An item added to the enum without a name here leaves a null entry at
    // the end, and miCount itself is not a valid argument.
    static const char *const names[miCount] = {
        "Download2", "Newsource1", "Newcategory1", "Editcategory1", "Delete2", "Newspaper1", "Markallread1",
        "Updatefeed1", "ExpandAll1", "CollapseAll1", "Showonlycategories1", "Showfeedswitherrors1",
        "Addtoblogroll1", "Addalltoplaylist1", "Addemailsource1", "Writeblog2", "Editblogitem1", "Openitem1",
        "Addfavorite1", "managefavorites2", "PublishViewbydate", "HistoryViewbydate", "Syncronize2",
        "Properties1", "Login1", "Logout1", "Addfriend1", "AddGroup1", "Sendmessage1", "Status1", "Authorize1",
        "RefuseAuthorization1", "CancelAuthorization1", "Rerequestauthorisation1", "Viewallitemsforthisfeed1",
        "Addsmartfeed1", "ViewLumenpage1"};
    return QString::fromLatin1(names[item]);
}

// Works in layers, where a later write wins: everything on, then a base menu, then the changes for
// the node's kind. The order of the calls is therefore part of the rules. Visible and enabled are
// independent, so an item can be shown greyed.
TBlogMenuState BlogMenuState(const TBlogMenuInput &in)
{
    TBlogMenuState s;
    s.visible.fill(true);
    s.enabled.fill(true);
    // Hidden at design time.
    for (TBlogMenuItem item : {miNewspaper, miShowOnlyCategories, miShowFeedsWithErrors, miPublishViewByDate})
        s.visible[item] = false;
    // Touches the listed items only; the others keep what an earlier layer gave them.
    const auto show = [&s](std::initializer_list<TBlogMenuItem> items, bool on = true) {
        for (TBlogMenuItem i : items)
            s.visible[i] = on;
    };
    const auto enable = [&s](std::initializer_list<TBlogMenuItem> items, bool on = true) {
        for (TBlogMenuItem i : items)
            s.enabled[i] = on;
    };

    // Nothing but the test for kinds 2, 4 and 6 below turns this item on again, so kinds 0 and 1
    // show it greyed.
    enable({miUpdate}, false);
    // What remains visible is expand, collapse, rename, delete and miAddReadlist. The last is
    // named in neither list and keeps its state from the fill, with or without a node.
    show({miViewAllArticles, miProperties, miPublishViewByDate, miHistoryViewByDate, miAddFeed, miNewCategory,
          miNewspaper, miMarkAllRead, miUpdate, miShowOnlyCategories, miShowFeedsWithErrors, miAddToBlogroll,
          miAddAllPodcasts, miAddEmail, miEditBlogItem, miWriteBlog, miOpenBlogItem, miManageFavorites,
          miAddFavorite, miUpdateAll, miSynchronize, miLogin, miLogout, miAddFriend, miAddGroup, miSendMessage,
          miStatus, miAuthorize, miRefuseAuthorization, miCancelAuthorization, miRerequestAuthorisation,
          miViewLumenpage},
         false);
    show({miExpandAll, miCollapseAll, miRename});
    enable({miRename, miDelete});
    // Must come before the kind is read: without a node its default of 0 would bring up the
    // Subscriptions menu.
    if (!in.hasNode) {
        show({miRename, miDelete}, false);
        return s;
    }
    const int kind = in.kind;
    if (oneOf(kind, {2, 4, 6}))
        s.enabled[miUpdate] = in.updateRunAvailable;

    // The array behind an initializer_list variable lives as long as the variable, so the list can
    // be handed to show in several cases.
    const auto subscriptionItems = {miAddFeed, miNewCategory, miNewspaper, miMarkAllRead, miUpdate,
                                    miShowOnlyCategories, miShowFeedsWithErrors, miAddToBlogroll,
                                    miAddAllPodcasts, miAddEmail, miProperties};
    switch (kind) {
    case 0:
    case 1:
        if (kind == 1)
            enable({miDelete});
        else
            enable({miDelete, miRename}, false);
        show(subscriptionItems);
        show({miUpdateAll});
        enable({miAddToBlogroll}, false);
        enable({miProperties});
        break;
    case 2:
        show({miViewAllArticles});
        enable({miViewAllArticles, miAddToBlogroll});
        show(subscriptionItems);
        break;
    case 3:
        show({miProperties, miRename, miDelete, miUpdateAll}, false);
        break;
    case 6:
        show({miProperties, miUpdate});
        break;
    case 7:
    case 16:
    case 17:
        show({miWriteBlog, miEditBlogItem, miOpenBlogItem, miProperties, miPublishViewByDate});
        // Off for the whole group first; kind 16 alone turns them on again below. Kinds 7 and 17
        // get the synchronize item instead.
        enable({miOpenBlogItem, miEditBlogItem}, false);
        enable({miWriteBlog});
        if (kind == 7) {
            enable({miRename, miDelete}, false);
            show({miSynchronize});
        } else if (kind == 16) {
            enable({miEditBlogItem, miOpenBlogItem});
        } else {
            show({miSynchronize});
        }
        break;
    case 9:
    case 10:
    case 11:
        show({miProperties});
        // The three kinds start with these off and get back what suits them: 9 a new category, 10
        // rename and delete, 11 delete and properties, with rename hidden for 9 and 11.
        enable({miProperties, miDelete}, false);
        show({miRename}, false);
        enable({miRename}, false);
        if (kind == 9) {
            show({miNewCategory});
            enable({miNewCategory});
        } else if (kind == 10) {
            show({miRename});
            enable({miRename, miDelete});
        } else {
            enable({miDelete, miProperties});
        }
        break;
    case 12:
    case 19:
    case 20:
        enable({miDelete, miRename});
        show({miManageFavorites, miAddFavorite});
        // Takes back what the group was just given: the top node 12 stays, while 19 and 20 can be
        // renamed and deleted.
        if (kind == 12)
            enable({miRename, miDelete}, false);
        if (kind == 12 || kind == 20) {
            show({miNewCategory});
            enable({miNewCategory});
        }
        break;
    case 21:
    case 22:
    case 23:
        show({miHistoryViewByDate});
        s.historyViewByDateTicked = in.viewHistoryByDate;
        if (kind == 21)
            enable({miRename, miDelete}, false);
        else
            enable({miRename}, false);
        break;
    case 24:
    case 25:
    case 26: {
        show({miLogin, miLogout, miAddFriend, miStatus, miAuthorize, miRefuseAuthorization,
              miCancelAuthorization, miRerequestAuthorisation, miSendMessage, miProperties, miRename, miAddGroup,
              miViewLumenpage, miMarkAllRead});
        // The items are shown for all three kinds but greyed, and each kind then enables its own,
        // so the menu keeps its shape from node to node.
        enable({miProperties, miRename, miAddGroup, miViewLumenpage}, false);
        if (kind == 24)
            enable({miAddGroup});
        else if (kind == 25)
            enable({miRename});
        else
            enable({miProperties, miViewLumenpage});
        const auto authorisation = {miAuthorize, miRefuseAuthorization, miCancelAuthorization,
                                    miRerequestAuthorisation};
        if (in.loggedIn) {
            enable({miLogin}, false);
            // miStatus survives for kind 24 only; the branches for 25 and 26 turn it off again.
            enable({miLogout, miAddFriend, miSendMessage, miStatus});
            if (kind == 24 || kind == 25) {
                enable(authorisation, false);
                if (kind == 25)
                    enable({miStatus}, false);
            } else {
                enable({miStatus}, false);
                // All four start on and the friend's data takes some away. State 3 leaves only the
                // new request, which in turn needs a service user; state 1 removes just
                // miAuthorize; the default of -1 removes none.
                enable(authorisation);
                if (in.friendPresenceState == 3)
                    enable({miAuthorize, miCancelAuthorization, miRefuseAuthorization}, false);
                else if (in.friendPresenceState == 1)
                    enable({miAuthorize}, false);
                if (!in.friendIsServiceUser)
                    enable({miRerequestAuthorisation}, false);
            }
        } else {
            enable({miLogin});
            enable({miLogout, miStatus}, false);
            enable(authorisation, false);
            enable({miAddFriend});
            // Logged out, a message can still go to a friend who is not a user of the service.
            // Group nodes 24 and 25 always get false here.
            s.enabled[miSendMessage] = kind == 26 && !in.friendIsServiceUser;
        }
        break;
    }
    case 8:
    case 13:
    case 14:
    case 15:
    case 18:
    case 27:
        // Kind 27 is the one of this group that gets delete back.
        enable({miRename, miDelete}, false);
        if (kind == 27)
            enable({miDelete});
        show({miAddReadlist, miProperties});
        enable({miAddReadlist, miProperties});
        break;
    // Kinds without a case, 4 and 5 among them, keep the base menu.
    default:
        break;
    }
    return s;
}

// ---------------------------------------------------------------- captions, styles, hints

bool CaptionEditable(int kind)
{
    // A separate list, not derived from the state of miRename in BlogMenuState, so a new kind that
    // can be renamed has to be entered in both places.
    return oneOf(kind, {0, 1, 2, 4, 6, 10, 19, 20, 25});
}

QString StyleFileFor(int kind, const QString &styleName, const TStyleFamilyFiles &family, int categoriesBelow)
{
    // Must be tested first: without a family the file names are empty, and the style name is the
    // fallback.
    if (!family.found)
        return styleName;
    switch (kind) {
    case 0:
        return family.overview;
    case 1:
        // One category below gives the multiview file, two give the overview file.
        return categoriesBelow > 1 ? family.overview : family.multiview;
    case 2:
    case 4:
        return family.singleview;
    default:
        return styleName;
    }
}

QString DeleteQuestion(const QString &title, int subscriptionsBelow, int flaggedArticles)
{
    // The title is joined on rather than passed through arg, and each count is filled into its own
    // literal before being appended, so a title containing "%1" comes out unchanged.
    QString text = QStringLiteral("Are you sure you want to delete \"") + title + QStringLiteral("\"?");
    // Say what goes with the node before it goes: a category takes its subscriptions and their
    // articles, a subscription its flagged articles.
    if (subscriptionsBelow > 0)
        text += QStringLiteral("\r\rIts %1 subscription(s) and their articles will be deleted too.").arg(subscriptionsBelow);
    if (flaggedArticles > 0)
        text += QStringLiteral("\r\r%1 flagged article(s) will be lost.").arg(flaggedArticles);
    return text;
}

// Kinds with a fixed or special text return from the switch; the rest leave it and get a hint put
// together from their source's title, address, description and error.
QString BlogTreeHint(const TBlogTreeNode *node, const std::function<QString(int speed)> &readTime)
{
    if (!node)
        return {};
    const auto dateText = [](TDateTime value) {
        return QLocale().toString(plat::QDateTimeFromDateTime(value), QLocale::ShortFormat);
    };
    const TqxBaseSource *source = node->data.source;
    switch (node->data.kind) {
    case 0:
        return QStringLiteral("Drag and drop RSS or Web URL's to download updates");
    case 24:
        return QStringLiteral("Drag and drop interesting snippets or pages to instantly send them to your friends");
    case 21:
        return QStringLiteral("History of web pages you have visited with Quillbox");
    case 8:
        return QStringLiteral("Set Read lists of specific words and concepts you are interested in");
    case 12:
        return QStringLiteral("Drag and drop Page Tabs to save addresses to web pages you like");
    case 7:
        return QStringLiteral("Drag and drop snippets, URL's or pages to your blog to blog about them");
    case 9:
        return QStringLiteral("Drag and drop snippets or pages to save them for later use");
    case 23: {
        // A cast of a null pointer gives null, so this one test covers both a missing source and
        // one of another type. The casts for kinds 19 and 26 rely on the same.
        auto *page = dynamic_cast<const TqxFavoriteSource *>(source);
        if (!page)
            return {};
        return QStringLiteral("Title: ") + page->title + QStringLiteral("\rUrl: ") + page->url
            + QStringLiteral("\rFirst visited: ") + dateText(page->firstVisit) + QStringLiteral("\rLast Visited: ")
            + dateText(page->lastVisit) + QStringLiteral("\rNumber of visits: ") + QString::number(page->count);
    }
    case 19: {
        auto *favorite = dynamic_cast<const TqxFavoriteSource *>(source);
        if (!favorite)
            return {};
        return QStringLiteral("Title: ") + favorite->title + QStringLiteral("\rUrl: ") + favorite->url;
    }
    case 26: {
        auto *person = dynamic_cast<const TqxFriendSource *>(source);
        if (!person || !person->Friend)
            return {};
        const TqxFriend &f = *person->Friend;
        static const char *const states[] = {"from", "both", "to", "none"};
        // The position in the table is the subscription's number: 1 gives "both". From 4 up the
        // text is left empty instead of reading past the table.
        const QString state = f.subscription < 4 ? QString::fromLatin1(states[f.subscription]) : QString();
        const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
        return QStringLiteral("ID: ") + f.email + QStringLiteral("\rname: ") + f.nickname
            + QStringLiteral("\rPresence: ") + f.PresenceText() + QStringLiteral("\rSubscription: ") + state
            + QStringLiteral("\rShare messages: ") + flag(f.publicmessages) + QStringLiteral("\rPublish friend: ")
            + flag(f.publicfriend);
    }
    case 13:
    case 14:
    case 15:
        // Kinds 13 to 15 map to speeds 1 to 3. Calling an empty std::function would throw, so it
        // is tested first and the time left blank.
        return QStringLiteral("Time to read: ") + (readTime ? readTime(node->data.kind - 12) : QString());
    default:
        break;
    }
    if (!source)
        return {};
    QString hint;
    // Trimming only decides whether there is a title; the text itself is shown untrimmed.
    if (!source->title.trimmed().isEmpty())
        hint = source->title;
    // Only a TqxBlogSource contributes an address here; other sources are described by title and
    // description.
    if (auto *feed = dynamic_cast<const TqxBlogSource *>(source); feed && !feed->url.isEmpty())
        hint += u'\r' + feed->url;
    if (!source->description.trimmed().isEmpty())
        hint += u'\r' + source->description;
    // Why the feed stays empty, where the user looks first.
    if (auto *feed = dynamic_cast<const TqxBlogSource *>(source); feed && feed->parseerror != 0)
        hint += u'\r' + FeedErrorText(feed->parseerror);
    return hint;
}
