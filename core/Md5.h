#pragma once
// MD5 digests (RFC 1321): an update/final interface over a context, a one-call digest of a text,
// the hexadecimal form, and a write-only stream that digests what is written to it.
//
// Texts are digested as their UTF-8 bytes.
#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <array>
#include <cstdint>

using TMd5Digest = std::array<uint8_t, 16>;

struct TMd5Context {
    QCryptographicHash hash{QCryptographicHash::Md5};
};

void Md5Init(TMd5Context &context);
void Md5Update(TMd5Context &context, const void *bytes, qsizetype length);
void Md5Final(TMd5Context &context, TMd5Digest &digest); // the context starts afresh afterwards
TMd5Digest Md5OfString(const QString &text);
QString Md5DigestToHex(const TMd5Digest &digest); // 32 lower-case hexadecimal digits

// A stream that computes the MD5 digest of every byte written to it. It cannot be read and does not
// seek. Final (and FinalText) end the digest and reset the stream for a new one.
class TMd5Stream {
public:
    TMd5Stream() = default;
    virtual ~TMd5Stream() = default;

    qint64 Write(const void *buffer, qint64 count); // returns count
    qint64 Read(void *buffer, qint64 count) { return 0; }
    qint64 Seek(qint64 offset, int origin) { return 0; }

    virtual void AddByte(uint8_t byte);
    virtual TMd5Digest Final();
    virtual QByteArray FinalText(); // the 16 digest bytes
    virtual void Reset();

private:
    QCryptographicHash m_hash{QCryptographicHash::Md5};
};
