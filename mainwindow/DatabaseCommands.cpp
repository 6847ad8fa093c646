/*
 * Carries out database and subscription commands, reporting failure by result value where it
 * checks for it. SubscribeFeedUrl only reads the address and leaves judging and storing to
 * SubscribeChannel, so a caller that has already read the channel can enter there. New entries are
 * built in memory, saved, and then given the id that the store reports through a reference.
 */
#include "mainwindow/DatabaseCommands.h"

#include "core/qxOPML.h"
#include "core/store/clsSQLite.h"
#include "feeds/ImportOPMLThread.h"
#include "feeds/qxRDF.h"
#include "core/tree/BlogTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TNewDatabase NewDatabaseFile(const QString &name, const QString &templateFile)
{
    TNewDatabase made;
    made.path = name;
    // Only the part after the last dot counts: "news.2024" becomes "news.2024.db", while "news.DB"
    // stays. This comes before the existence test so that the test sees the final name.
    if (QFileInfo(made.path).suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) != 0)
        made.path += QStringLiteral(".db");
    if (QFileInfo::exists(made.path)) {
        made.result = TNewDatabase::Existed;
        return made;
    }
    QFile source(templateFile);
    if (!source.exists()) {
        made.error = QStringLiteral("The empty database \"%1\" is missing.").arg(templateFile);
        return made;
    }
    QDir().mkpath(QFileInfo(made.path).absolutePath());
    if (!source.copy(made.path)) {
        made.error = source.errorString();
        return made;
    }
    // QFile::copy takes over the template's permissions, so a copy of a read-only template could
    // not be written without this.
    QFile::setPermissions(made.path, QFile::ReadOwner | QFile::WriteOwner);
    made.result = TNewDatabase::Created;
    return made;
}

bool SubscribeFeedUrl(TqxSQLite &store, const QString &address, int32_t categoryId,
                      std::unique_ptr<TqxBlogSource> *made)
{
    TqxRDF reader(address);
    // A failed read becomes a null info, which SubscribeChannel answers with false before it
    // touches the store.
    const std::unique_ptr<TChannelInfo> info = reader.loaded ? reader.GetChannelInfo() : nullptr;
    return SubscribeChannel(store, address, info.get(), categoryId, made);
}

bool SubscribeChannel(TqxSQLite &store, const QString &address, const TChannelInfo *info, int32_t categoryId,
                      std::unique_ptr<TqxBlogSource> *made)
{
    if (!info)
        return false;
    uint8_t type = 0;
    switch (info->kind) {
    case fkRSS:
        type = 0;
        break;
    case fkAtom:
        type = 2;
        break;
    case fkRDF:
        type = 7;
        break;
    default:
        // An unknown kind ends here, before anything is stored.
        return false;
    }
    auto feed = std::make_unique<TqxBlogSource>();
    feed->url = address;
    feed->title = info->title;
    feed->language = info->language;
    feed->description = info->description;
    feed->sourcetype = type;
    feed->categoryID = categoryId;
    int32_t id = 0;
    store.SaveSource(feed.get(), id);
    feed->ID = id;
    // An id still at 0 after saving counts as failure, and the caller's pointer then keeps what it
    // held.
    if (made && id > 0)
        *made = std::move(feed);
    return id > 0;
}

std::unique_ptr<TqxLinkSource> NewLinkSource(TqxSQLite &store, const QString &title, const QString &address,
                                             int32_t categoryId)
{
    auto page = std::make_unique<TqxLinkSource>();
    page->url = address;
    page->title = title;
    page->ID = 0;
    page->categoryID = categoryId;
    int32_t id = 0;
    store.SaveSource(page.get(), id);
    page->ID = id;
    // The page is returned whatever the id is, so a caller must look at ID to learn whether the
    // store gave one.
    return page;
}

void ExportOpml(TBlogTree &tree, const QString &fileName)
{
    TqxOPML opml;
    opml.tree = &tree;
    opml.ExportTree(fileName, QStringLiteral("Exported from Quillbox"));
}

bool ImportOpml(TqxSQLite &store, const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    TImportOPMLThread thread(fileName);
    // The thread borrows the store, so it is set before Start, and the wait below keeps both the
    // local thread object and the store alive until the work ends.
    thread.store = &store;
    thread.Start();
    thread.WaitFor();
    // Says that the file existed and the thread was waited for, not how much was imported.
    return true;
}
