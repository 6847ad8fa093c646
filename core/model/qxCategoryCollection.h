#pragma once
// The categories of the subscription tree, in the order added, with a cursor.
#include "core/model/qxBaseSource.h"

#include <QString>
#include <memory>
#include <vector>

class TqxCategory : public TqxDB {
public:
    int32_t categoryID = 0;
    QString categoryName;
    int32_t parentID = 0; // 0 for a top-level category
    QString path;         // "Subscriptions\" then each name from the top down, each followed by "\"
};

class TqxCategoryCollection : public TqxCategory {
public:
    void Add(TqxCategory *category); // takes ownership
    int Count() const { return static_cast<int>(m_list.size()); }
    TqxCategory *GetCategory(int index) const { return m_list.at(index).get(); }
    TqxCategory *First();
    TqxCategory *Next();
    // Takes the category at the cursor out of the list and hands it back to the caller.
    std::unique_ptr<TqxCategory> DeleteCurrent();
    TqxCategory *FindByName(const QString &path);
    void Clear();

private:
    std::vector<std::unique_ptr<TqxCategory>> m_list;
    int m_cursor = 0;
};
