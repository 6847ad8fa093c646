/*
 * Turns plain values into captions, addresses, page text and menu states, with no state kept
 * between calls. Text that comes from a page is treated as foreign: it is HTML-escaped before it
 * goes into markup, and addresses that will be opened or framed must be http or https. The feed
 * functions work as a chain, where FindFeedLinks collects the addresses a page announces,
 * FeedSubscribeAddress makes the subscribe form and ReplaceFeedUrl puts an address into a finished
 * page.
 */
#include "reader/BrowserRules.h"

#include "core/Stringutils.h"
#include "platform/web/LinkPolicy.h"

#include <QUrl>

namespace browser_rules {

// The cut applies to an address standing in for the title too. A text of 30 characters gives 20
// characters, three dots and a space at either end, 25 in all; one of exactly 20 stays whole.
QString TabCaption(const QString &title, const QString &address)
{
    QString text = title.isEmpty() ? address : title;
    if (text.size() > 20)
        text = text.left(20) + QLatin1String("...");
    return QLatin1Char(' ') + text + QLatin1Char(' ');
}

QString PageTitle(const QString &documentTitle, const QString &address)
{
    // This test comes before the title, so the blank page is "(untitled)" even if it has a title.
    if (address.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("(untitled)");
    // A title of spaces alone counts as none, but a real title is returned with its spaces.
    if (!documentTitle.trimmed().isEmpty())
        return documentTitle;
    // A page the program built has an address of its own scheme that means nothing to a reader.
    if (QUrl(address.trimmed()).scheme().compare(QLatin1String(plat::BuiltPageScheme), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Quillbox");
    return address.trimmed();
}

InfoPanelAction InfoPanelAnchor(const QString &anchor, const QString &serviceAddress, const QString &homeAddress)
{
    // The kind starts as Nothing, so each early return below means the click does nothing.
    InfoPanelAction action;
    // The main window's "My Lumenlist" link of a user without a name is "lumenlist_" followed by
    // the marker: it asks for the name as the bare marker does, instead of opening the service's
    // page of a user called by the marker.
    if (anchor == QLatin1String("__NO__USER__NAME__") || anchor == QLatin1String("lumenlist___NO__USER__NAME__")) {
        action.kind = InfoPanelAction::AskUserName;
        return action;
    }
    // Takes out the first occurrence of the marker and keeps the text on both sides:
    // "lumenlist_anna" leaves "anna". The callers have checked that the marker is there, so
    // indexOf finds a position.
    auto without = [&](const QString &marker) {
        QString rest = anchor;
        rest.remove(rest.indexOf(marker, 0, Qt::CaseInsensitive), marker.size());
        return rest;
    };
    QString target;
    if (anchor.contains(QLatin1String("lumenlist_")))
        target = serviceAddress + without(QStringLiteral("lumenlist_"));
    else if (anchor.contains(QLatin1String("blog_")))
        target = QLatin1String("http://") + without(QStringLiteral("blog_"));
    else if (anchor.contains(QLatin1String("crowdlist_")))
        target = homeAddress;
    else
        return action;
    // The anchor text comes from a page: it may only lead to a web address.
    const QUrl url(target);
    // The host test matters for an anchor that is the bare marker: "blog_" leaves just the scheme
    // with nothing after it, and no tab is opened.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host().isEmpty())
        return action;
    action.kind = InfoPanelAction::OpenTab;
    action.address = target;
    return action;
}

PopupDecision DecidePopup(PopupKind kind, bool blockPopups, bool userInitiated)
{
    switch (kind) {
    case PopupKind::NewTab:
        return PopupDecision::OpenTab;
    case PopupKind::SameTab:
        return PopupDecision::NavigateHere;
    case PopupKind::Popup:
        break;
    }
    // The two tab kinds were answered above whatever the settings. A real pop-up is blocked when
    // the blocker is on and the user did not cause it; either condition failing lets it through.
    return blockPopups && !userInitiated ? PopupDecision::Block : PopupDecision::Allow;
}

QString BlockedPopupMessage(int count)
{
    // A count of 0 or 1 takes the singular form, 2 and more the plural.
    return QStringLiteral("Quillbox prevented this site from opening %1 popup %2")
        .arg(count)
        .arg(count < 2 ? QStringLiteral("window.") : QStringLiteral("windows."));
}

QString BlockedPopupInfoBar(const QString &message)
{
    // Just the message is escaped; the markup around it is fixed, with the link that leads to the
    // options.
    return QStringLiteral("<IND x=\"10\"><IMG src=\"idx:2\">&nbsp;&nbsp;<FONT color=\"#000000\">") +
           message.toHtmlEscaped() + QStringLiteral("&nbsp;&nbsp;<a href=\"options.html\">option</a></FONT>");
}

QString FeedToHttp(const QString &address)
{
    return QString(address).replace(QLatin1String("feed://"), QLatin1String("http://"), Qt::CaseInsensitive);
}

bool IsFeedLinkTarget(const QString &address)
{
    return address.startsWith(QLatin1String("feed://"));
}

QString FeedSubscribeAddress(const QString &address)
{
    QString result = address;
    // The four letters alone are swapped and the rest of the address stays, so "HTTP:" becomes
    // "feed:". An address without "http" is returned unchanged.
    const qsizetype at = result.indexOf(QLatin1String("http"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        result.replace(at, 4, QStringLiteral("feed"));
    return result;
}

QString ReplaceFeedUrl(const QString &html, const QString &address)
{
    QString result = html;
    // An HTML transformation writes the placeholder of an href attribute URI-escaped.
    QString marker = QStringLiteral("[FEEDURL]");
    qsizetype at = result.indexOf(marker, 0, Qt::CaseInsensitive);
    const QString escaped = QStringLiteral("%5BFEEDURL%5D");
    const qsizetype atEscaped = result.indexOf(escaped, 0, Qt::CaseInsensitive);
    // The spelling that comes first in the page wins, and the escaped one also wins when the plain
    // one is absent (at is -1). With the plain one at 40 and the escaped one at 12, the 13
    // characters from 12 are replaced and the plain one stays.
    if (atEscaped >= 0 && (at < 0 || atEscaped < at)) {
        at = atEscaped;
        marker = escaped;
    }
    // The address lands in markup, so it is escaped for HTML; a page without a placeholder is
    // returned as it was.
    if (at >= 0)
        result.replace(at, marker.size(), address.toHtmlEscaped());
    return result;
}

QStringList FindFeedLinks(const QList<PageLink> &links, const QString &pageUrl)
{
    const QString host = TStringutils::ExtractDomain(pageUrl, false);
    QStringList found;
    for (const PageLink &link : links) {
        QString href = link.href;
        if (link.type.compare(QLatin1String("application/rss+xml"), Qt::CaseInsensitive) == 0) {
            // "/rss.xml" and "rss.xml" both end up as "/rss.xml" on the page's host. An address
            // with a slash further in, as a full web address has, is kept.
            if (href.startsWith(QLatin1Char('/')))
                href = QLatin1String("http://") + host + href;
            else if (!href.contains(QLatin1Char('/')))
                href = QLatin1String("http://") + host + QLatin1Char('/') + href;
        } else if (link.type.compare(QLatin1String("application/atom+xml"), Qt::CaseInsensitive) == 0) {
            if (href.startsWith(QLatin1Char('/')))
                href = QLatin1String("http://") + host + href;
        } else {
            continue;
        }
        // Compared after completion, so two spellings that lead to the same address are listed
        // once. The comparison respects letter case.
        if (!found.contains(href))
            found.append(href);
    }
    found.sort();
    return found;
}

int PreviewZoom(int browserWidth, int virtualWidth)
{
    // Guards the division; with no virtual width the page is shown at full size.
    if (virtualWidth <= 0)
        return 100;
    // Truncated, not rounded: a window of 800 for a virtual width of 1200 gives 66.
    return int(double(browserWidth) / virtualWidth * 100);
}

QString ZoomText(int zoom)
{
    return QStringLiteral("%1%  ").arg(zoom);
}

int ThumbnailHeight(int width, int pictureWidth, int pictureHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return 0;
    // The width is divided by the picture's aspect ratio: width 100 for a picture of 300 by 200 is
    // 100 / 1.5, cut to 66.
    return int(width / (double(pictureWidth) / pictureHeight));
}

QString PreviewPage(const QString &address, int zoom, bool withScript)
{
    const QUrl url(address.trimmed());
    // Any other scheme, such as a script address, is replaced by the blank page, so the frame
    // never loads it.
    const bool web = url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    const QString src = web ? address.trimmed().toHtmlEscaped() : QStringLiteral("about:blank");
    // The frame is laid out at the virtual width and scaled down to the window, so the page
    // looks as it would at that width.
    const double factor = zoom > 0 ? zoom / 100.0 : 1.0;
    // The frame is enlarged by the inverse of the scale so that it fills the window once shrunk:
    // zoom 50 gives factor 0.5 and a size of 200.00%. A zoom of zero or less counts as factor 1,
    // which keeps the division defined.
    const QString size = QString::number(100.0 / factor, 'f', 2) + QLatin1Char('%');
    // All four values go into one arg call, which fills the places in a single pass. With chained
    // calls, a "%1" inside the address would be taken for a place of its own.
    const QString frame = QStringLiteral("<iframe id=\"glu\" style=\"transform:scale(%1);transform-origin:0 0;border:0\" "
                                         "width=\"%2\" height=\"%2\"%3 src=\"%4\"></iframe>")
                              .arg(QString::number(factor, 'g', 15), size,
                                   withScript ? QStringLiteral(" onload=\"resize_iframe()\"") : QString(), src);
    QStringList lines;
    lines << QStringLiteral("<HTML>");
    // The script sets the frame's height in pixels from the body's height: 600 at zoom 50, with
    // the frame at the top, becomes 1200, which the scale brings back to 600.
    if (withScript) {
        lines << QStringLiteral("<HEAD>") << QStringLiteral("<script language=\"JavaScript\">") << QStringLiteral("<!--")
              << QStringLiteral("function resize_iframe()") << QStringLiteral("{")
              << QStringLiteral("\tdocument.getElementById(\"glu\").height=(document.body.offsetHeight-document.getElementById(\"glu\").offsetTop) / ") +
                     QString::number(zoom / 100.0, 'g', 15) + QLatin1Char(';')
              << QStringLiteral("}") << QString() << QString() << QStringLiteral("\twindow.onresize=")
              << QStringLiteral("\tfunction (e)") << QStringLiteral("\t{") << QStringLiteral("\t\tlocation.reload();")
              << QStringLiteral("\t};") << QString() << QStringLiteral("//window.onresize=resize_iframe; ")
              << QStringLiteral("//-->") << QStringLiteral("</script>") << QStringLiteral("</HEAD>")
              << QStringLiteral("<BODY onresize=\"resize_iframe()\" style=\"margin:0px;overflow:hidden\">");
    } else {
        lines << QStringLiteral("<BODY style=\"margin:0px;overflow:hidden\">");
    }
    lines << frame << QStringLiteral("</BODY>");
    return lines.join(QLatin1String("\r\n"));
}

BrowserMenuState BrowserMenu(const BrowserMenuInput &in)
{
    // Items start visible and enabled. The lines up to the switch set the state common to all
    // kinds, mostly hiding items, and the switch then shows what fits the kind clicked on, so it
    // has to come last.
    BrowserMenuState m;
    m.Deletetab1.enabled = !in.firstTabActive;
    m.Back1.enabled = in.canGoBack;
    m.Forward1.enabled = in.canGoForward;
    m.Openinnewtab1.enabled = false;
    m.Previewlink1 = {false, false, {}};
    m.Subscribetofeed1 = {false, false, {}};
    m.Copylink1.visible = false;
    m.Copyimagelink1.visible = false;
    m.Copy1.visible = m.Cut1.visible = m.Paste1.visible = false;
    m.ViewsourceHtml.visible = m.ViewsourceTEXT1.visible = false;
    for (MenuItemState *item : {&m.Defineword1, &m.Viewimage1, &m.Addwordtovocabase1, &m.Addlinktofavorites1,
                                &m.AddpagetoFavorites1, &m.Search2, &m.SendTo1})
        item->visible = false;
    // Shown but disabled at first; the page, control and selection kinds enable it, and the image
    // kind hides it.
    m.Selectall2 = {true, false, {}};

    const bool selection = in.hasSelection;
    // Enabled and visible are separate: an item enabled here stays hidden until a kind shows it.
    for (MenuItemState *item : {&m.Copy1, &m.Cut1, &m.Defineword1, &m.Search2, &m.Addwordtovocabase1, &m.Paste1})
        item->enabled = selection;
    // Set after the loop because text on the clipboard is enough for pasting, even without a
    // selection.
    m.Paste1.enabled = selection || in.clipboardHasText;

    // The captions below share this shortened text: a selection of 18 characters shows its first
    // 15 and three dots.
    QString shown = in.selectedText;
    if (shown.size() > 15)
        shown = shown.left(15) + QLatin1String("...");
    m.Search2.caption = QStringLiteral("Search ") + in.searchEngineName + QStringLiteral(" for \"") + shown + QLatin1Char('"');

    switch (in.kind) {
    case ckPage:
        m.ViewsourceHtml.visible = m.ViewsourceTEXT1.visible = m.AddpagetoFavorites1.visible = true;
        m.Selectall2.enabled = true;
        break;
    case ckImage:
        m.Copyimagelink1 = {true, true, {}};
        m.Copylink1.enabled = true;
        m.Subscribetofeed1.enabled = true;
        m.Viewimage1.visible = true;
        m.Selectall2.visible = false;
        break;
    case ckControl:
        m.Copy1.visible = m.Cut1.visible = m.Paste1.visible = m.Addwordtovocabase1.visible = true;
        m.Selectall2.enabled = true;
        break;
    case ckSelection:
        m.Copy1.visible = true;
        m.Defineword1.visible = true;
        m.Defineword1.caption = QStringLiteral("Define word \"") + shown + QLatin1Char('"');
        m.Search2.visible = m.Addwordtovocabase1.visible = true;
        m.Selectall2.enabled = true;
        // Tests the text itself rather than hasSelection, so a selection without text offers
        // nothing to send.
        m.SendTo1.visible = m.SendTo1.enabled = !in.selectedText.isEmpty();
        break;
    case ckAnchor:
        m.Openinnewtab1.enabled = true;
        m.Previewlink1 = {true, true, {}};
        m.Copylink1.visible = true;
        m.Subscribetofeed1 = {true, true, {}};
        m.Addlinktofavorites1.visible = true;
        break;
    default:
        // Reached by the table, art, dynamic image and other kinds and by unknown numbers; the
        // menu keeps the common state set above.
        m.notImplemented = true;
        break;
    }
    return m;
}

} // namespace browser_rules
