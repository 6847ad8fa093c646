#pragma once
// Pages the browser builds from content: a raw feed shown through "rss.xsl", and the message
// history of a friend through "styles/messagehistory.xsl". Both are transformed here with
// libxslt (the style sheets may read no file or address) and shown from memory.
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>

// One instant message of the message archive.
struct TqxMessage {
    QString to;
    QString from;
    QString subject;
    QString body;
    TDateTime date = 0;
};
using TqxMessages = QList<TqxMessage>;

namespace built_pages {

// The feed page: the feed document transformed with the style sheet file, the first
// "[FEEDURL]" replaced by the feed's subscribe address ("feed" for the first "http"). Empty
// when the style sheet or the feed does not parse or the transformation fails.
QString FeedPage(const QString &styleSheetFile, const QString &feedXml, const QString &address);

// The message document: direction "out" when the user name occurs in the from text (never for
// an empty user name), attributes escaped, subject and body as CDATA (a "]]>" inside is split).
QString MessageDocument(const TqxMessages &messages, const QString &userName);
// The message history page: the document transformed with the style sheet file whose
// "[STYLEROOT]" are replaced by the data folder. Empty on any failure.
QString MessageHistoryPage(const QString &styleSheetFile, const QString &dataFolder, const TqxMessages &messages,
                           const QString &userName);

} // namespace built_pages
