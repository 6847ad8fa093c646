/*
 * Turns what a user types for a blog account into stored values, and checks the required fields.
 * The functions keep no state and work on plain values, so they can be called in any order; the
 * one shared object is the language list, built on first use. LanguageFromChoice and
 * ChoiceFromLanguage are a pair: what the first joins with "-", the second splits again. The two
 * check functions return their failures as a list, and an empty list means that the fields pass.
 */
#include "publishing/BlogAccountRules.h"

#include "core/Stringutils.h"

namespace blog_rules {

const QStringList &LanguageItems()
{
    static const QStringList items = [] {
        // The empty item takes index 0, so the languages start at 1.
        QStringList list{QString()};
        const char *languages[] = {
            "af Afrikaans", "be Belarusian", "bg Bulgarian", "ca Catalan", "cs Czech", "da Danish",
            "de German", "el Greek", "en English", "es Spanish", "et Estonian", "eu Basque",
            "fa Farsi", "fi Finnish", "fo Faeroese", "fr French", "gd Gaelic", "he Hebrew",
            "hi Hindi", "hr Croatian", "hu Hungarian", "id Indonesian", "is Icelandic", "it Italian",
            "ja Japanese", "ji Yiddish", "ko Korean", "lt Lithuanian", "lv Latvian", "mk FYRO Macedonian",
            "ms Malaysian", "mt Maltese", "nl Dutch", "no Norwegian", "pl Polish", "pt Portuguese",
            "rm Rhaeto-Romanic", "ro Romanian", "ru Russian", "sb Sorbian", "sk Slovak", "sl Slovenian",
            "sq Albanian", "sr Serbian", "sv Swedish", "sx Sutu", "sz Sami", "th Thai",
            "tn Tswana", "tr Turkish", "ts Tsonga\t", "uk Ukrainian", "ur Urdu", "ve Venda",
            "vi Vietnamese", "xh Xhosa", "zu Zulu"};
        for (const char *language : languages)
            list << QString::fromLatin1(language);
        return list;
    }();
    return items;
}

QString NormaliseLink(const QString &typed)
{
    QString link = typed;
    if (link.isEmpty())
        return link;
    if (!link.endsWith(u'/'))
        link += u'/';
    if (!link.contains(QLatin1String("http"), Qt::CaseInsensitive))
        link.prepend(QStringLiteral("http://"));
    return link;
}

QString HostedLink(const QString &typed)
{
    // Unlike NormaliseLink this trims and adds no scheme. An empty text becomes "/", which at one
    // character is too short for the link test in CheckHostedFields.
    QString link = typed.trimmed();
    if (!link.endsWith(u'/'))
        link += u'/';
    return link;
}

QString HostedBlogAddress(const QString &userName, const QString &link, const QString &oldAddress)
{
    const QString host = TStringutils::ExtractDomain(link, false);
    if (host.isEmpty())
        return oldAddress;
    return QStringLiteral("http://") + userName + u'.' + host;
}

QString NormaliseFtpDirectory(const QString &typed)
{
    QString folder = typed;
    // Backslashes are turned first, because the tests below look only for "/": "\www\blog" becomes
    // "/www/blog/". A lone "/" passes both tests and stays as it is.
    folder.replace(u'\\', u'/');
    if (folder.isEmpty())
        return QStringLiteral("/");
    if (!folder.startsWith(u'/'))
        folder.prepend(u'/');
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString LanguageFromChoice(const QString &item, const QString &country)
{
    // "en English" with the country " au " gives "en-au". The empty item gives "-au", which
    // ChoiceFromLanguage reads back as a country without a language.
    const QString code = item.left(2);
    const QString trimmed = country.trimmed();
    return trimmed.isEmpty() ? code : code + u'-' + trimmed;
}

LanguageChoice ChoiceFromLanguage(const QString &stored, const QStringList &items)
{
    // Pieces at "-": an empty piece before a "-" counts, a trailing empty one does not.
    QStringList pieces = stored.split(u'-');
    // Splitting an empty text yields one empty piece, which is removed here and leads to the
    // default choice. "en-" likewise shrinks to "en" and has no country.
    if (!pieces.isEmpty() && pieces.last().trimmed().isEmpty())
        pieces.removeLast();
    for (QString &piece : pieces)
        piece = piece.trimmed();
    LanguageChoice choice;
    if (pieces.isEmpty())
        return choice;
    // Filled in before the test of the language, so "-au" still delivers its country. Pieces after
    // the second are ignored.
    if (pieces.size() >= 2) {
        choice.country = pieces[1];
        choice.hasCountry = true;
    }
    const QString first = pieces[0];
    // Every text starts with an empty prefix, so without this exit the loop would select an item
    // although no language is stored.
    if (first.isEmpty())
        return choice;
    for (int i = 0; i < items.size(); ++i) {
        // With the items of LanguageItems, "en-au" stops at index 9, "en English".
        if (items[i].trimmed().startsWith(first, Qt::CaseInsensitive)) {
            choice.item = i;
            break;
        }
    }
    return choice;
}

int LenientInt(const QString &text)
{
    bool ok = false;
    // The whole text must be a number in range: " 21 " gives 21, while "21a" and an overflowing
    // value give 0.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

double LenientFloat(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

std::vector<Failure> CheckFtpFields(const FtpFields &f)
{
    std::vector<Failure> failed;
    // Records a failure and goes on, so one pass reports all failing fields, in the order of the
    // calls below.
    const auto check = [&failed](bool passes, const char *box, const char *line) {
        if (!passes)
            failed.push_back({QString::fromLatin1(box), QString::fromLatin1(line)});
    };
    check(!f.name.isEmpty(), "edtBlogName", "blog name is missing\r");
    check(!f.blogAddress.isEmpty(), "edtBlogUrl", "blog url is missing\r");
    check(f.port != 0, "edtFtpPort", "a ftp port is missing \r");
    check(!f.userName.isEmpty(), "edtFtpUserName", "a username for ftp is missing\r");
    check(!f.hostName.isEmpty(), "edtFtpHost", "host name for ftp access is missing\r");
    check(!f.description.isEmpty(), "mmBlogDescription", "blog description for ftp access is missing\r");
    check(f.country.trimmed().size() < 3, "edtCountryCode", "language for the blog is missing\r");
    return failed;
}

std::vector<Failure> CheckHostedFields(const HostedFields &f)
{
    std::vector<Failure> failed;
    const auto check = [&failed](bool passes, const char *box, const char *line) {
        if (!passes)
            failed.push_back({QString::fromLatin1(box), QString::fromLatin1(line)});
    };
    check(f.name.size() >= 2, "edtQuillboxBlogTitle", "blog name is missing\r");
    check(f.link.size() >= 2, "edtQuillboxBlogUrl", "blog url is missing\r");
    // Only an upper limit: an empty code passes, as do one or two characters, and "aus" fails.
    // Surrounding spaces do not count.
    check(f.country.trimmed().size() < 3, "edtQuillboxCountryCode", "Country code has be 2 characters, eg. au\r");
    check(f.userName.size() >= 2, "edtQuillboxUserName", "a username is missing\r");
    return failed;
}

} // namespace blog_rules
