#pragma once
// One e-mail message read with GMime: its headers, senders and addressees, date, and the text of
// its body with transfer encodings (base64, quoted-printable) undone and character sets converted.
//
// Text whose character set is not declared (or not known) is read as UTF-8, and as Windows-1252
// when it is not valid UTF-8.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace plat {

class MimeMessage {
public:
    struct TextPart {
        QString contentType; // lower-case "type/subtype", e.g. "text/plain"
        QString text;
    };

    // Reads a message as the server sends it (a header block alone is a message without body).
    // Never raises: what cannot be read stays empty.
    static MimeMessage parse(const QByteArray &raw);

    QString subject;       // header words decoded
    QString fromAddress;   // the address of the first sender, e.g. "ann@example.org"
    QString fromText;      // the first sender as "Ann Lee <ann@example.org>", or its bare address
    QStringList to;        // every addressee of To, each written like fromText
    QString messageId;     // without angle brackets; empty when the message has none
    QDateTime date;        // in UTC; invalid when the message carries no readable date
    QString contentType;   // lower-case "type/subtype" of the body ("text/plain" when not given)
    QString text;          // the text of a body that is one text part (not an attachment)
    QList<TextPart> parts; // the text parts of a multipart body in order, attachments left out

    // The value of the first header of that name (compared without regard to case), words
    // decoded; empty when absent.
    QString header(const QString &name) const;
    const QList<QPair<QString, QString>> &headers() const { return m_headers; }

private:
    QList<QPair<QString, QString>> m_headers;
};

} // namespace plat
