// A web-page source through the store and back, as the program keeps it between updates.
#include "tests/core/store/StoreTestSupport.h"

#include "core/model/qxBaseSource.h"
#include "core/model/qxRSSItem.h"
#include "feeds/LinkSourceReader.h"
#include "tests/support/HttpTestServer.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

using qbtest::HttpResponse;
using qbtest::HttpTestServer;

class WebPageStoreTest : public storetest::StoreTest {};

TEST_F(WebPageStoreTest, ASavedPageYieldsArticlesAgain)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QByteArray page = "<html><body><p>The first version of the page.</p></body></html>";
    QByteArray lastModified = HttpTestServer::httpDate(now - 3600);
    HttpTestServer server;
    server.on("/page.html", [&](const qbtest::HttpRequest &) {
        return HttpResponse::ok(page, "text/html").withHeader("Last-Modified", lastModified);
    });
    server.start();

    exec("INSERT INTO tblSourceCategory (categoryID, categoryName, parentID) VALUES (1, 'Pages', 0)");
    TqxLinkSource source;
    source.title = "A page";
    source.url = server.url("/page.html");
    source.categoryID = 1;
    int32_t id = 0;
    store->SaveSource(&source, id);
    ASSERT_GT(id, 0);

    TLinkSourceReader reader;
    std::vector<std::unique_ptr<TqxRSSItem>> items;
    reader.OnItem = [&](std::unique_ptr<TqxRSSItem> item) { items.push_back(std::move(item)); };
    reader.SaveItem = [&](TqxRSSItem &item) { store->SaveItem(&item, true); };

    // One update: read (with save, as the single-source command does), then the source is saved.
    auto update = [&](TqxLinkSource &page) {
        reader.ReadWebPage(page, true);
        int32_t savedId = 0;
        store->SaveSource(&page, savedId);
    };

    update(source);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(value("SELECT count(*) FROM tblItem WHERE sourceID=" + QString::number(id)), "1");

    // The next start loads the source as the store keeps it.
    auto next = anotherStore();
    next->LoadSources();
    auto *loaded = dynamic_cast<TqxLinkSource *>(next->sources.FindById(id));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->httpContentLength, QString::number(page.size()));

    // Unchanged: the stored save time is later than the page's date.
    update(*loaded);
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(loaded->count, 0);

    // Changed after the save: a new article.
    page = "<html><body><p>The second version of the page, a little longer.</p></body></html>";
    lastModified = HttpTestServer::httpDate(now + 3600);
    update(*loaded);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(loaded->count, 1);
    EXPECT_EQ(items[1]->htmldescription, QString::fromLatin1(page));
}

} // namespace
