/*
 * Computes MD5 digests with Qt's QCryptographicHash, over a caller's context, in one call or
 * through a stream object. Context and stream gather bytes until a final call takes the digest and
 * then resets the hash, so later bytes begin a new digest. Raw results pass through toDigest into
 * the fixed 16-byte array.
 */
#include "core/Md5.h"

#include <algorithm>

namespace {
TMd5Digest toDigest(const QByteArray &bytes)
{
    TMd5Digest digest{};
    std::copy_n(reinterpret_cast<const uint8_t *>(bytes.constData()), std::min<qsizetype>(16, bytes.size()),
                digest.begin());
    return digest;
}
} // namespace

void Md5Init(TMd5Context &context) { context.hash.reset(); }

void Md5Update(TMd5Context &context, const void *bytes, qsizetype length)
{
    // With a length of zero or less, bytes is not touched.
    if (length > 0)
        context.hash.addData(QByteArrayView(static_cast<const char *>(bytes), length));
}

void Md5Final(TMd5Context &context, TMd5Digest &digest)
{
    digest = toDigest(context.hash.result());
    context.hash.reset();
}

TMd5Digest Md5OfString(const QString &text)
{
    return toDigest(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5));
}

QString Md5DigestToHex(const TMd5Digest &digest)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest.data()), 16).toHex());
}

qint64 TMd5Stream::Write(const void *buffer, qint64 count)
{
    const auto *bytes = static_cast<const uint8_t *>(buffer);
    // Goes through the virtual AddByte, so a subclass that overrides it sees each byte.
    for (qint64 i = 0; i < count; ++i)
        AddByte(bytes[i]);
    return count < 0 ? 0 : count;
}

void TMd5Stream::AddByte(uint8_t byte)
{
    const char c = static_cast<char>(byte);
    m_hash.addData(QByteArrayView(&c, 1));
}

TMd5Digest TMd5Stream::Final()
{
    const TMd5Digest digest = toDigest(m_hash.result());
    Reset();
    return digest;
}

QByteArray TMd5Stream::FinalText()
{
    const TMd5Digest digest = Final();
    return QByteArray(reinterpret_cast<const char *>(digest.data()), 16);
}

void TMd5Stream::Reset() { m_hash.reset(); }
