#pragma once
// OPML documents: an OPML file read into categories with their feeds (the OPML import), and the
// subscription tree written as OPML (the export). The favorites store uses the same outline layout
// with outlines of type "favorite".
//
// Layout read and written:
//   <?xml version="1.0"?>
//   <opml xmlns:xsd="..." xmlns:xsi="...">
//     <head><title>T</title></head>                         ("text" read in place of "title")
//     <body>
//       <outline title="News">                              a category: a title, no address
//         <outline title="F" type="rss" xmlUrl="..."/>       a feed
//         <outline title="P" type="favorite" url="..." added="45123.5"/>   a favorite; it may
//                                                           also carry "visited" and "crawled"
// Dates are day numbers written as plat::FloatToStr gives them ("." decimal point, whatever the
// locale).
//
// Only local files are read: loading never fetches an address, and the addresses read are data.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "platform/xml/XmlDocument.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// One feed (or favorite) outline read from a document.
class TOPMLFeed {
public:
    QString url;    // the outline's "url"
    QString title;  // its "title", or "text" when it has none
    QString xmlUrl; // its "xmlUrl"
    TDateTime visited = 0; // 0 when absent or not a number
    TDateTime added = 0;
    TDateTime crawled = 0;
};

// One category outline (or the head title, or the root group "\" of feeds standing in "body").
class TOPMLCategory {
public:
    TOPMLCategory() = default;
    TOPMLCategory(const TOPMLCategory &) = delete;
    TOPMLCategory &operator=(const TOPMLCategory &) = delete;

    int32_t level = 0; // outline depth where it was found: 0 for the head title and the root group
    TStringList feeds; // TOPMLFeed objects under empty keys; owned by the category
    QString name;

    TOPMLFeed *Feed(int index) const { return feeds.ObjectAs<TOPMLFeed>(index); }
    // Takes the feed over and lists it in front of the earlier ones (the tree puts each favorite
    // it is handed in front of its folder's children, which gives back the file's order).
    TOPMLFeed *AddFeed(std::unique_ptr<TOPMLFeed> feed);

private:
    std::vector<std::unique_ptr<TOPMLFeed>> m_owned;
};

// The subscription tree as the OPML export and the favorites store walk it. The window that shows
// the tree implements it; nodes are opaque handles, null for none.
class IqxSubscriptionTree {
public:
    using PNode = const void *;

    // Node kinds these walks look at (the tree has more).
    static constexpr uint8_t KindSubscriptions = 0;
    static constexpr uint8_t KindCategory = 1;
    static constexpr uint8_t KindFeed = 2;
    static constexpr uint8_t KindFavorites = 12;
    static constexpr uint8_t KindFavorite = 19;
    static constexpr uint8_t KindFavoritesFolder = 20;

    virtual ~IqxSubscriptionTree() = default;
    virtual PNode GetFirstChild(PNode node) const = 0; // of null: the first top node
    virtual PNode GetNextSibling(PNode node) const = 0;
    virtual PNode GetParent(PNode node) const = 0; // null for a top node
    virtual uint8_t GetKind(PNode node) const = 0;
    virtual QString GetTitle(PNode node) const = 0; // the title of the node's source
    virtual QString GetUrl(PNode node) const = 0;   // the address of a feed or favorite, else ""

    // Display order: a node, then its children, then its next sibling.
    PNode GetFirst() const { return GetFirstChild(nullptr); }
    PNode GetNext(PNode node) const;
};

class TqxOPML {
public:
    TqxOPML(); // an empty document, no categories
    // Keeps the file as FileName and loads it; a failure goes to the error fields. No categories
    // are read until Open.
    explicit TqxOPML(const QString &fileName);
    virtual ~TqxOPML();
    TqxOPML(const TqxOPML &) = delete;
    TqxOPML &operator=(const TqxOPML &) = delete;

    // Frees what an earlier Open read, loads the file (FileName when empty) and reads the head
    // title and the body's outlines. The list and its categories stay owned by this object and
    // live until the next Open or the destruction.
    virtual TStringList &Open(const QString &fileName = QString());
    // Writes the categories and feeds of `tree` as a new document to the file (also when an error
    // stops the walk). Save errors raise EXmlError.
    void ExportTree(const QString &fileName, const QString &title);
    // To the file, or to FileName when empty. Raises EXmlError.
    void SaveToFile(const QString &fileName = QString());
    // Sets "visited" (kind 0) or "crawled" (kind 1) to now on every outline whose "url" is the
    // address (exact comparison). Errors are ignored.
    void StampOutline(const QString &address, int kind);

    // Building blocks of the export and the favorites store.
    plat::XmlNode NewDocument(); // replaces Document; returns the "opml" root
    void AddHead(const QString &title);
    plat::XmlNode AddBody(); // also kept as bodyNode
    plat::XmlNode AddCategoryOutline(const plat::XmlNode &parent, const QString &title);
    // "title" and "type"; a type of "favorite" (any case) gets "url" = address and "added" = now,
    // any other type "xmlUrl" = address. Returns the new outline.
    plat::XmlNode AddOutline(const QString &title, const QString &address, const QString &type,
                             const plat::XmlNode &parent);

    // The date form of the stamps, and its reading (0 when the text is no number).
    static QString DateToText(TDateTime value);
    static TDateTime TextToDate(const QString &text);

    plat::XmlDocument Document;
    int32_t ErrorLine = 0;
    int32_t ErrorCode = 0; // 0 after a good load
    QString ErrorReason;
    QString ErrorSourceText;
    int32_t depth = 0;                    // outline depth of the reading walk
    TStringList categories;               // TOPMLCategory objects by name, in reading order; owned
    IqxSubscriptionTree *tree = nullptr;  // what ExportTree writes; set by the caller, not owned
    plat::XmlNode bodyNode;               // "body" of the document being written
    QString FileName;

protected:
    // Loads a local file into Document and fills the error fields; true when it parsed.
    bool LoadDocument(const QString &fileName);
    TOPMLCategory *Category(int index) const { return categories.ObjectAs<TOPMLCategory>(index); }

private:
    void ClearCategories();
    TOPMLCategory *AddCategory(const QString &name, int32_t level);
    void ReadHead();
    void ReadBody();

    std::vector<std::unique_ptr<TOPMLCategory>> m_owned;
};
