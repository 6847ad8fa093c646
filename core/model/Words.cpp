/*
 * Keeps words in a vector of owned objects, so the pointers handed out stay valid while the vector
 * grows, but not after Clear. Look-ups scan linearly from the newest word back.
 */
#include "core/model/Words.h"

// Does not look for an existing entry: the same text added twice gives two words, each with count
// 1.
TWord *TWords::AddWord(const QString &text)
{
    auto word = std::make_unique<TWord>();
    word->word = text;
    word->wordcount = 1;
    word->id = static_cast<int32_t>(m_words.size()) + 1;
    m_words.push_back(std::move(word));
    return m_words.back().get();
}

TWord *TWords::FindByText(const QString &text) const
{
    for (auto it = m_words.rbegin(); it != m_words.rend(); ++it)
        if ((*it)->word.compare(text, Qt::CaseInsensitive) == 0)
            return it->get();
    return nullptr;
}

int32_t TWords::GetWordId(const QString &text) const
{
    const TWord *w = FindByText(text);
    return w ? w->id : 0;
}

TWord *TWords::FindById(int32_t id) const
{
    for (auto it = m_words.rbegin(); it != m_words.rend(); ++it)
        if ((*it)->id == id)
            return it->get();
    return nullptr;
}

std::unique_ptr<TStringList> TWords::ToSortedList() const
{
    auto list = std::make_unique<TStringList>();
    list->SetSorted(true);
    list->SetDuplicates(TDuplicates::dupIgnore);
    // The list's objects point into this collection, so they must not be used once it is cleared
    // or destroyed.
    for (const auto &w : m_words)
        list->AddObject(w->word, w.get());
    return list;
}

void TWords::Clear() noexcept { m_words.clear(); }
