#pragma once
// The sources of articles that the subscription tree shows: the three subscribed kinds that
// the store keeps (feeds, web pages, mailboxes) and the virtual sources of the tree.
#include "platform/rtl/DateTime.h"

#include <QString>
#include <cstdint>
#include <memory>

class TqxEmailFilters;
class TPublishItem;
class TConcept;
struct TGrabData;

// Common root of sources and categories; virtual so collections can tell the kinds apart.
class TqxDB {
public:
    virtual ~TqxDB() = default;
};

class TqxBaseSource : public TqxDB {
public:
    TDateTime lastVisit = 0;
    TDateTime firstVisit = 0;
    QString title;
    int32_t categoryID = 0;
    int32_t ID = 0;
    QString categoryname;
    int32_t count = 0;
    QString description;
};

class TqxSubscription : public TqxBaseSource {
public:
    int32_t autoupdate = 0;
    bool showpopup = false;
    int32_t score = 0;
    QString cssfile;
    QString image;
};

class TqxHttpSource : public TqxSubscription {
public:
    QString httpContentLength; // a whole number as text; "0" is stored when empty
    QString dateupdated;       // Last-Modified of the last successful fetch
};

class TqxBlogSource : public TqxHttpSource {
public:
    QString language;
    int32_t userscore = 0;
    QString domainname;
    int32_t counter = 0; // reset to 0 on loading
    // How the last update failed: 0 it did not; -1 the server could not be reached; -2 the answer
    // is no feed (another document, or OPML); -3 the document could not be read as XML; a number
    // above 0: the document is not well-formed XML at that line; -100 to -599: the server
    // answered with that HTTP status.
    int32_t parseerror = 0;
    QString url;
    uint8_t sourcetype = 0; // 0 RSS, 2 Atom, 7 RDF, 3 any other document
    bool isPrivate = false; // the `private` column
};

// What the user is told about a feed whose last update failed (its parseerror), naming the
// cause; empty for 0.
QString FeedErrorText(int32_t parseerror);

class TqxLinkSource : public TqxHttpSource {
public:
    QString url;
};

class TqxEmailSource : public TqxSubscription {
public:
    // The mailbox's rule set, made by the store from the rules text of its row.
    std::shared_ptr<TqxEmailFilters> emailfilter;
};

// Virtual sources made by the subscription tree and the main window.
class TqxPublishSource : public TqxBaseSource {
public:
    std::shared_ptr<TPublishItem> item; // owned: freed with the source
};

class TqxConceptSource : public TqxBaseSource {
public:
    TConcept *concept_ = nullptr; // the vocabulary base owns it
};

class TqxFavoriteSource : public TqxBaseSource {
public:
    QString url;
};

class TqxHistorySource : public TqxFavoriteSource {};

class TqxGrabSource : public TqxBaseSource {
public:
    TGrabData *grab = nullptr; // the snippet list owns it
};

// Kind of source a database row makes, by its `sourcetype` text.
enum class TSourceRowKind { Feed, WebPage, Mailbox, None };
TSourceRowKind SourceKindOfRow(const QString &sourcetype);
