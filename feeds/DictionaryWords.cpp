#include "feeds/DictionaryWords.h"

TDictionaryWords::TDictionaryWords() : TThreadSafeStringList(true, false, false)
{
    Locked list(*this);
    list->SetDuplicates(TDuplicates::dupIgnore);
}

TDictionaryWords::~TDictionaryWords() = default;

bool TDictionaryWords::AddWord(const QString &word, int32_t wordtype, int32_t id)
{
    Locked list(*this);
    int index;
    if (list->Find(word, index))
        return false;
    auto entry = std::make_unique<TWord>();
    entry->word = word;
    entry->wordtype = wordtype;
    entry->id = id;
    list->AddObject(word, entry.get());
    m_words.push_back(std::move(entry));
    return true;
}

std::optional<TWord> TDictionaryWords::FindWord(const QString &word)
{
    Locked list(*this);
    int index;
    if (!list->Find(word, index))
        return std::nullopt;
    return *list->ObjectAs<TWord>(index);
}

TWord TDictionaryWords::AddName(const QString &name)
{
    Locked list(*this);
    if (std::optional<TWord> known = FindWord(name))
        return *known;
    AddWord(name, 15, 10000000 + list->Count());
    return *FindWord(name);
}

void TDictionaryWords::ClearWords()
{
    Locked list(*this);
    list->Clear();
    m_words.clear();
}

void TDictionaryWords::Assign(TDictionaryWords &other)
{
    if (&other == this)
        return;
    Locked mine(*this);
    Locked theirs(other);
    ClearWords();
    for (int i = 0; i < theirs->Count(); ++i) {
        const TWord *w = theirs->ObjectAs<TWord>(i);
        auto entry = std::make_unique<TWord>(*w);
        mine->AddObject(theirs->Strings(i), entry.get());
        m_words.push_back(std::move(entry));
    }
}
