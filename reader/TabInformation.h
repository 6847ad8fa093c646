#pragma once
// What a browser tab remembers for the tool bar and the context menu: back and forward possible,
// the lock state of its page, and the pages visited in it.
#include "platform/rtl/DateTime.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>

class TqxUrl {
public:
    QString title;
    QString url;
};

class TTabHistoryItem : public TqxUrl {
public:
    TDateTime visitTime = 0;
};

class TTabInformation {
public:
    bool canGoForward = false;
    // Visits keyed by their time written as text (ordered by that text, as the tool bar reads
    // them); an entry whose key is already present is not added. Entries are shared with whoever
    // takes them (the tool bar moves them between its back and forward lists).
    std::map<QString, std::shared_ptr<TTabHistoryItem>> history;
    bool canGoBack = false;
    uint8_t secureLockState = 0;

    // The history key of a visit time.
    static QString KeyOf(TDateTime visitTime);
    void AddHistoryItem(std::shared_ptr<TTabHistoryItem> item);
    void DeleteLast();
    std::shared_ptr<TTabHistoryItem> GetLast() const; // null when empty
};
