#pragma once
// The text of the certificate window: for each certificate of a secure page's chain, its subject
// and issuer lines and its validity dates, in the small markup of the program's text panels
// (<b>, <br>, <ind x="n">; everything else is shown as it is written).
//
// The names come from the server, which may be anyone's: every part is made inert (it can never
// form markup, break a line or reorder text), very long parts are cut, and the window says first
// whether the chain is vouched for by a certificate authority this computer trusts.
#include <QDateTime>
#include <QList>
#include <QStringList>

struct TCertificateInfo {
    QStringList subject; // one line per name part ("CN=...", "O=...")
    QStringList issuer;
    QDateTime start;
    QDateTime expiry;
};

// Whether the chain verifies against the system's trust store.
struct TChainCheck {
    enum Kind { Unknown, Trusted, SelfSigned, Untrusted };
    Kind kind = Unknown;
    QString reason; // why it is not trusted (Untrusted)
};

// Longest name part shown, and the most parts of one name.
constexpr int MaxCertificateField = 160;
constexpr int MaxCertificateFieldLines = 16;

// "<ind x=\"120\">" + line + "<br>" per line; a line holding CR breaks there, LF is dropped.
QString IndentLines(const QStringList &lines);
// A text of the server shown exactly as written: no markup, no line break, no control character,
// at most MaxCertificateField characters (then "…").
QString InertCertificateField(const QString &field);
// The chain line: "<ind x=\"10\"><b>Chain</b><ind x=\"120\">" + the verdict + "<br>"; empty for Unknown.
QString ChainCheckText(const TChainCheck &check);
// The chain line, then for each certificate: subject and issuer when present (each part inert, at
// most MaxCertificateFieldLines of them), then "Start date" and "Expiry date" (in the default date
// text); certificates of a chain follow one another.
QString CertificateText(const QList<TCertificateInfo> &chain, const TChainCheck &check = TChainCheck());
