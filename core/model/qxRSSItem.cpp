#include "core/model/qxRSSItem.h"

#include <zlib.h>

TqxRSSItem::TqxRSSItem() { readLists.SetSorted(true); }

namespace {

// The packed form: the plain text's UTF-8 length (4 bytes), then both texts' UTF-8 deflated raw.
// A small window and hash suit texts of a few kilobytes; setting up zlib's defaults (a quarter of a
// megabyte, cleared on every start) would cost more than the compression itself. One stream per
// thread, reset for each text.
constexpr int WindowBits = 12;
constexpr int MemLevel = 2;

struct Deflater {
    z_stream stream{};
    bool ready = false;
    Deflater() { ready = deflateInit2(&stream, 1, Z_DEFLATED, -WindowBits, MemLevel, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~Deflater()
    {
        if (ready)
            deflateEnd(&stream);
    }
};

struct Inflater {
    z_stream stream{};
    bool ready = false;
    Inflater() { ready = inflateInit2(&stream, -WindowBits) == Z_OK; }
    ~Inflater()
    {
        if (ready)
            inflateEnd(&stream);
    }
};

} // namespace

void TqxRSSItem::PackTexts()
{
    thread_local Deflater deflater;
    if (!deflater.ready || deflateReset(&deflater.stream) != Z_OK)
        return; // kept as they are
    const QByteArray plain = description.toUtf8();
    const QByteArray markup = htmldescription.toUtf8();
    QByteArray block(4 + qsizetype(deflateBound(&deflater.stream, uLong(plain.size() + markup.size()))) + 16,
                     Qt::Uninitialized);
    const quint32 length = quint32(plain.size());
    auto *out = reinterpret_cast<uchar *>(block.data());
    out[0] = uchar(length >> 24);
    out[1] = uchar(length >> 16);
    out[2] = uchar(length >> 8);
    out[3] = uchar(length);
    z_stream &z = deflater.stream;
    z.next_out = out + 4;
    z.avail_out = uInt(block.size() - 4);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    z.avail_in = uInt(plain.size());
    if (deflate(&z, Z_NO_FLUSH) != Z_OK && z.avail_in != 0)
        return;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(markup.constData()));
    z.avail_in = uInt(markup.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        return;
    block.truncate(4 + qsizetype(z.total_out));
    block.squeeze();
    packedTexts = std::move(block);
    description = QString();
    htmldescription = QString();
}

void TqxRSSItem::UnpackTexts()
{
    if (packedTexts.size() < 4)
        return;
    thread_local Inflater inflater;
    const auto *in = reinterpret_cast<const uchar *>(packedTexts.constData());
    const qsizetype length = qsizetype((quint32(in[0]) << 24) | (quint32(in[1]) << 16) | (quint32(in[2]) << 8) | in[3]);
    if (!inflater.ready || inflateReset(&inflater.stream) != Z_OK)
        return;
    z_stream &z = inflater.stream;
    z.next_in = const_cast<Bytef *>(in + 4);
    z.avail_in = uInt(packedTexts.size() - 4);
    QByteArray block;
    block.resize(qMax<qsizetype>(length * 3, 4096));
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(block.data()) + z.total_out;
        z.avail_out = uInt(block.size() - qsizetype(z.total_out));
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_OK && z.avail_out == 0)
            block.resize(block.size() * 2);
        else if (rc == Z_BUF_ERROR && z.avail_out == 0) {
            block.resize(block.size() * 2);
            rc = Z_OK;
        }
    }
    if (rc != Z_STREAM_END || length > qsizetype(z.total_out))
        return;
    description = QString::fromUtf8(block.constData(), length);
    htmldescription = QString::fromUtf8(block.constData() + length, qsizetype(z.total_out) - length);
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

void TqxRSSCollection::Reorder(const std::vector<int> &order)
{
    if (order.size() != m_items.size())
        return;
    std::vector<std::unique_ptr<TqxRSSItem>> sorted;
    sorted.reserve(m_items.size());
    for (int index : order)
        sorted.push_back(std::move(m_items.at(size_t(index))));
    m_items = std::move(sorted);
}

void TqxRSSCollection::FreeItems() noexcept
{
    while (!m_items.empty())
        m_items.pop_back();
}
