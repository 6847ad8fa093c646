/*
 * Turns values the caller has gathered into decisions, texts and button states; nothing here
 * touches a widget or keeps state between calls. For the mouse, the caller fills a FilterInput,
 * gets a FilterDecision back, carries out its action and stops the event when handled is set. The
 * other functions stand alone and can be called in any order.
 */
#include "mainwindow/FormWiring.h"

#include "publishing/BlogSettings.h"

#include <QDir>
#include <QUrl>

namespace form_wiring {

namespace {

// Only web addresses open from a middle click: whatever else a page names (javascript:, file:,
// data:, the program's own pages) stays where it is.
bool isWebAddress(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    // A relative link has no scheme and fails here; the host test turns away an address that ends
    // after its slashes.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace

FilterDecision DecideMouseEvent(const FilterInput &in)
{
    using Action = FilterDecision::Action;
    FilterDecision out;
    // The default decision, no action and not handled, lets the event pass on unchanged.
    if (!in.formActive)
        return out;
    switch (in.event) {
    case MouseEvent::MiddleDown:
        out.handled = in.target == Target::WebView;
        break;
    case MouseEvent::MiddleUp:
        if (in.target != Target::WebView)
            break;
        // Set before the link is looked at: the page does not get the release even when the cursor
        // is busy or the link is empty or refused.
        out.handled = true;
        if (!in.busyCursor) {
            const QString link = in.linkUnderMouse.trimmed();
            if (!link.isEmpty() && isWebAddress(link)) {
                out.action = Action::OpenInBackgroundTab;
                out.address = link;
            }
        }
        break;
    case MouseEvent::LeftDoubleClick:
        if (in.target == Target::TabStrip) {
            out.action = Action::NewTab;
            out.handled = true; // once: the strip's parents do not see it again
        }
        break;
    case MouseEvent::Move:
        // handled stays false for moves, so the list or page still receives them after the focus
        // changes.
        if (in.target == Target::List && !in.listEditing && !in.targetHasFocus)
            out.action = Action::Focus;
        else if (in.target == Target::WebView && !in.targetHasFocus)
            out.action = Action::Focus;
        break;
    case MouseEvent::Other:
        break;
    }
    return out;
}

QString ServiceWebAddress()
{
    return QStringLiteral("http://www.quillbox.example/");
}

QString ServiceHomeAddress()
{
    return QStringLiteral("http://www.quillbox.example/");
}

QString HostedBlogAddress(const TBlogSettings &settings)
{
    for (int i = 0; i < settings.Blogs.Count(); ++i) {
        const TCustomBlog *blog = settings.Blogs.GetItem(i);
        if (blog && blog->Kind() == TBlogKind::AtomQuillbox)
            return blog->Link.isEmpty() ? blog->BlogUrl : blog->Link;
    }
    return QString();
}

QString HtmlColour(quint32 rgb)
{
    // The masks drop bits above the low 24, and the zero padding keeps two digits per part:
    // 0x000AFF gives #000aff.
    return QStringLiteral("#%1%2%3")
        .arg((rgb >> 16) & 0xff, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 8) & 0xff, 2, 16, QLatin1Char('0'))
        .arg(rgb & 0xff, 2, 16, QLatin1Char('0'));
}

QString HelpFile(const QString &helpFileProperty, const QString &currentFolder)
{
    if (!helpFileProperty.isEmpty())
        return helpFileProperty;
    return QDir(currentFolder).filePath(QStringLiteral("help/MarloHelp.chm"));
}

QString SampleNoticeText()
{
    return QStringLiteral("<b>Sample notice</b><br>This is how a notice of Quillbox looks.<br>Answer with Yes or No.");
}

StopRefreshButtons StopRefresh(bool refreshEnabled, bool stopEnabled)
{
    StopRefreshButtons out;
    if (refreshEnabled) {
        out.showRefresh = true;
        out.showStop = false;
    }
    // Has to follow the refresh test: it overwrites both flags, which is how stop wins when both
    // are enabled.
    if (stopEnabled) {
        out.showRefresh = false;
        out.showStop = true;
    }
    return out;
}

bool CanPrint(bool hasView, const QString &address)
{
    if (!hasView)
        return false;
    const QString shown = address.trimmed();
    return !shown.isEmpty() && shown.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) != 0;
}

} // namespace form_wiring
