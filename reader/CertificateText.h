#pragma once
// The text of the certificate window: for each certificate of a secure page's chain, its subject
// and issuer lines and its validity dates, in the small markup of the program's text panels
// (<b>, <br>, <ind x="n">; everything else is shown as it is written).
#include <QDateTime>
#include <QList>
#include <QStringList>

struct TCertificateInfo {
    QStringList subject; // one line per name part ("CN=...", "O=...")
    QStringList issuer;
    QDateTime start;
    QDateTime expiry;
};

// "<ind x=\"120\">" + line + "<br>" per line; a line holding CR breaks there, LF is dropped.
QString IndentLines(const QStringList &lines);
// One certificate: subject and issuer when present, then "Start date" and "Expiry date" (in the
// default date text); certificates of a chain follow one another.
QString CertificateText(const QList<TCertificateInfo> &chain);
