/*
 * Keeps the word dictionary's text index and its owning list in step, and starts a store with an
 * empty article collection.
 */
#include "core/store/CustomStorage.h"

bool TWordCache::Add(std::unique_ptr<TWord> word)
{
    if (!word || m_index.contains(word->word))
        return false;
    // Indexed first, as the move below empties word.
    m_index.insert(word->word, word.get());
    m_words.push_back(std::move(word));
    return true;
}

void TWordCache::Clear()
{
    m_index.clear();
    m_words.clear();
}

TCustomStorage::TCustomStorage() : items(std::make_unique<TqxRSSCollection>()) {}

TCustomStorage::~TCustomStorage() = default;
