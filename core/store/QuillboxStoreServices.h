#pragma once
// The program's own answers to what the store asks of the settings, the e-mail filter rules and
// the read lists, built over TqxPreferences, TqxEmailFilters and TqxSmartFeeds.
#include "core/store/StoreServices.h"

#include <atomic>
#include <memory>
#include <vector>

class TqxPreferences;
class TqxSmartFeed;
class TqxSmartFeeds;

// Installed once with TqxSQLite::SetServices; stores on worker threads read it, so the reading
// speed is kept as a copy the main thread updates when the settings change.
class TQuillboxStoreServices : public IStoreServices {
public:
    explicit TQuillboxStoreServices(int readSpeedNormal = 100) : m_readSpeed(readSpeedNormal) {}
    static std::shared_ptr<TQuillboxStoreServices> FromPreferences(const TqxPreferences &prefs);

    void SetReadSpeedNormal(int wordsPerMinute) { m_readSpeed = wordsPerMinute; }
    int ReadSpeedNormal() override { return m_readSpeed; }
    // A rules text that holds a damaged rule keeps the rules read before it.
    std::shared_ptr<TqxEmailFilters> EmailFiltersFromText(const QString &xml) override;
    QString EmailFiltersText(const TqxEmailFilters &rules) override;

private:
    std::atomic<int> m_readSpeed;
};

// The user's read lists as the store refreshes them.
class TSmartFeedReadLists : public IReadLists {
public:
    explicit TSmartFeedReadLists(TqxSmartFeeds &feeds);
    ~TSmartFeedReadLists() override;

    int ReadListCount() const override;
    IReadList &GetReadList(int index) override;
    bool SaveReadLists() override;

private:
    class TReadList;
    TqxSmartFeeds &m_feeds;
    std::vector<std::unique_ptr<TReadList>> m_lists;
};
