#pragma once
// What the store needs of the user's own files, whose classes are built above it: the read lists
// it refreshes, the reading speed of the settings, and a mailbox's e-mail filter rules as the
// text its row keeps. The classes of those files provide these.
#include "platform/rtl/StringList.h"

#include <QString>
#include <cstdint>
#include <memory>

class TqxEmailFilters;

// One read list as the store refreshes it (a TqxSmartFeed).
class IReadList {
public:
    virtual ~IReadList() = default;
    virtual QString ReadListName() const = 0;
    // The read list's row in tblSource; 0 or less until the first refresh gives it one.
    virtual int32_t ReadListSourceId() const = 0;
    virtual void SetReadListSourceId(int32_t id) = 0;
    virtual bool ReadListDirty() const = 0; // its articles must be searched again
    virtual void SetReadListDirty(bool dirty) = 0;
    virtual const TStringList &AndWords() const = 0; // all must occur
    virtual const TStringList &OrWords() const = 0;  // one must occur
    virtual const TStringList &NotWords() const = 0; // none may occur
};

// The read lists of the user (TqxSmartFeeds).
class IReadLists {
public:
    virtual ~IReadLists() = default;
    virtual int ReadListCount() const = 0;
    virtual IReadList &GetReadList(int index) = 0;
    // Writes the read lists to their file; answers whether that worked.
    virtual bool SaveReadLists() = 0;
};

// The settings and the e-mail filter rules, installed once for the process (TqxSQLite::SetServices).
class IStoreServices {
public:
    virtual ~IStoreServices() = default;
    // The setting "readspeednormal" (words per minute) of the settings in the data folder.
    virtual int ReadSpeedNormal() = 0;
    // A new rule set read from the rules text of a mailbox row.
    virtual std::shared_ptr<TqxEmailFilters> EmailFiltersFromText(const QString &xml) = 0;
    // The rules text of a rule set (its XML document).
    virtual QString EmailFiltersText(const TqxEmailFilters &rules) = 0;
};
