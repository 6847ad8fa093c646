#pragma once
// All subscribed sources of one store: ordered by the text of their category id (so "10"
// comes before "9"; sources of one category in the order added), and indexed by id.
#include "core/model/IntegerList.h"
#include "core/model/qxBaseSource.h"
#include "platform/rtl/StringList.h"

#include <memory>

class TqxSourceCollection : public TqxDB {
public:
    TqxSourceCollection();
    ~TqxSourceCollection() override;
    TqxSourceCollection(const TqxSourceCollection &) = delete;
    TqxSourceCollection &operator=(const TqxSourceCollection &) = delete;

    int Count() const { return sources.Count(); }
    TqxBaseSource *First();
    TqxBaseSource *Next();

    // False (and nothing changed) when a source with that ID is already held; the caller then
    // still owns the source. On true the collection owns subscription kinds.
    bool AddSource(TqxBaseSource *source);
    TqxBaseSource *FindById(int32_t id) const;
    std::unique_ptr<TIntegerList> GetBlogSourceIds(int32_t categoryId) const;

    // Removing never frees the source object.
    void RemoveSource(int32_t id);
    void RemoveSources(const TStringList &ids);
    void RemoveCategorySources(int32_t categoryId);

    // Frees every subscription kind held, then empties the lists.
    void Clear();

    TStringList sources; // key: categoryID text; object: the source
    TStringList idIndex; // key: ID text; object: the source
    int cursor = 0;
};
