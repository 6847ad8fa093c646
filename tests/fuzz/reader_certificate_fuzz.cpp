// Reads any bytes as the names a server puts in its certificates: one name part a line, a line
// "--" moving from the subject to the issuer and a line "==" to the chain's next certificate; the
// first line, when it is "trusted", "self-signed" or "untrusted <reason>", is the chain's verdict.
// The certificate window's text is made of them.
#include "reader/CertificateText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList lines = text.split(u'\n');
    TChainCheck check;
    const QString first = lines.first();
    if (first == QLatin1String("trusted"))
        check.kind = TChainCheck::Trusted;
    else if (first == QLatin1String("self-signed"))
        check.kind = TChainCheck::SelfSigned;
    else if (first.startsWith(QLatin1String("untrusted"))) {
        check.kind = TChainCheck::Untrusted;
        check.reason = first.mid(9);
    }
    QList<TCertificateInfo> chain(1);
    bool issuer = false;
    for (const QString &line : lines) {
        if (line == QLatin1String("==")) {
            chain.append(TCertificateInfo());
            issuer = false;
        } else if (line == QLatin1String("--")) {
            issuer = true;
        } else {
            (issuer ? chain.last().issuer : chain.last().subject).append(line);
        }
    }
    chain.first().start = QDateTime::fromSecsSinceEpoch(qint64(size) * 86400);
    (void)CertificateText(chain, check);
    for (const QString &line : lines)
        (void)InertCertificateField(line);
    return 0;
}
