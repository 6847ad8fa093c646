/*
 * Builds tree nodes from the store's categories and subscriptions. Categories must go first: each
 * placed one is recorded in categoryNodes, where later nodes look up their parent by id. Placed
 * categories are taken out of the store's collection and copied into objects the nodes own, while
 * subscription nodes point at the store's own objects, which must therefore live as long as the
 * nodes use them.
 */
#include "core/store/ReadInRSSFromDB.h"

#include "core/Stringutils.h"
#include "core/store/clsSQLite.h"
#include "platform/os/SpecialFolders.h"

#include <QFileInfo>

TReadInRSSFromDB::TReadInRSSFromDB() = default;

TReadInRSSFromDB::~TReadInRSSFromDB() = default;

void TReadInRSSFromDB::ReadAll()
{
    ReadCategories();
    ReadSources();
}

TBlogTreeNode *TReadInRSSFromDB::FindCategoryNode(int32_t categoryId) const
{
    if (categoryId == 0)
        return rootNode;
    if (!categoryNodes)
        return nullptr;
    // Ids are keyed as decimal text, so category 12 is looked up as "12", the form AddObject
    // stores.
    const int index = categoryNodes->IndexOf(QString::number(categoryId));
    return index >= 0 ? categoryNodes->ObjectAs<TBlogTreeNode>(index) : nullptr;
}

void TReadInRSSFromDB::ReadCategories()
{
    if (!categoryNodes) {
        categoryNodes = std::make_unique<TStringList>();
        categoryNodes->SetSorted(true);
        categoryNodes->SetDuplicates(TDuplicates::dupIgnore);
    }
    // Nodes of an earlier run would otherwise still be found as parents.
    categoryNodes->Clear();
    if (!preloaded)
        store->LoadCategories();
    TqxCategoryCollection &categories = store->categories;

    // A category is placed once its parent has a node; after each placement the walk starts
    // again at the first category still waiting.
    TqxCategory *category = categories.First();
    // Skips and returns to the start count as steps too. With category 1 (parent 2) and category 2
    // (parent 0), the first step skips 1, the second puts 2 under the root and the third puts 1
    // under 2. A category whose parent gets no node stays in the collection until the step limit
    // ends the loop.
    for (int step = 0; step < MaxCategorySteps && categories.Count() > 0; ++step) {
        if (!category) {
            category = categories.First();
            continue;
        }
        TBlogTreeNode *parent = FindCategoryNode(category->parentID);
        if (!parent) {
            category = categories.Next();
            continue;
        }
        // The category now belongs to this step and is destroyed at its end, hence the copies of
        // its name and ids below.
        const std::unique_ptr<TqxCategory> placed = categories.DeleteCurrent();
        TBlogTreeNode *node = tree->AddChild(parent);
        TBlogNodeData &data = tree->NodeData(node);
        data.kind = nkCategory;
        if (!data.source) {
            auto source = std::make_unique<TqxSubscription>();
            source->title = placed->categoryName;
            source->categoryID = placed->categoryID;
            // The plain pointer is taken before the move, which changes the owner but not the
            // address.
            data.source = source.get();
            data.ownedSource = std::move(source);
        }
        data.parentCategoryId = placed->parentID;
        categoryNodes->AddObject(QString::number(placed->categoryID), node);
        category = categories.First();
    }
}

void TReadInRSSFromDB::ReadSources()
{
    if (!preloaded)
        store->LoadSources();
    TqxSourceCollection &sources = store->sources;
    for (TqxBaseSource *source = sources.First(); source; source = sources.Next()) {
        TBlogTreeNode *parent = nullptr;
        if (categoryNodes) {
            const int index = categoryNodes->IndexOf(QString::number(source->categoryID));
            if (index >= 0)
                parent = categoryNodes->ObjectAs<TBlogTreeNode>(index);
        }
        // Category 0 and a category that got no node both end here, so the subscription still
        // shows, directly under the root.
        if (!parent)
            parent = rootNode;
        TBlogNodeData &data = tree->NodeData(tree->AddChild(parent));
        data.source = source;
        data.count = 0;
        data.sourceCount = source->count;
        if (auto *feed = dynamic_cast<TqxBlogSource *>(source)) {
            data.kind = nkFeed;
            data.iconIndex = LoadFavicon(feed->url);
        } else if (dynamic_cast<TqxEmailSource *>(source)) {
            data.kind = nkEmailSource;
        } else if (dynamic_cast<TqxLinkSource *>(source)) {
            data.kind = nkWebPage;
        }
        data.ready = true;
    }
}

int TReadInRSSFromDB::LoadFavicon(const QString &url)
{
    try {
        // Asked once per load, not once per feed (it looks at the disk).
        if (faviconFolder.isEmpty())
            faviconFolder = TStringutils::GetSpecialFolder(plat::CSIDL_APPDATA)
                + QStringLiteral("orlith/quillbox/favicons/");
        const QString &folder = faviconFolder;
        QString host = TStringutils::ExtractDomain(url, false);
        const int www = host.indexOf(QLatin1String("www."), 0, Qt::CaseInsensitive);
        if (www >= 0)
            host.remove(www, 4);
        const QString file = folder + host.replace(u'.', u'_') + QStringLiteral(".ico");
        if (!images || !QFileInfo(file).isFile())
            return -1;
        return images->AddIconFile(file);
    } catch (...) {
        // Whatever was thrown, the feed goes without an icon and the load of the tree carries on.
        return -1;
    }
}
