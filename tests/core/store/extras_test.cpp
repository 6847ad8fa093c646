// Flags, links, read-list members, the word search, media enclosures and the reading-log export.
#include "StoreTestSupport.h"

#include "platform/rtl/Color.h"
#include "platform/rtl/DateTime.h"

#include <QRegularExpression>

namespace {

using storetest::StoreTest;

// Every test starts from a store with two sources, ids 1 and 2, calls the store, and then checks
// either the objects it returns or the tables themselves through the fixture's SQL helpers.
// Article rows are planted directly with chosen column values, so a test controls exactly what the
// store finds. Two further fixtures build on this one: the first adds three articles and gathers
// what a search delivers through the store's callback, the second changes the two sources for the
// export. Each of them runs the SetUp of its base first, because its own statements need the rows
// planted there.
class ExtrasTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        addFeedRow(1, "One");
        addFeedRow(2, "Two");
    }
};

TEST_F(ExtrasTest, FlagsAreReadWithTheirColoursAndRewritten)
{
    auto flags = store->LoadFlags();
    // The test adds no flags itself, so the ten rows are already there after the fixture's setup.
    ASSERT_EQ(flags->Count(), 10);
    EXPECT_EQ(flags->FindFlag(1)->flagName, "Flag 1");
    EXPECT_EQ(flags->FindFlag(1)->colour, clMoneyGreen);
    EXPECT_EQ(flags->FindFlag(4)->colour, TColor(0x00D0CECE));

    flags->FindFlag(2)->flagName = QStringLiteral("Read 'later'");
    flags->FindFlag(2)->colour = clRed;
    flags->FindFlag(3)->colour = TColor(0x00123456);
    store->SaveFlags(*flags);
    // A colour with a name is stored under that name; another is written as a dollar sign and
    // eight hex digits, so 0x00123456 becomes "$00123456". The quotes in the flag name must come
    // back unchanged.
    EXPECT_EQ(rows("SELECT flagName, colour FROM tblFlags WHERE flagID IN (2, 3) ORDER BY flagID"),
              (QList<QStringList>{{"Read 'later'", "clRed"}, {"Flag 3", "$00123456"}}));
    EXPECT_EQ(count("tblFlags"), 10);

    exec("UPDATE tblFlags SET colour='no colour' WHERE flagID=5");
    // A colour text that cannot be read gives white instead of failing the whole load.
    EXPECT_EQ(store->LoadFlags()->FindFlag(5)->colour, clWhite);
}

TEST_F(ExtrasTest, SetFlagStoresTheNumberAndMinusOneRemovesIt)
{
    addItemRow(1, 1);
    store->SetFlag(1, 7);
    EXPECT_EQ(value("SELECT flagID FROM tblItem WHERE ID=1"), "7");
    // Removing a flag writes -1 into the row, the same value a freshly saved article has, and not
    // NULL.
    store->SetFlag(1, -1);
    EXPECT_EQ(value("SELECT flagID FROM tblItem WHERE ID=1"), "-1");
}

TEST_F(ExtrasTest, ALinkIsStoredOnceAndTiedToAnArticleOnce)
{
    // The outer spaces are cut off before the address is compared, so all three calls share one
    // link row. The second call repeats a tie that exists and adds nothing; the third only adds a
    // tie to article 2. No article rows exist here, so the ties do not depend on them.
    store->AddLinkToItem("  http://shared.example/page  ", 1);
    store->AddLinkToItem("http://shared.example/page", 1);
    store->AddLinkToItem("http://shared.example/page", 2);
    EXPECT_EQ(rows("SELECT url FROM tblLink"), (QList<QStringList>{{"http://shared.example/page"}}));
    EXPECT_EQ(rows("SELECT itemID FROM tblLinkOnItem ORDER BY itemID"), (QList<QStringList>{{"1"}, {"2"}}));
}

TEST_F(ExtrasTest, SharedLinksAreThoseOfSeveralSources)
{
    // Articles 1 and 3 belong to source 1, article 2 to source 2. Both links are tied to two
    // articles, but only the first is reached from two different sources, so counting articles
    // instead of sources would wrongly let the second one in.
    addItemRow(1, 1);
    addItemRow(2, 2);
    addItemRow(3, 1);
    store->AddLinkToItem("http://both.example/", 1);
    store->AddLinkToItem("http://both.example/", 2);
    store->AddLinkToItem("http://one.example/", 1);
    store->AddLinkToItem("http://one.example/", 3);
    const auto links = store->GetSharedLinks();
    QStringList found;
    for (int i = 0; i < links->Count(); ++i) {
        // The strings of this list stay empty; the data sits in the object attached to each entry.
        EXPECT_TRUE((*links)[i].isEmpty());
        const TGraphData *g = links->Item(i);
        found << g->sourceTitle + u'|' + g->url + u'|' + g->linkID;
    }
    // Sorting keeps the check independent of the order in which the store returns the entries, one
    // for each source that has the link.
    found.sort();
    EXPECT_EQ(found, (QStringList{"One|http://both.example/|1", "Two|http://both.example/|1"}));
}

TEST_F(ExtrasTest, ReadListMembershipIsNotedInTheLoadedArticlesOnce)
{
    addItemRow(1, 1);
    addItemRow(2, 1);
    // Article 1 is in two lists and article 2 in one. Article 9 is not loaded, so its row must be
    // passed over.
    exec("INSERT INTO tblSmartFeedItems (itemID, sourceID) VALUES (1, 40), (1, 41), (2, 41), (9, 40)");
    // The membership is written into the loaded articles, so the load has to come first.
    store->LoadItems(1, false, 0, 0, 0, false);
    store->LoadReadListMembership();
    EXPECT_EQ(store->items->FindById(1)->readLists.ToQStringList(), (QStringList{"40", "41"}));
    EXPECT_EQ(store->items->FindById(2)->readLists.ToQStringList(), (QStringList{"41"}));

    // Already done for this list: a second call adds nothing.
    exec("INSERT INTO tblSmartFeedItems (itemID, sourceID) VALUES (2, 42)");
    store->LoadReadListMembership();
    EXPECT_EQ(store->items->FindById(2)->readLists.Count(), 1);
    // A new list load makes it run again.
    store->LoadItems(1, false, 0, 0, 0, false);
    store->LoadReadListMembership();
    EXPECT_EQ(store->items->FindById(2)->readLists.ToQStringList(), (QStringList{"41", "42"}));
}

class SearchTest : public ExtrasTest {
protected:
    void SetUp() override
    {
        ExtrasTest::SetUp();
        // "rust" and "news" stand in the title of article 1 and in the description of article 2,
        // so the part searched decides which one is found. Article 3 has neither word and carries
        // the mark of a deleted article. The three lie on consecutive days.
        addItemRow(1, 1, {"title='Rust news'", "description='about compilers'", "dateadded_daynum=39216",
                          "density=0.5", "markItem=0"});
        addItemRow(2, 1, {"title='Cooking'", "description='rust on pans and news'", "dateadded_daynum=39217"});
        addItemRow(3, 2, {"title='Old'", "description='nothing'", "markItem=3", "dateadded_daynum=39218"});
    }
    // Runs one search and returns the ids found, in ascending order. The callback fills a local
    // list, so it is set anew on each call, and the search must have delivered everything by the
    // time it returns. Leaving both dates at 0 means no date range.
    QList<int> search(const QStringList &terms, bool inTitles, bool inDescriptions, TDateTime from = 0,
                      TDateTime to = 0)
    {
        QList<int> found;
        store->OnItem = [&](TCustomStorage *sender, std::unique_ptr<TqxRSSItem> item) {
            // A search passes no sender, so a handler must not use that argument.
            EXPECT_EQ(sender, nullptr);
            found << item->id;
            // The callback owns the article it is given. Each hit replaces the one before, so this
            // is of use only after a search with a single result.
            last = std::move(item);
        };
        TStringList list;
        list.AddStrings(terms);
        store->Search(list, inTitles, inDescriptions, from, to);
        std::sort(found.begin(), found.end());
        return found;
    }
    // Null until something is found, and not cleared between searches.
    std::unique_ptr<TqxRSSItem> last;
};

TEST_F(SearchTest, WordsAreLookedForInTheChosenParts)
{
    // Letter case does not matter: "rust" finds "Rust news".
    EXPECT_EQ(search({"rust"}, true, false), (QList<int>{1}));
    EXPECT_EQ(search({"rust"}, false, true), (QList<int>{2}));
    EXPECT_EQ(search({"rust"}, true, true), (QList<int>{1, 2}));
    EXPECT_EQ(search({"rust", "news"}, false, true), (QList<int>{2}));
    EXPECT_EQ(search({"rust", "news"}, true, false), (QList<int>{1}));
    // Article 2 lies on day 39217, exactly the lower bound, and is kept; article 1, on day 39216,
    // falls out.
    EXPECT_EQ(search({"rust"}, true, true, 39217, 39217.5), (QList<int>{2}));
    // Neither part chosen: nothing, and no failing statement either.
    EXPECT_EQ(search({"rust"}, false, false), (QList<int>{}));
    EXPECT_TRUE(LogLines().isEmpty());
    // No words: every article, deleted ones too, and no date range.
    EXPECT_EQ(search({}, true, true, 39216, 39216), (QList<int>{1, 2, 3}));
    // A word is only ever a pattern.
    EXPECT_EQ(search({"') OR 1=1 OR ('"}, true, true), (QList<int>{}));
}

TEST_F(SearchTest, FoundArticlesCarryTheirColumns)
{
    exec("UPDATE tblItem SET score=12, images=2, words=300, itemsize=1500, flesch=55, author='Cy', url='http://x/', "
         "published='yesterday', htmldescription='<p>h</p>' WHERE ID=1");
    // The word occurs only in the description of article 1, so the kept article is the one just
    // updated.
    ASSERT_EQ(search({"compilers"}, false, true), (QList<int>{1}));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->title, "Rust news");
    EXPECT_EQ(last->sourceID, 1);
    EXPECT_EQ(last->htmldescription, "<p>h</p>");
    EXPECT_EQ(last->author, "Cy");
    EXPECT_EQ(last->published, "yesterday");
    EXPECT_EQ(last->url, "http://x/");
    EXPECT_EQ(last->score, 12);
    // The density and the mark checked at the end come from the row planted in SetUp, the other
    // numbers from the update above.
    EXPECT_DOUBLE_EQ(last->density, 0.5);
    EXPECT_EQ(last->images, 2);
    EXPECT_EQ(last->words, 300);
    EXPECT_EQ(last->itemsize, 1500);
    EXPECT_EQ(last->flesch, 55);
    EXPECT_EQ(last->markItem, 0);
}

TEST_F(ExtrasTest, MediaOfTheGivenSourcesInADayRange)
{
    addItemRow(1, 1, {"title='Show 1'", "media='http://m.example/1.mp3'", "dateadded_daynum=39216"});
    addItemRow(2, 2, {"title='Show 2'", "media='http://m.example/2.mp3'", "dateadded_daynum=39217"});
    addItemRow(3, 3, {"title='Show 3'", "media='http://m.example/3.mp3'", "dateadded_daynum=39217"});
    TStringList ids;
    ids.Add("1");
    ids.Add("2");
    // Put into the statement as it stands, this text would open the condition to article 3 of
    // source 3. It must be left out while the two proper ids still work.
    ids.Add("2) OR (1=1");
    auto media = store->GetMediaItems(ids, 0, 0);
    ASSERT_EQ(media->Count(), 2);
    EXPECT_EQ((*media)[0], "1");
    EXPECT_EQ(media->Item(0)->title, "Show 1");
    EXPECT_EQ(media->Item(0)->media, "http://m.example/1.mp3");
    EXPECT_EQ(media->Item(0)->id, 1);
    // Both bounds are included, so a range of one day works. Article 3 was added on the same day,
    // but its source was not asked for.
    media = store->GetMediaItems(ids, 39217, 39217);
    ASSERT_EQ(media->Count(), 1);
    EXPECT_EQ(media->Item(0)->id, 2);
}

class ExportTest : public ExtrasTest {
protected:
    // The angle brackets in the title and the language show which elements escape their text.
    // Source 2 becomes private, which keeps its articles out of the export.
    void SetUp() override
    {
        ExtrasTest::SetUp();
        exec("UPDATE tblSource SET title='Blog <One>', language='en<gb>', domainname='http://one.example/', "
             "image='http://one.example/i.png' WHERE ID=1");
        exec("UPDATE tblSource SET private=1 WHERE ID=2");
    }
    // The export ends its lines with a carriage return alone, so the text is split there; the
    // empty piece after the last one is dropped.
    static QStringList lines(const QString &text) { return text.split(u'\r', Qt::SkipEmptyParts); }
};

TEST_F(ExportTest, NothingToExportGivesAnEmptyDocumentAndMarksNothing)
{
    // The article has a score but no reading time, and that alone keeps it out.
    addItemRow(1, 1, {"readtime=0", "score=50"});
    QString text;
    EXPECT_TRUE(store->ExportReadItems(text).isEmpty());
    EXPECT_EQ(text, "<items>\r</items>\r");
    EXPECT_EQ(count("tblItem", "WHERE uploaded=1"), 0);
}

TEST_F(ExportTest, ExportedArticlesAreTheBestReadOnesAndOnlyTheyAreMarked)
{
    // The expected order is by score and then by reading time, both falling: article 2 with 90,
    // then 3 and 1, which tie at 40 and are decided by 50 against 30 seconds. Articles 4 to 7 each
    // break one condition.
    addItemRow(1, 1, {"readtime=30", "score=40", "url='http://a/1'"});
    addItemRow(2, 1, {"readtime=10", "score=90", "url='http://a/2'"});
    addItemRow(3, 1, {"readtime=50", "score=40", "url='http://a/3'"});
    addItemRow(4, 1, {"readtime=0", "score=99"});            // not read
    addItemRow(5, 1, {"readtime=30", "score=-1"});           // not scored
    addItemRow(6, 2, {"readtime=30", "score=80"});           // private source
    addItemRow(7, 1, {"readtime=30", "score=80", "uploaded=1"}); // already uploaded
    QString text;
    const QList<int32_t> exported = store->ExportReadItems(text);
    QStringList permalinks;
    for (const QString &line : lines(text))
        if (line.startsWith("<permalink>"))
            permalinks << line;
    EXPECT_EQ(permalinks, (QStringList{"<permalink><![CDATA[http://a/2]]></permalink>",
                                       "<permalink><![CDATA[http://a/3]]></permalink>",
                                       "<permalink><![CDATA[http://a/1]]></permalink>"}));
    EXPECT_TRUE(text.contains("<item id=\"1\">\r") && text.contains("<item id=\"3\">\r"));
    EXPECT_FALSE(text.contains("<item id=\"4\">"));
    // The returned ids follow the order of the document; the caller needs them to mark the
    // articles later.
    EXPECT_EQ(exported, (QList<int32_t>{2, 3, 1}));
    // Nothing is marked by the export itself: the upload may still fail.
    EXPECT_EQ(rows("SELECT ID FROM tblItem WHERE uploaded=1 ORDER BY ID"), (QList<QStringList>{{"7"}}));
    // Marking is a separate step over exactly the ids given; article 7 was marked from the start.
    store->MarkItemsUploaded(exported);
    EXPECT_EQ(rows("SELECT ID FROM tblItem WHERE uploaded=1 ORDER BY ID"),
              (QList<QStringList>{{"1"}, {"2"}, {"3"}, {"7"}}));
}

TEST_F(ExportTest, OneItemHasEveryElementOnItsOwnLine)
{
    // A moment is a day number plus a fraction of a day, so date and time can be added: 10:30 adds
    // 0.4375.
    const double lastRead = plat::EncodeDate(2007, 5, 14) + plat::EncodeTime(10, 30, 0);
    // The curly quotes become straight ones in the title but numeric entities in the HTML, and the
    // no-break space becomes its named entity. The CDATA section inside the plain description
    // disappears with its content. The published time is converted to UTC, 09:03:07+02:00 giving
    // 07:03:07, while the last reading keeps its clock time.
    addItemRow(1, 1,
               {"readtime=42", "score=77", "url='http://a/1'", QString::fromUtf8("title='A “quoted” title'"),
                QString::fromUtf8("description='plain text <![CDATA[hidden]]>end'"),
                QString::fromUtf8("htmldescription='<p>“x”\u00a0<img src=\"http://a/p.jpg\"> y ]]> z</p>'"),
                "author='Ann ]]> Bee'", "published='2007-05-14T09:03:07+02:00'", "images=1",
                QStringLiteral("DateLastRead='%1'").arg(lastRead, 0, 'f', 10)});
    QString text;
    store->ExportReadItems(text);
    // A CDATA section ends at the first "]]>", so that sequence in a text is cut in two: the
    // section closes after "]]" and a new one opens with ">". The language stands outside CDATA
    // and therefore has its brackets escaped, while the blog title keeps them.
    EXPECT_EQ(lines(text),
              (QStringList{
                  "<items>", "<item id=\"1\">", "<permalink><![CDATA[http://a/1]]></permalink>",
                  "<title><![CDATA[A \"quoted\" title]]></title>",
                  "<description><![CDATA[plain text end]]></description>",
                  QString::fromUtf8("<htmldescription><![CDATA[<p>&#8220;x&#8221;&nbsp;<img src=\"http://a/p.jpg\"> y "
                                    "]]]]><![CDATA[> z</p>]]></htmldescription>"),
                  "<author><![CDATA[Ann ]]]]><![CDATA[> Bee]]></author>", "<published>2007-05-14 07:03:07</published>",
                  "<score>77</score>", "<feedurl><![CDATA[http://feed1.example/rss]]></feedurl>",
                  "<blogtitle><![CDATA[Blog <One>]]></blogtitle>", "<categoryname><![CDATA[Category 1]]></categoryname>",
                  "<language>en&lt;gb&gt;</language>", "<blogurl><![CDATA[http://one.example/]]></blogurl>",
                  "<blogimage><![CDATA[http://one.example/i.png]]></blogimage>", "<sourcetype>RSS</sourcetype>",
                  "<readtime>42</readtime>", "<datelastread>2007-05-14 10:30:00</datelastread>", "<images>",
                  "<image><![CDATA[http://a/p.jpg]]></image>", "</images>", "</item>", "</items>"}));
    EXPECT_FALSE(text.contains(u'\n'));
}

TEST_F(ExportTest, UnreadableDatesAndNoImages)
{
    addItemRow(1, 1, {"readtime=42", "score=7", "published='whenever'", "DateLastRead='n/a'", "images=0"});
    QString text;
    const double before = plat::Now();
    store->ExportReadItems(text);
    const QStringList l = lines(text);
    // An unreadable publishing date leaves its element empty, unlike the last reading below.
    EXPECT_TRUE(l.contains("<published></published>"));
    EXPECT_TRUE(l.contains("<images/>"));
    // A last reading that is no number is written as the time of the export.
    const QRegularExpression read(QStringLiteral("^<datelastread>(.*)</datelastread>$"));
    QString stamp;
    for (const QString &line : l)
        if (const auto m = read.match(line); m.hasMatch())
            stamp = m.captured(1);
    const QDateTime when = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(when.isValid()) << stamp.toStdString();
    // The stamp holds whole seconds, so it can lie up to a second before the moment noted. The
    // tolerance is two seconds, written as a part of the 86400 in a day.
    EXPECT_NEAR(plat::DateTimeFromQDateTime(when), before, 2.0 / 86400);
}

} // namespace
