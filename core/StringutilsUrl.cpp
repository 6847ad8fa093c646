// Address checks, address parts, URL encoding and link harvests of TStringutils.
#include "core/Stringutils.h"

#include "platform/rtl/PerlRegEx.h"

namespace {

// A list that keeps itself sorted (without regard to case) and drops duplicates silently.
TStringList sortedList()
{
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(TDuplicates::dupIgnore);
    return list;
}

// The text from the last "/" up to, not including, the last character (the whole text when it holds
// no "/") names a file when it contains a ".". Gives the 0-based index of that last "/" (-1: none).
bool namesFile(const QString &address, qsizetype &lastSlash)
{
    lastSlash = address.lastIndexOf(u'/');
    const qsizetype from = lastSlash < 0 ? 0 : lastSlash;
    return address.mid(from, address.size() - 1 - from).contains(u'.');
}

} // namespace

bool TStringutils::IsUrl(const QString &text)
{
    const QString s = text.trimmed().toLower();
    if (s.size() < 10)
        return false;
    if (s.endsWith(u'.') || s.contains(QLatin1String("..")) || s.contains(u' '))
        return false;
    // Control characters and everything beyond ASCII are refused, so a host or path with other
    // letters must already be encoded.
    for (const QChar c : s)
        if (c.unicode() <= 32 || c.unicode() >= 127)
            return false;
    // "ttp" from the second character on, more than 10 characters, the first "." after position 7.
    const qsizetype ttp = s.indexOf(QLatin1String("ttp"));
    const qsizetype dot = s.indexOf(u'.');
    if (ttp < 1 || s.size() <= 10 || dot + 1 <= 7)
        return false;
    QString rest = s;
    rest.remove(QLatin1String("http://"));
    rest.remove(QLatin1String("https://"));
    const qsizetype colon = rest.indexOf(u':');
    if (colon < 0)
        return true;
    const qsizetype restDot = rest.indexOf(u'.');
    return restDot >= 0 && restDot < colon; // a port after a dotted host
}

QString TStringutils::GetUrlScheme(const QString &address)
{
    const qsizetype p = address.indexOf(QLatin1String("//"));
    return p < 1 ? QString() : address.left(p - 1);
}

QString TStringutils::ExtractDomain(const QString &address, bool withScheme)
{
    const QString scheme = GetUrlScheme(address);
    QString host = address;
    host.remove(scheme + QStringLiteral("://"), Qt::CaseInsensitive);
    const qsizetype slash = host.indexOf(u'/');
    if (slash >= 0)
        host.truncate(slash);
    return withScheme ? scheme + QStringLiteral("://") + host : host;
}

QString TStringutils::GetUrlFolder(const QString &address)
{
    qsizetype lastSlash;
    if (!namesFile(address, lastSlash))
        return address;
    return address.left(lastSlash + 1); // empty without any "/"
}

// When no file is named the whole trimmed address comes back, so a result that is not empty does
// not prove that there is a file name.
QString TStringutils::GetUrlFileName(const QString &address)
{
    qsizetype lastSlash;
    if (!namesFile(address, lastSlash))
        return address.trimmed();
    return address.mid(lastSlash + 1).trimmed();
}

// Takes off one slash at most, and before trimming: "a//" gives "a/", and a slash followed by a
// blank stays.
QString TStringutils::RemoveTrailingSlash(const QString &text)
{
    QString out = text;
    if (out.endsWith(u'/'))
        out.chop(1);
    return out.trimmed();
}

QString TStringutils::UrlEncode(const QString &text, bool blankAsPlus)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    // Works on UTF-8 bytes, so "é" becomes "%C3%A9". Everything but letters, digits and the blank
    // is escaped, "/" and ":" included, which makes this fit for a single value and not for a
    // whole address.
    for (const char ch : text.toUtf8()) {
        // Where char is signed, bytes from 0x80 up would be negative and index outside the hex
        // table.
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) {
            out += QChar(b);
        } else if (b == ' ') {
            out += blankAsPlus ? QStringLiteral("+") : QStringLiteral("%20");
        } else {
            out += u'%';
            out += QChar(hex[b >> 4]);
            out += QChar(hex[b & 0x0F]);
        }
    }
    return out;
}

TStringList TStringutils::ExtractLinks(const QString &html, const QString &base)
{
    TStringList out;
    TPerlRegEx re;
    re.SetOptions(preCaseLess | preExtended);
    // The first class admits quotes and blanks, so a match can run on over later attributes: <a
    // href="a.html" class="x"> gives everything from href= to the ">". The steps in the loop cut
    // the address out of that.
    re.SetRegEx(QStringLiteral(R"((href=){1}[^!@#$%&*()<>]+[ >"<#'])"));
    re.SetSubject(html);
    if (!re.Match())
        return out;
    do {
        QString link = re.MatchedText();
        const qsizetype h = link.indexOf(QLatin1String("href="), 0, Qt::CaseInsensitive);
        if (h >= 0)
            link.remove(h, 5);
        const qsizetype gt = link.indexOf(u'>');
        if (gt >= 0)
            link.remove(gt, 1);
        const qsizetype lt = link.indexOf(u'<');
        if (lt >= 0)
            link.remove(lt, 1);
        link.remove(u'"');
        link.remove(u'#');
        link.remove(u'\'');
        // Removing the quotes left "a.html class=x"; what follows the first blank belongs to other
        // attributes. The cut comes before the test for "http", so that a later attribute cannot
        // make a relative link look absolute.
        const qsizetype blank = link.indexOf(u' ');
        if (blank >= 0)
            link.truncate(blank + 1);
        if (!link.contains(QLatin1String("http")))
            link = base + RemoveTrailingSlash(link);
        out.Add(link);
    } while (re.MatchAgain());
    return out;
}

TStringList TStringutils::FindFeedLinks(const QString &html, const QString &siteRoot, const QString &pageBase)
{
    TStringList out;
    TPerlRegEx &re = regex();
    // Without preCaseLess the patterns match lower-case tags and attributes only.
    re.SetOptions(0);
    re.SetRegEx(QStringLiteral(R"(<link[^>]*(application/(rss|atom)\+xml)[^>]*>)"));
    re.SetSubject(html);
    // All tags are gathered before any is examined, because the loop below gives the same
    // expression object a new pattern and subject, which would break off a running MatchAgain.
    QStringList tags;
    if (re.Match()) {
        do
            tags.append(re.MatchedText().trimmed());
        while (re.MatchAgain());
    }
    for (const QString &tag : tags) {
        re.SetRegEx(QStringLiteral(R"(href=["']{0,1}[^">']+)"));
        re.SetSubject(tag);
        if (!re.Match())
            continue;
        QString address = re.MatchedText();
        const qsizetype h = address.indexOf(QLatin1String("href="), 0, Qt::CaseInsensitive);
        if (h >= 0)
            address.remove(h, 5);
        address.remove(u'\'');
        address.remove(u'"');
        address = address.trimmed();
        if (!address.toLower().contains(QLatin1String("http")))
            address = (address.startsWith(u'/') ? siteRoot : pageBase) + address;
        if (!address.isEmpty())
            out.Add(address);
    }
    return out;
}

TStringList TStringutils::ExtractImageUrls(const QString &html)
{
    TStringList out;
    TPerlRegEx re;
    re.SetOptions(preCaseLess);
    // The extension must stand directly before a quote or ">", so src="a.png" is found and
    // src="a.png?x=1" is not. The address may not contain a blank.
    re.SetRegEx(QStringLiteral(R"(src=['"][^ ]*(jpg|png|gif|jpeg|bmp)["'>])"));
    re.SetSubject(html);
    if (!re.Match())
        return out;
    do {
        QString address = re.MatchedText();
        address.remove(QLatin1String("src="));
        address.remove(u'"');
        address.remove(u'\'');
        out.Add(address);
    } while (re.MatchAgain());
    return out;
}

TStringList TStringutils::ExtractFileLinks(const QString &html)
{
    TStringList out = sortedList();
    TPerlRegEx &re = regex();
    re.SetOptions(0);
    re.SetRegEx(QStringLiteral(R"(file:///.*")"));
    re.SetSubject(html);
    if (!re.Match()) {
        // No match gives a list with one empty string, so a Count of 0 is not the sign for
        // "nothing found" here, unlike in ExtractLocalFilePaths.
        out.Add(QString());
        return out;
    }
    do {
        QString link = re.MatchedText();
        link.remove(u'"');
        out.Add(link.trimmed());
    } while (re.MatchAgain());
    return out;
}

TStringList TStringutils::ExtractLocalFilePaths(const QString &text)
{
    TStringList out = sortedList();
    TPerlRegEx re;
    re.SetRegEx(QStringLiteral(R"((file:///|[a-zA-Z]:(/|\\))[a-zA-Z0-9][^'">]*()\.[a-zA-Z0-9]{2,4}("|'|$| ))"));
    re.SetSubject(text);
    if (!re.Match())
        return out;
    do
        out.Add(StripQuotes(re.MatchedText()));
    while (re.MatchAgain());
    return out;
}
