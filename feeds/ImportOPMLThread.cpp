#include "feeds/ImportOPMLThread.h"

#include "core/model/qxBaseSource.h"
#include "core/model/qxCategoryCollection.h"
#include "core/qxOPML.h"
#include "core/store/CustomStorage.h"

#include <map>

TImportOPMLThread::TImportOPMLThread(const QString &fileName) : TMainDBThread(true), fileName(fileName) {}

TImportOPMLThread::~TImportOPMLThread()
{
    if (!FreeOnTerminate && Started() && !Finished()) {
        Terminate();
        WaitFor();
    }
}

void TImportOPMLThread::Execute()
{
    TqxOPML opml(fileName);
    TStringList &categories = opml.Open();
    // nesting level -> id of the last category saved there. Level 0 holds the document's title
    // and the feeds that stand directly in its body: they are the Subscriptions root itself, not
    // categories of their own (else every import nests below a folder named after the file's
    // title, and loose feeds go into a category named "\").
    std::map<int32_t, int32_t> categoryAtLevel{{0, 0}};
    const int total = categories.Count();
    for (int i = 0; i < total; ++i) {
        const auto *read = categories.ObjectAs<TOPMLCategory>(i);
        TqxCategory category;
        category.categoryName = read->name;
        category.categoryID = 0;
        if (read->level > 0) {
            if (OnProgress)
                OnProgress(this, QStringLiteral("Saving category - ") + read->name, i + 1, total);
            const auto parent = categoryAtLevel.find(read->level - 1);
            category.parentID = parent != categoryAtLevel.end() ? parent->second : 0;
            if (store) {
                store->SaveCategory(&category);
                ++categoriesSaved;
            }
            categoryAtLevel[read->level] = category.categoryID;
        }

        for (int f = 0; f < read->feeds.Count(); ++f) {
            try {
                const TOPMLFeed *feed = read->Feed(f);
                TqxBlogSource source;
                source.ID = 0;
                source.title = feed->title;
                source.url = feed->xmlUrl.isEmpty() ? feed->url : feed->xmlUrl; // kept as data, fetched later
                source.categoryID = category.categoryID;
                if (OnProgress)
                    OnProgress(this, QStringLiteral("  Saving feed - ") + feed->title, i + 1, total);
                if (store) {
                    int32_t id = 0;
                    store->SaveSource(&source, id);
                    if (id > 0)
                        ++feedsSaved;
                }
            } catch (...) {
                // a feed that cannot be saved is skipped
            }
        }
    }
    if (OnDone)
        OnDone(this);
}
