#pragma once
// The read lists: virtual feeds defined by words, kept in "Quillbox/smartfeeds.xml" below the
// user's documents folder:
//   <?xml version="1.0"?><smartfeeds><feed name=".." sourceid="0" uid=".." daily="false"
//   dirty="true"><orwords>a,b</orwords><andwords/><notwords/><dateupdated>..</dateupdated></feed>
//   ...</smartfeeds>
// and the tree's source that stands for a read list.
#include "core/CustomXML.h"
#include "core/model/qxBaseSource.h"
#include "platform/rtl/StringList.h"

#include <QString>
#include <cstdint>
#include <memory>

class TqxSmartFeed {
public:
    // Empty word lists, a new uid, dirty.
    TqxSmartFeed();

    TStringList notwords; // an article holds none of them
    QString name;
    TStringList andwords; // an article holds all of them
    TStringList orwords;  // an article holds one of them
    int32_t sourceid = 0; // the read list's source in the database; 0 until it has one
    QString text;         // copied with the read list, never written to the file
    // The identity: at creation the current date and time as a number, without its ".".
    QString uid;
    bool daily = false; // the one read list made from the day's chosen words
    bool dirty = true;  // its articles must be searched again
    bool processing = false;

    static QString NewUid();
};

class TqxSmartFeeds : public TXMLCollection<TqxSmartFeed> {
public:
    // The file is the documents folder's "Quillbox/smartfeeds.xml".
    TqxSmartFeeds();

    TqxSmartFeed *GetFeed(int index) const { return Items(index); }
    // The first read list whose uid equals the text without regard to case, or null.
    TqxSmartFeed *FindByUid(const QString &uid) const;
    // The first daily read list, or null.
    TqxSmartFeed *FindDaily() const;
    // Deletes the first read list whose uid equals the text exactly.
    void DeleteByUid(const QString &uid);

    // Puts a read list edited elsewhere into the collection: into the stored daily one when it is
    // daily, else into the one of its uid (letter case ignored), else into a new one. The target
    // takes its uid, name and words; its sourceid stays when 1 or more (0 for a daily one), else
    // it takes the given one; dirty is copied. Returns dirty.
    bool StoreFeed(const TqxSmartFeed &feed);

    // Adds the read lists of an existing file, in order; only the first daily one is taken. A
    // sourceid that is no number leaves the read list's 0.
    void Load() override;
    // Writes every read list, replacing the file (its folder is made when missing). Errors of
    // the XML layer are raised.
    void Save() override;
};

// A read list of the subscription tree (or the read lists' folder); owns its read list. ID is
// the read list's sourceid.
class TqxSmartFeedSource : public TqxBaseSource {
public:
    // With a new read list.
    TqxSmartFeedSource();
    // With the given read list.
    static std::unique_ptr<TqxSmartFeedSource> CreateForFeed(std::unique_ptr<TqxSmartFeed> feed);

    std::unique_ptr<TqxSmartFeed> smartfeed;
};
