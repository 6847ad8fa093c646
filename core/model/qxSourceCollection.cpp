/*
 * Keeps the same source objects in two sorted string lists, one for walking them by category and
 * one for finding them by ID. Adding, removing and clearing must touch both lists, or a lookup
 * would return a source that the walk no longer shows. The keys are text made when a source is
 * added, so a later change of its ID or category does not move it.
 */
#include "core/model/qxSourceCollection.h"

TqxSourceCollection::TqxSourceCollection()
{
    // Sources of one category share a key, so equal keys must be accepted here; an ID stands once
    // in the index.
    sources.SetSorted(true);
    sources.SetDuplicates(TDuplicates::dupAccept);
    idIndex.SetSorted(true);
    idIndex.SetDuplicates(TDuplicates::dupIgnore);
}

TqxSourceCollection::~TqxSourceCollection() { Clear(); }

TqxBaseSource *TqxSourceCollection::First()
{
    cursor = 0;
    return sources.Count() > 0 ? sources.ObjectAs<TqxBaseSource>(0) : nullptr;
}

TqxBaseSource *TqxSourceCollection::Next()
{
    // The cursor starts at 0, so without a call to First this would begin at the second source.
    ++cursor;
    return cursor >= 0 && cursor < sources.Count() ? sources.ObjectAs<TqxBaseSource>(cursor) : nullptr;
}

bool TqxSourceCollection::AddSource(TqxBaseSource *source)
{
    if (!source)
        return false;
    try {
        const QString id = QString::number(source->ID);
        int index;
        // Looked up before either list is touched, so a duplicate leaves both as they were.
        if (idIndex.Find(id, index))
            return false;
        sources.AddObject(QString::number(source->categoryID), source);
        idIndex.AddObject(id, source);
        return true;
    } catch (...) {
        return false;
    }
}

TqxBaseSource *TqxSourceCollection::FindById(int32_t id) const
{
    int index;
    if (idIndex.Find(QString::number(id), index))
        return idIndex.ObjectAs<TqxBaseSource>(index);
    return nullptr;
}

std::unique_ptr<TIntegerList> TqxSourceCollection::GetBlogSourceIds(int32_t categoryId) const
{
    auto ids = std::make_unique<TIntegerList>();
    for (int i = 0; i < sources.Count(); ++i) {
        // Sources of other kinds give null here and are skipped.
        auto *blog = dynamic_cast<TqxBlogSource *>(sources.ObjectAs<TqxDB>(i));
        if (blog && blog->categoryID == categoryId)
            ids->Add(blog->ID);
    }
    return ids;
}

void TqxSourceCollection::RemoveSource(int32_t id)
{
    const int index = idIndex.IndexOf(QString::number(id));
    if (index >= 0)
        idIndex.Delete(index);
    // Runs backwards because a deletion shifts the later entries down. It reads the ID of each
    // held object, so a source may be freed only after its removal.
    for (int i = sources.Count() - 1; i >= 0; --i)
        if (sources.ObjectAs<TqxBaseSource>(i)->ID == id)
            sources.Delete(i);
}

void TqxSourceCollection::RemoveSources(const TStringList &ids)
{
    for (const QString &id : ids) {
        bool ok = false;
        const int value = id.toInt(&ok);
        // Text that is no number is skipped and the rest still go.
        if (ok)
            RemoveSource(value);
    }
}

void TqxSourceCollection::RemoveCategorySources(int32_t categoryId)
{
    // Gathered first, since RemoveSource shrinks the list this loop walks.
    TStringList ids;
    for (int i = 0; i < sources.Count(); ++i) {
        const auto *source = sources.ObjectAs<TqxBaseSource>(i);
        if (source->categoryID == categoryId)
            ids.Add(QString::number(source->ID));
    }
    RemoveSources(ids);
}

void TqxSourceCollection::Clear()
{
    for (int i = 0; i < sources.Count(); ++i) {
        auto *db = sources.ObjectAs<TqxDB>(i);
        if (dynamic_cast<TqxSubscription *>(db))
            delete db; // the collection owns the subscribed kinds
    }
    sources.Clear();
    idIndex.Clear();
}
