// "Add Subscription" from the browser: the source made, stored and held by the store's collection.
#include "reader/SubscriptionFromBrowser.h"
#include "tests/core/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

using SubscriptionTest = storetest::StoreTest;

TEST_F(SubscriptionTest, FeedsAndWebPagesJoinTheCollection)
{
    const struct {
        int format;
        const char *address, *title, *storedTitle;
        uint8_t nodeKind;
        bool feed;
    } cases[] = {
        {0, "http://a.example/rss", "A channel", "A channel", NodeKindFeed, true},
        {7, "http://b.example/rdf", "", "http://b.example/rdf", NodeKindFeed, true},
        // A web page (not validated): stored and, so that its tree node finds it, in the collection.
        {4, "http://c.example/page", "Page", "Page", NodeKindWebPage, false},
    };
    for (const auto &c : cases) {
        uint8_t kind = 0;
        TqxBaseSource *source = AddSubscriptionSource(*store, c.format, QString::fromUtf8(c.address),
                                                      QString::fromUtf8(c.title), 3, kind);
        ASSERT_NE(source, nullptr) << c.address;
        EXPECT_EQ(kind, c.nodeKind);
        EXPECT_GT(source->ID, 0);
        EXPECT_EQ(source->title, QString::fromUtf8(c.storedTitle));
        EXPECT_EQ(source->categoryID, 3);
        EXPECT_EQ(store->sources.FindById(source->ID), source) << c.address;
        EXPECT_EQ(dynamic_cast<TqxBlogSource *>(source) != nullptr, c.feed);
    }
    uint8_t kind = 9;
    EXPECT_EQ(AddSubscriptionSource(*store, 5, QStringLiteral("http://d.example/"), QString(), 3, kind), nullptr);
    EXPECT_EQ(kind, 0);
}

} // namespace
