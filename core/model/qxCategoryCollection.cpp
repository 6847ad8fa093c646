/*
 * Owns the categories and walks them with one shared cursor, which First, Next and FindByName move
 * and DeleteCurrent reads. A search inside a First/Next loop therefore disturbs that loop.
 */
#include "core/model/qxCategoryCollection.h"

void TqxCategoryCollection::Add(TqxCategory *category) { m_list.emplace_back(category); }

TqxCategory *TqxCategoryCollection::First()
{
    m_cursor = 0;
    return m_list.empty() ? nullptr : m_list.front().get();
}

TqxCategory *TqxCategoryCollection::Next()
{
    ++m_cursor;
    return m_cursor >= 0 && m_cursor < Count() ? m_list[m_cursor].get() : nullptr;
}

std::unique_ptr<TqxCategory> TqxCategoryCollection::DeleteCurrent()
{
    if (m_cursor < 0 || m_cursor >= Count())
        return nullptr;
    auto taken = std::move(m_list[m_cursor]);
    // The cursor now stands on the category that followed, and Next would step past it.
    m_list.erase(m_list.begin() + m_cursor);
    return taken;
}

TqxCategory *TqxCategoryCollection::FindByName(const QString &path)
{
    // A hit leaves the cursor on the category, ready for DeleteCurrent; a miss leaves it past the
    // end, where DeleteCurrent gives null.
    for (TqxCategory *c = First(); c; c = Next())
        if (c->path.compare(path, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TqxCategoryCollection::Clear()
{
    m_list.clear();
    m_cursor = 0;
}
