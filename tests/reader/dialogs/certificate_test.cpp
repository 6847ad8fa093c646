// The certificate window's text.
#include "reader/CertificateText.h"

#include <gtest/gtest.h>

TEST(CertificateText, LinesAreIndentedAndPartsAppearOnlyWhenPresent)
{
    EXPECT_EQ(IndentLines({"CN=a\rO=b\n", "C=DE"}),
              QStringLiteral("<ind x=\"120\">CN=a<br><ind x=\"120\">O=b<br><ind x=\"120\">C=DE<br>"));

    TCertificateInfo leaf;
    leaf.subject = {"CN=example.org"};
    leaf.issuer = {"CN=Example CA", "O=Example"};
    leaf.start = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    leaf.expiry = QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const QString text = CertificateText({leaf});
    EXPECT_TRUE(text.startsWith("<br><ind x=\"10\"><b>subject</b><ind x=\"120\">CN=example.org<br><br>"
                                "<ind x=\"10\"><b>issuer</b><ind x=\"120\">CN=Example CA<br>"));
    EXPECT_TRUE(text.contains("<ind x=\"10\"><b>Start date</b><ind x=\"120\">2 Jan 2026")) << text.toStdString();
    EXPECT_TRUE(text.contains("<ind x=\"10\"><b>Expiry date</b><ind x=\"120\">2 Jan 2027"));

    TCertificateInfo bare; // no names: only the dates
    EXPECT_FALSE(CertificateText({bare}).contains("subject"));
    EXPECT_EQ(CertificateText({}), QString());
}
