/*
 * Packs an article's two long texts into one byte block and restores them, grades scores, and runs
 * the owning list of articles. Packing stores the block before it empties the fields, and
 * unpacking fills them only after the whole block has decoded, so a failure at either end leaves
 * the article as it was. The list holds its articles by unique_ptr, so a pointer it hands out
 * stays good while the list grows or is reordered, until that article is removed. First and Next
 * share m_cursor, which nothing else moves.
 */
#include "core/model/qxRSSItem.h"

#include <lz4.h>

TqxRSSItem::TqxRSSItem() { readLists.SetSorted(true); }

namespace {

// The packed form: the plain text's UTF-8 length and both texts' UTF-8 length (4 bytes each, most
// significant first), then both texts' UTF-8 as one LZ4 block. LZ4 packs and unpacks several times
// faster than the fastest deflate, which cost a fifth of an update's work, and the markup, which
// mostly repeats the plain text, still shrinks to a fraction.
constexpr int HeaderSize = 8;

// A length of 300 is written as the bytes 0, 0, 1, 44.
void putLength(uchar *out, quint32 length)
{
    out[0] = uchar(length >> 24);
    out[1] = uchar(length >> 16);
    out[2] = uchar(length >> 8);
    out[3] = uchar(length);
}

qsizetype lengthAt(const uchar *in)
{
    // Widened to quint32 before the shift, since a first byte of 128 or more shifted by 24 would
    // overflow an int.
    return qsizetype((quint32(in[0]) << 24) | (quint32(in[1]) << 16) | (quint32(in[2]) << 8) | in[3]);
}

} // namespace

// Call it with the texts in place: the new block replaces an earlier one and holds whatever the
// two fields contain now.
void TqxRSSItem::PackTexts()
{
    QByteArray texts = description.toUtf8();
    // Counted in bytes, not characters, because UnpackTexts splits the decoded bytes here: "é"
    // counts as 2.
    const qsizetype plainLength = texts.size();
    texts += htmldescription.toUtf8();
    if (texts.size() > LZ4_MAX_INPUT_SIZE)
        return; // kept as they are
    const int bound = LZ4_compressBound(int(texts.size()));
    QByteArray block(HeaderSize + bound, Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(block.data());
    putLength(out, quint32(plainLength));
    putLength(out + 4, quint32(texts.size()));
    const int packed = LZ4_compress_default(texts.constData(), block.data() + HeaderSize, int(texts.size()), bound);
    if (packed <= 0)
        return;
    block.truncate(HeaderSize + packed);
    // The buffer was sized for the worst case; this gives back the unused rest.
    block.squeeze();
    packedTexts = std::move(block);
    description = QString();
    htmldescription = QString();
}

void TqxRSSItem::UnpackTexts()
{
    // Also the way out for an article that was never packed.
    if (packedTexts.size() < HeaderSize)
        return;
    const auto *in = reinterpret_cast<const uchar *>(packedTexts.constData());
    const qsizetype plainLength = lengthAt(in);
    const qsizetype total = lengthAt(in + 4);
    // Keeps the split inside the buffer and the int casts below in range.
    if (plainLength > total || total > LZ4_MAX_INPUT_SIZE)
        return;
    QByteArray block(total, Qt::Uninitialized);
    if (LZ4_decompress_safe(packedTexts.constData() + HeaderSize, block.data(), int(packedTexts.size() - HeaderSize),
                            int(total))
        != int(total))
        return;
    description = QString::fromUtf8(block.constData(), plainLength);
    htmldescription = QString::fromUtf8(block.constData() + plainLength, total - plainLength);
}

void TqxRSSItem::DropUnpackedTexts()
{
    // Without a block the fields are the sole copy of the texts.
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
    // Starting from -1, a first call without First yields the first article.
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

// Matching articles stay behind in the old vector and are freed when kept replaces it.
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

void TqxRSSCollection::Reorder(const std::vector<int> &order)
{
    if (order.size() != m_items.size())
        return;
    std::vector<std::unique_ptr<TqxRSSItem>> sorted;
    sorted.reserve(m_items.size());
    // A repeated index would move from an emptied pointer and leave a null entry. The order {2, 0,
    // 1} puts the third article first.
    for (int index : order)
        sorted.push_back(std::move(m_items.at(size_t(index))));
    m_items = std::move(sorted);
}

void TqxRSSCollection::FreeItems() noexcept
{
    while (!m_items.empty())
        m_items.pop_back();
}
