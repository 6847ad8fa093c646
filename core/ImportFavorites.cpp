/*
 * Collects bookmarks from shortcut folders, exported HTML files and Opera hotlists as favorites in
 * one list. The import call picks a reader by browser number; the readers load text through
 * TFileUtils, parse it and move each favorite they build into the caller's list. They only add to
 * it, so several profiles or nested folders can share one list. The same section parser serves
 * shortcut files and the Firefox profile list. An unreadable shortcut or profile list is
 * tolerated, but a bookmark file that cannot be opened raises its error through to the caller.
 */
#include "core/ImportFavorites.h"

#include "core/FileUtils.h"
#include "core/Stringutils.h"
#include "platform/os/SpecialFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr int kMaxShortcutUrl = 2048;

struct IniSection {
    QString name;
    QList<QPair<QString, QString>> values;

    // The first value of the key (compared without regard to case); "" when missing.
    QString value(const QString &key) const
    {
        for (const auto &[k, v] : values)
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return v;
        return QString();
    }
};

// Sections of an initialisation file: "[name]" lines, then "key=value" lines; blanks around keys
// and values dropped, one pair of quotes around a value removed, ";" and "#" lines skipped.
QList<IniSection> ParseIni(const QString &text)
{
    QList<IniSection> sections;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            sections.append({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const int eq = line.indexOf(u'=');
        // A line without "=" or with nothing before it is no entry. A value ahead of the first
        // section has nowhere to go, and sections.back() must not be called on an empty list.
        if (eq <= 0 || sections.isEmpty())
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // The size test keeps a value that is one lone quote from counting as both its opening and
        // closing quote.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        sections.back().values.append({line.left(eq).trimmed(), value});
    }
    return sections;
}

QString IniValue(const QString &text, const QString &section, const QString &key)
{
    // The first section of that name decides, even when it lacks the key; a later one with the
    // same name is not searched.
    for (const IniSection &s : ParseIni(text))
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return s.value(key);
    return QString();
}

// The character references of HTML attribute values and text: the five named ones and numeric
// ones. Anything else stays as it is.
QString DecodeEntities(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            const int semi = text.indexOf(u';', i + 1);
            // The name must not be empty, and the ";" may be at most 10 places after the "&". The
            // longest plain hexadecimal form, "&#x10FFFF;", needs 9. An ordinary "&" in an address
            // with a distant ";" is thus left alone.
            if (semi > i + 1 && semi - i <= 10) {
                const QString name = text.mid(i + 1, semi - i - 1);
                QString replacement;
                if (name == QLatin1String("amp"))
                    replacement = QStringLiteral("&");
                else if (name == QLatin1String("lt"))
                    replacement = QStringLiteral("<");
                else if (name == QLatin1String("gt"))
                    replacement = QStringLiteral(">");
                else if (name == QLatin1String("quot"))
                    replacement = QStringLiteral("\"");
                else if (name == QLatin1String("apos"))
                    replacement = QStringLiteral("'");
                else if (name.startsWith(u'#')) {
                    bool ok = false;
                    const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X') ? name.mid(2).toUInt(&ok, 16)
                                                                                             : name.mid(1).toUInt(&ok, 10);
                    // Zero, surrogates and numbers above 0x10FFFF are no usable characters. The
                    // replacement then stays empty and the reference is copied as written.
                    if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                        const char32_t c = code;
                        replacement = QString::fromUcs4(&c, 1);
                    }
                }
                if (!replacement.isEmpty()) {
                    out += replacement;
                    // Going on after the ";" means that a decoded "&" is not read again:
                    // "&amp;lt;" gives "&lt;", not "<".
                    i = semi;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

QString WithSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

bool IsWebAddress(const QString &address)
{
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString FirefoxFolder()
{
    // The profile folder has to end in "/" already, as nothing is put between the two parts.
    return TStringutils::GetSpecialFolder(plat::CSIDL_PROFILE) + QStringLiteral(".mozilla/firefox/");
}

} // namespace

std::unique_ptr<TFavoriteList> TImportFavorites::Import(int browser)
{
    auto list = std::make_unique<TFavoriteList>();
    switch (browser) {
    case InternetExplorer:
        ReadShortcutFolder(TStringutils::GetSpecialFolder(plat::CSIDL_FAVORITES), *list);
        break;
    case Firefox:
        for (const QString &profile : FirefoxProfileFolders()) {
            const QString bookmarks = profile + QStringLiteral("bookmarks.html");
            if (QFileInfo::exists(bookmarks))
                ReadFirefoxBookmarks(bookmarks, *list);
        }
        break;
    case Opera:
        if (QFileInfo::exists(OperaBookmarkFile()))
            ReadOperaBookmarks(OperaBookmarkFile(), *list);
        break;
    default:
        break;
    }
    return list;
}

void TImportFavorites::ReadShortcutFolder(const QString &folder, TFavoriteList &list)
{
    const QString path = WithSlash(folder);
    const QDir dir(path);
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.url")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files) {
        auto favorite = std::make_unique<TFavorite>();
        try {
            favorite->url = IniValue(TFileUtils::LoadFileToString(file.filePath()), QStringLiteral("InternetShortcut"),
                                     QStringLiteral("URL"))
                                .left(kMaxShortcutUrl);
        } catch (const EFOpenError &) {
            // An unreadable shortcut is listed without its address.
        }
        favorite->folder = path;
        // The name filter admits only names ending in ".url", so exactly those four characters are
        // cut.
        favorite->title = file.fileName().chopped(4);
        // The address is copied before the favorite is moved. Read inside the call it could come
        // from an emptied pointer, because the order in which arguments are evaluated is not
        // fixed.
        const QString key = favorite->url;
        list.AddFavorite(key, std::move(favorite));
    }
    // Only the folder's own files count here, so a folder holding nothing but subfolders still
    // gets its entry and shows up in the list.
    if (files.isEmpty()) {
        auto favorite = std::make_unique<TFavorite>();
        favorite->folder = path;
        list.AddFavorite(QString(), std::move(favorite));
    }
    const QFileInfoList subfolders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // Following links could lead back to a parent folder and make the recursion endless.
    for (const QFileInfo &sub : subfolders)
        if (!sub.fileName().startsWith(u'.') && !sub.isSymLink())
            ReadShortcutFolder(sub.filePath(), list);
}

void TImportFavorites::ReadFirefoxBookmarks(const QString &fileName, TFavoriteList &list)
{
    const QString html = TFileUtils::LoadFileToString(fileName);
    // An anchor tag with its text, up to the next tag.
    const QRegularExpression anchor(QStringLiteral("<A[^<]+"));
    // The address is the link's own (not that of its icon or of words in its title).
    const QRegularExpression href(QStringLiteral("\\sHREF\\s*=\\s*\"([^\"]*)\""), QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator it = anchor.globalMatch(html);
    while (it.hasNext()) {
        const QString text = it.next().captured(0);
        const int gt = text.indexOf(u'>');
        const QRegularExpressionMatch link = href.match(gt >= 0 ? text.left(gt) : text);
        if (!link.hasMatch())
            continue;
        // Entities are decoded only after the tag and its text have been cut apart, so a "&lt;" or
        // "&gt;" in a title cannot be mistaken for markup.
        const QString address = DecodeEntities(link.captured(1));
        if (!address.startsWith(QLatin1String("http://")))
            continue;
        auto favorite = std::make_unique<TFavorite>();
        favorite->url = address;
        // The match ends before the next "<", so the text after ">" is the title. A tag that is
        // never closed gives an empty one.
        favorite->title = gt >= 0 ? DecodeEntities(text.mid(gt + 1)).trimmed() : QString();
        list.AddFavorite(QString(), std::move(favorite));
    }
}

// Works as a small state machine over lines. A "#" line opens an entry, the "key=value" lines
// after it fill it, and a blank line, a "-", another "#" line or the end of the text finishes it.
// Folders stay open beyond their own entry until their "-" line, which is why they are tracked on
// a separate stack.
void TImportFavorites::ReadOperaBookmarks(const QString &fileName, TFavoriteList &list)
{
    const QString text = TFileUtils::LoadFileToString(fileName);
    enum class Entry { None, Url, Folder, Other };
    Entry entry = Entry::None;
    QString name;
    QString url;
    std::vector<bool> trash; // one per open folder: whether it is the trash
    auto finishEntry = [&] {
        // One trash folder among the open ones is enough, so bookmarks in subfolders of the trash
        // are left out as well.
        const bool inTrash = std::find(trash.begin(), trash.end(), true) != trash.end();
        if (entry == Entry::Url && !inTrash && IsWebAddress(url)) {
            auto favorite = std::make_unique<TFavorite>();
            favorite->title = name;
            favorite->url = url;
            list.AddFavorite(QString(), std::move(favorite));
        }
        // Resetting everything makes a second call in a row harmless and keeps a name from passing
        // to the next entry.
        entry = Entry::None;
        name.clear();
        url.clear();
    };

    // "\r\n" must come first in the pattern. Split as two breaks, it would put an empty line after
    // each line and end every entry before its values are read.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            finishEntry();
        } else if (line == u'-') {
            // The entry is finished before the folder is closed, because it still belongs to that
            // folder and must be judged by its trash mark.
            finishEntry();
            // A "-" with no folder open is ignored, as pop_back on an empty vector is undefined.
            if (!trash.empty())
                trash.pop_back();
        } else if (line.startsWith(u'#')) {
            finishEntry();
            if (line.compare(QLatin1String("#URL"), Qt::CaseInsensitive) == 0) {
                entry = Entry::Url;
            } else if (line.compare(QLatin1String("#FOLDER"), Qt::CaseInsensitive) == 0) {
                entry = Entry::Folder;
                // The folder starts as not trash, since the line that marks it follows later among
                // its values. trash.back() is valid there: the entry is Folder only after this
                // push, and closing a folder resets it first.
                trash.push_back(false);
            } else {
                // Values of other entry kinds are skipped, so their names do not end up in a
                // bookmark.
                entry = Entry::Other;
            }
        } else {
            const int eq = line.indexOf(u'=');
            if (eq <= 0)
                continue;
            const QString key = line.left(eq).trimmed();
            const QString value = line.mid(eq + 1);
            if (entry == Entry::Url && key.compare(QLatin1String("NAME"), Qt::CaseInsensitive) == 0)
                name = value.trimmed();
            else if (entry == Entry::Url && key.compare(QLatin1String("URL"), Qt::CaseInsensitive) == 0)
                url = value.trimmed();
            else if (entry == Entry::Folder && key.compare(QLatin1String("TRASH FOLDER"), Qt::CaseInsensitive) == 0 &&
                     value.trimmed().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0)
                trash.back() = true;
        }
    }
    // The text may end without a blank line, and the last bookmark would then be lost.
    finishEntry();
}

QStringList TImportFavorites::FirefoxProfileFolders()
{
    const QString base = FirefoxFolder();
    const QString iniFile = base + QStringLiteral("profiles.ini");
    QStringList folders;
    if (!QFileInfo(iniFile).isFile())
        return folders;
    QString ini;
    try {
        ini = TFileUtils::LoadFileToString(iniFile);
    } catch (const EFOpenError &) {
        return folders;
    }
    for (const IniSection &section : ParseIni(ini)) {
        // Sections with other names hold no profile and are passed over.
        if (!section.name.startsWith(QLatin1String("Profile"), Qt::CaseInsensitive))
            continue;
        const QString path = section.value(QStringLiteral("Path"));
        if (path.isEmpty())
            continue;
        // A missing "IsRelative" counts as relative, but an absolute path is taken as it is
        // whatever the flag says.
        const bool relative = section.value(QStringLiteral("IsRelative")) != QLatin1String("0") && QDir::isRelativePath(path);
        // cleanPath brings different spellings of a folder to one form, so that the duplicate test
        // below finds them. It also drops a trailing "/", which is then put back.
        const QString folder = WithSlash(QDir::cleanPath(relative ? base + path : path));
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

QString TImportFavorites::OperaBookmarkFile()
{
    return TStringutils::GetSpecialFolder(plat::CSIDL_PROFILE) + QStringLiteral(".opera/bookmarks.adr");
}
