/*
 * Exercises the in-memory model: sources, categories, articles, words and flags. The collections
 * are filled by hand, then checked through lookups by id or name and through their own First and
 * Next cursor. Much of it concerns who owns an object after it is added, refused or removed. The
 * last test covers articles that hold their texts packed and restore them on demand.
 */
#include "core/model/qxCategoryCollection.h"
#include "core/model/qxFlags.h"
#include "core/model/qxRSSItem.h"
#include "core/model/qxSourceCollection.h"
#include "core/model/Words.h"

#include <gtest/gtest.h>

namespace {
// The caller owns the new source until AddSource returns true; after a refusal it still has to
// free it.
TqxBlogSource *feed(int id, int category)
{
    auto *s = new TqxBlogSource;
    s->ID = id;
    s->categoryID = category;
    return s;
}

// Moves the collection's own cursor, so it must not be called in the middle of another First and
// Next loop over the same collection.
std::vector<int> walk(TqxSourceCollection &c)
{
    std::vector<int> ids;
    for (TqxBaseSource *s = c.First(); s; s = c.Next())
        ids.push_back(s->ID);
    return ids;
}
} // namespace

TEST(SourceCollection, OrderedByCategoryTextThenInsertion)
{
    TqxSourceCollection c;
    for (auto [id, cat] : {std::pair{1, 2}, {2, 10}, {3, 9}, {4, 10}, {5, 2}})
        ASSERT_TRUE(c.AddSource(feed(id, cat)));
    // Categories compare as text, so "10" comes before "2" and "2" before "9". Within category 10,
    // source 2 was added before source 4.
    EXPECT_EQ(walk(c), (std::vector<int>{2, 4, 1, 5, 3}));

    // Only the ID matches an existing source; the category differs. That is enough for refusal,
    // and the stored source keeps category 10.
    std::unique_ptr<TqxBlogSource> dup(feed(4, 7));
    EXPECT_FALSE(c.AddSource(dup.get())); // the caller keeps it
    EXPECT_EQ(c.Count(), 5);
    EXPECT_EQ(c.FindById(4)->categoryID, 10);
    EXPECT_EQ(c.FindById(99), nullptr);
}

TEST(SourceCollection, RemovingCategoryAndBlogIds)
{
    TqxSourceCollection c;
    c.AddSource(feed(1, 3));
    // A link source shares category 3 but must not show up among the blog ids, though removing the
    // category takes it out as well.
    auto *page = new TqxLinkSource;
    page->ID = 2;
    page->categoryID = 3;
    c.AddSource(page);
    c.AddSource(feed(3, 4));
    c.AddSource(feed(4, 3)); // the last entry of its category

    EXPECT_EQ(c.GetBlogSourceIds(3)->Values(), (QList<int32_t>{1, 4}));

    // The pointers are collected before the removal, because afterwards FindById no longer finds
    // them and nothing else here would free them.
    std::vector<std::unique_ptr<TqxBaseSource>> removed;
    for (int id : {1, 2, 4})
        removed.emplace_back(c.FindById(id)); // removal does not free
    c.RemoveCategorySources(3);
    EXPECT_EQ(walk(c), std::vector<int>{3});
    EXPECT_EQ(c.FindById(4), nullptr);

    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    // ID 3 was in use before Clear; adding it again works only if the id lookup was emptied too.
    c.AddSource(feed(3, 4));
    EXPECT_EQ(c.FindById(3)->categoryID, 4);
}

TEST(SourceCollection, RowKinds)
{
    // Empty, non-numeric and negative types fall back to Feed, while 3, 5 and 8 give None.
    const struct { const char *type; TSourceRowKind kind; } cases[] = {
        {"", TSourceRowKind::Feed}, {"x", TSourceRowKind::Feed}, {"-3", TSourceRowKind::Feed},
        {"0", TSourceRowKind::Feed}, {"1", TSourceRowKind::Feed}, {"2", TSourceRowKind::Feed},
        {"7", TSourceRowKind::Feed}, {"4", TSourceRowKind::WebPage}, {"6", TSourceRowKind::Mailbox},
        {"3", TSourceRowKind::None}, {"5", TSourceRowKind::None}, {"8", TSourceRowKind::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SourceKindOfRow(c.type), c.kind) << c.type;
}

TEST(CategoryCollection, FindByPathIgnoresCase)
{
    TqxCategoryCollection c;
    for (auto [id, path] : {std::pair{1, "Subscriptions\\News\\"}, {2, "Subscriptions\\News\\Tech\\"}}) {
        auto *cat = new TqxCategory;
        cat->categoryID = id;
        cat->path = path;
        c.Add(cat);
    }
    ASSERT_NE(c.FindByName("SUBSCRIPTIONS\\NEWS\\TECH\\"), nullptr);
    EXPECT_EQ(c.FindByName("SUBSCRIPTIONS\\NEWS\\TECH\\")->categoryID, 2);
    EXPECT_EQ(c.FindByName("Subscriptions\\Sport\\"), nullptr);
    // DeleteCurrent acts on the cursor, so First has to place it on category 1.
    c.First();
    auto taken = c.DeleteCurrent();
    EXPECT_EQ(taken->categoryID, 1);
    EXPECT_EQ(c.Count(), 1);
}

TEST(Articles, NewArticleAndScoreLevels)
{
    TqxRSSItem item;
    EXPECT_EQ(item.id, 0);
    EXPECT_EQ(item.score, -1);
    EXPECT_EQ(item.readLists.Count(), 0);
    EXPECT_TRUE(item.readLists.Sorted());

    // The pairs stand on both sides of each limit: 19 and 20, 49 and 50, 1000 and 1001. A score
    // below 0 or above 1000 gives level 0.
    const std::pair<int, int> levels[] = {{-1, 0}, {0, 3}, {19, 3}, {20, 2}, {49, 2}, {50, 1}, {1000, 1}, {1001, 0}};
    for (auto [score, level] : levels)
        EXPECT_EQ(TqxRSSItem::ScoreLevelOf(score), level) << score;
}

TEST(Articles, ExtractBySourceKeepsOthersInOrder)
{
    TqxRSSCollection c;
    for (auto [id, source] : {std::pair{1, 5}, {2, 6}, {3, 5}, {4, 6}, {5, 5}}) {
        TqxRSSItem *i = c.Add();
        i->id = id;
        i->sourceID = source;
    }
    // Extraction returns the article ids in collection order and takes those articles out, so the
    // walk below meets only 2 and 4.
    EXPECT_EQ(c.ExtractBySource(5)->Values(), (QList<int32_t>{1, 3, 5}));
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.First()->id, 2);
    EXPECT_EQ(c.Next()->id, 4);
    EXPECT_EQ(c.Next(), nullptr);
    c.DeleteById(2);
    EXPECT_EQ(c.FindById(2), nullptr);
    c.FreeItems();
    EXPECT_EQ(c.Count(), 0);
}

TEST(Words, IdsLookupsAndSortedList)
{
    TWords w;
    EXPECT_EQ(w.AddWord("apple")->id, 1);
    EXPECT_EQ(w.AddWord("Pear")->id, 2);
    // Adding a word that differs only in case makes a new entry with the next id, 3, rather than
    // returning the first.
    w.AddWord("APPLE")->wordtype = 7;
    EXPECT_EQ(w.GetWordId("Apple"), 3); // the last match
    EXPECT_EQ(w.GetWordId("fig"), 0);
    auto sorted = w.ToSortedList();
    // The sorted list merges words that differ only in case and keeps the first, so "apple"
    // carries id 1 although GetWordId answers 3.
    EXPECT_EQ(sorted->CommaText(), "apple,Pear");
    EXPECT_EQ(sorted->ObjectAs<TWord>(0)->id, 1);
}

TEST(Flags, MissingFlagGivesWhiteDefault)
{
    TqxFlags f;
    f.Add("Important", 0x0000FF, 1);
    EXPECT_EQ(f.FindFlag(1)->flagName, "Important");
    // An unknown id gives a usable default instead of null, and the count below shows that it is
    // not added to the collection.
    TqxFlag *d = f.FindFlag(42);
    EXPECT_EQ(d->flagID, -1);
    EXPECT_EQ(d->colour, 0xFFFFFF);
    EXPECT_EQ(f.Count(), 1);
}

// An article held packed gives back exactly the texts it had, whatever they hold.
TEST(RSSItem, PackedTextsComeBackExactly)
{
    // 34 characters repeated 4000 times make 136000, a long text with characters outside ASCII.
    const QString big = QStringLiteral("Lorem ipsum dolor sit amet, \u00e9t\u00e9 \u2013 ").repeated(4000);
    const QList<QPair<QString, QString>> cases = {
        {QString(), QString()},
        {QStringLiteral("plain"), QStringLiteral("<p>plain</p>")},
        {QStringLiteral("Gr\u00fc\u00dfe \u2713 \U0001F600"), QString()},
        {QString(), QStringLiteral("<b>only markup</b>")},
        {big, QStringLiteral("<div>") + big + QStringLiteral("</div>")},
    };
    for (const auto &[plain, markup] : cases) {
        SCOPED_TRACE(plain.left(20).toStdString());
        TqxRSSItem item;
        item.description = plain;
        item.htmldescription = markup;
        item.title = QStringLiteral("kept");
        item.PackTexts();
        EXPECT_TRUE(item.TextsPacked());
        EXPECT_TRUE(item.description.isEmpty());
        EXPECT_TRUE(item.htmldescription.isEmpty());
        EXPECT_EQ(item.title, "kept");
        // The second round shows that dropping the unpacked texts leaves the packed form in place,
        // ready to be unpacked again.
        for (int round = 0; round < 2; ++round) {
            item.UnpackTexts();
            EXPECT_EQ(item.description, plain);
            EXPECT_EQ(item.htmldescription, markup);
            item.DropUnpackedTexts();
            EXPECT_TRUE(item.description.isEmpty());
        }
        // The item's plain texts are empty at this moment, so the copy can get them only from the
        // packed data.
        TqxRSSItem copy = item; // a copy carries the packed texts along
        copy.UnpackTexts();
        EXPECT_EQ(copy.htmldescription, markup);
    }
    TqxRSSItem never;
    never.description = QStringLiteral("as it is");
    never.UnpackTexts(); // nothing packed: nothing changes
    never.DropUnpackedTexts();
    EXPECT_EQ(never.description, "as it is");
    EXPECT_FALSE(never.TextsPacked());
}
