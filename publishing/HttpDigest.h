#pragma once
// Answers an HTTP Digest challenge (RFC 2617, MD5 with qop "auth") with one Authorization line
// built here, so that the header is ours and testable. The line is used once: nc is always
// 00000001 and every line gets a fresh client nonce.
//
// Calling order of every user: send the request without authorization; when it is refused with
// 401, answer the challenge (the WWW-Authenticate values, one per line) for the method of the
// request about to be sent and the refused request's Request-URI, then send that request once
// more on a fresh connection with the line added. There is no further retry.
#include <QList>
#include <QMap>
#include <QString>

class TqxHttpDigest {
public:
    // One challenge of a WWW-Authenticate text: its scheme and its parameters (names in lower case).
    struct TChallenge {
        QString Scheme;
        QMap<QString, QString> Params;
    };

    // The whole "Authorization: Digest ..." line for the challenge text. The parameters come from
    // the Digest challenge of the text (another scheme's, such as a Basic one before it, take no
    // part); a text without a Digest challenge gives empty realm, nonce and qop. A value holding a
    // control character (a bare CR or LF would end the header and start another) gives an empty
    // text: the challenge is not answered.
    QString AnswerChallenge(const QString &method, const QString &userName, const QString &password,
                            const QString &uri, const QString &challenge) const;

    // The line for the given values: username, realm, nonce, uri, algorithm, response, qop, nc,
    // cnonce and, when the server sent one, opaque. An empty cnonce draws a random one. Empty when
    // any value holds a control character.
    QString BuildAuthorization(const QString &method, const QString &userName, const QString &password,
                               const QString &realm, const QString &uri, const QString &nonce, const QString &qop,
                               const QString &algorithm, const QString &opaque = QString(),
                               const QString &cnonce = QString()) const;

    // RFC 7235 challenge syntax: schemes with comma-separated name=value parameters, values bare or
    // quoted (a quoted value is kept whole, blanks, commas and escaped characters included). Line
    // breaks separate challenges like commas.
    static QList<TChallenge> ParseChallenges(const QString &text);

    // 16 lower-case hexadecimal digits, random.
    static QString NewClientNonce();

    // Splits an "Authorization: ..." line into its name and value for a request header.
    static void SplitHeaderLine(const QString &line, QString &name, QString &value);
};
