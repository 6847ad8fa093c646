/*
 * Adapts the settings, the filter rules and the smart feeds to the interfaces the store calls.
 * What the store changes on a read list goes through a thin wrapper straight into the feed itself,
 * and reaches the file when SaveReadLists runs.
 */
#include "core/store/QuillboxStoreServices.h"

#include "core/qxEmailFilters.h"
#include "core/qxPreferences.h"
#include "core/qxSmartFeeds.h"

std::shared_ptr<TQuillboxStoreServices> TQuillboxStoreServices::FromPreferences(const TqxPreferences &prefs)
{
    return std::make_shared<TQuillboxStoreServices>(prefs.GetReadSpeedNormal());
}

std::shared_ptr<TqxEmailFilters> TQuillboxStoreServices::EmailFiltersFromText(const QString &xml)
{
    auto rules = std::make_shared<TqxEmailFilters>();
    try {
        rules->LoadFromText(xml);
    } catch (const Exception &) {
        // the rules read before the damaged one stay
    }
    // Handed out on both paths, so a damaged text gives a shorter rule set and not a null pointer.
    return rules;
}

QString TQuillboxStoreServices::EmailFiltersText(const TqxEmailFilters &rules) { return rules.GetXml(); }

class TSmartFeedReadLists::TReadList : public IReadList {
public:
    explicit TReadList(TqxSmartFeed &feed) : m_feed(feed) {}
    QString ReadListName() const override { return m_feed.name; }
    int32_t ReadListSourceId() const override { return m_feed.sourceid; }
    void SetReadListSourceId(int32_t id) override { m_feed.sourceid = id; }
    bool ReadListDirty() const override { return m_feed.dirty; }
    void SetReadListDirty(bool dirty) override { m_feed.dirty = dirty; }
    const TStringList &AndWords() const override { return m_feed.andwords; }
    const TStringList &OrWords() const override { return m_feed.orwords; }
    const TStringList &NotWords() const override { return m_feed.notwords; }

private:
    TqxSmartFeed &m_feed;
};

TSmartFeedReadLists::TSmartFeedReadLists(TqxSmartFeeds &feeds) : m_feeds(feeds)
{
    // One wrapper for each feed present now: a feed added later gets none, and a feed must outlive
    // the wrapper that refers to it.
    for (int i = 0; i < feeds.Count(); ++i)
        m_lists.push_back(std::make_unique<TReadList>(*feeds.GetFeed(i)));
}

// Defaulted here, where TReadList is complete, because unique_ptr must see the whole type to
// delete it.
TSmartFeedReadLists::~TSmartFeedReadLists() = default;

int TSmartFeedReadLists::ReadListCount() const { return static_cast<int>(m_lists.size()); }

// An index outside 0 to ReadListCount() - 1 makes at() throw std::out_of_range.
IReadList &TSmartFeedReadLists::GetReadList(int index) { return *m_lists.at(index); }

bool TSmartFeedReadLists::SaveReadLists()
{
    try {
        m_feeds.Save();
        return true;
    } catch (const Exception &) {
        return false;
    }
}
