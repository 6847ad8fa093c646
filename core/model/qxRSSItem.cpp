#include "core/model/qxRSSItem.h"

TqxRSSItem::TqxRSSItem() { readLists.SetSorted(true); }

void TqxRSSItem::PackTexts()
{
    // UTF-8 of both texts in one block (the plain text mostly repeats the markup's words, which
    // one compressed stream finds again), the first one's length in front.
    const QByteArray plain = description.toUtf8();
    const QByteArray markup = htmldescription.toUtf8();
    QByteArray block;
    block.reserve(4 + plain.size() + markup.size());
    const quint32 length = quint32(plain.size());
    block.append(char(length >> 24)).append(char(length >> 16)).append(char(length >> 8)).append(char(length));
    block.append(plain).append(markup);
    packedTexts = qCompress(block, 1); // speed over size: the block lives only until saved
    description = QString();
    htmldescription = QString();
}

void TqxRSSItem::UnpackTexts()
{
    if (packedTexts.isEmpty())
        return;
    const QByteArray block = qUncompress(packedTexts);
    if (block.size() < 4)
        return;
    const auto *b = reinterpret_cast<const uchar *>(block.constData());
    const qsizetype length = qsizetype((quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3]);
    if (length > block.size() - 4)
        return;
    description = QString::fromUtf8(block.constData() + 4, length);
    htmldescription = QString::fromUtf8(block.constData() + 4 + length, block.size() - 4 - length);
}

void TqxRSSItem::DropUnpackedTexts()
{
    if (packedTexts.isEmpty())
        return;
    description = QString();
    htmldescription = QString();
}

uint8_t TqxRSSItem::ScoreLevelOf(int32_t score)
{
    if (score >= 50 && score <= 1000)
        return 1;
    if (score >= 20 && score < 50)
        return 2;
    if (score >= 0 && score < 20)
        return 3;
    return 0;
}

TqxRSSItem *TqxRSSCollection::Add()
{
    m_items.push_back(std::make_unique<TqxRSSItem>());
    return m_items.back().get();
}

TqxRSSItem *TqxRSSCollection::First()
{
    m_cursor = 0;
    return m_items.empty() ? nullptr : m_items.front().get();
}

TqxRSSItem *TqxRSSCollection::Next()
{
    ++m_cursor;
    return m_cursor >= 0 && m_cursor < Count() ? m_items[m_cursor].get() : nullptr;
}

TqxRSSItem *TqxRSSCollection::FindById(int32_t id) const
{
    for (const auto &item : m_items)
        if (item->id == id)
            return item.get();
    return nullptr;
}

void TqxRSSCollection::DeleteById(int32_t id)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->id == id) {
            m_items.erase(it);
            return;
        }
    }
}

template <class Pred>
std::unique_ptr<TIntegerList> TqxRSSCollection::extract(Pred pred)
{
    auto ids = std::make_unique<TIntegerList>();
    std::vector<std::unique_ptr<TqxRSSItem>> kept;
    kept.reserve(m_items.size());
    for (auto &item : m_items) {
        if (pred(*item))
            ids->Add(item->id);
        else
            kept.push_back(std::move(item));
    }
    m_items = std::move(kept);
    return ids;
}

std::unique_ptr<TIntegerList> TqxRSSCollection::ExtractBySource(int32_t sourceId)
{
    return extract([sourceId](const TqxRSSItem &i) { return i.sourceID == sourceId; });
}

std::unique_ptr<TIntegerList> TqxRSSCollection::ExtractByCategory(int32_t categoryId)
{
    return extract([categoryId](const TqxRSSItem &i) { return i.categoryID == categoryId; });
}

void TqxRSSCollection::FreeItems() noexcept
{
    while (!m_items.empty())
        m_items.pop_back();
}
