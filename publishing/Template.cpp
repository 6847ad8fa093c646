/*
 * Lists blog templates and describes them, decides which paths the template editor may write, and
 * reduces RTF to plain text. GetTemplates passes each ".templ" file to LoadTemplate, which cuts
 * the header out with HeaderText, parses it with readHeader and yields nothing if either step
 * fails. IsSafeTemplatePath works on paths alone and needs no loaded template. RtfPlainText is a
 * separate single-pass scanner that keeps one state per open RTF group, so that leaving a group
 * brings back the settings of the group around it.
 */
#include "publishing/Template.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// The texts of the children of the root "style" element; a missing element reads as "".
struct THeaderValues {
    QString type, name, description, author, datecreated, thumbnail;
};

// On false, values may be partly filled, because elements are stored before a later XML error
// shows; the caller must then drop them.
bool readHeader(const QString &xml, THeaderValues &values)
{
    QXmlStreamReader reader(xml);
    int depth = 0;
    bool sawRoot = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isDTD())
            return false; // a header has no DTD; its entities could expand without bound
        // depth counts the open elements: the root is 1 and its children are 2. Anything nested in
        // an unknown child is at 3 or more and is passed over, so a "name" inside it cannot
        // replace the template's own name.
        if (reader.isStartElement()) {
            ++depth;
            if (depth == 1) {
                sawRoot = reader.name() == u"style";
            } else if (depth == 2 && sawRoot) {
                const auto name = reader.name();
                QString *current = name == u"type"          ? &values.type
                          : name == u"name"        ? &values.name
                          : name == u"description" ? &values.description
                          : name == u"author"      ? &values.author
                          : name == u"datecreated" ? &values.datecreated
                          : name == u"thumbnail"   ? &values.thumbnail
                                                   : nullptr;
                if (current) {
                    *current = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                    --depth; // readElementText consumed the end element
                }
            }
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    // The error test comes after the whole text is read, so a header that breaks off after its
    // last known element is refused too.
    return !reader.hasError() && sawRoot;
}

} // namespace

QString TqxTemplateUtil::HeaderText(const QString &content)
{
    const QStringList lines = content.split(u'\n');
    int open = -1;
    QString header;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Lines before the opening mark are skipped, so the header need not begin the file. The
        // mark must fill its line: a blank or a tab before it makes it ordinary text.
        if (open < 0) {
            if (line.compare(QLatin1String("<!--QUILLBOX"), Qt::CaseInsensitive) == 0)
                open = i;
            continue;
        }
        // Compared before the tabs are removed, so a line of a tab and "-->" does not close the
        // header but becomes part of it.
        if (line == u"-->")
            return header;
        // Nothing is put between the lines: "My" and "blog" on two lines of a description read as
        // "Myblog" unless a blank ends the first or begins the second.
        header += line.remove(u'\t');
    }
    return QString(); // no header, or one that never closes
}

bool TqxTemplateUtil::IsXsltType(const QString &text)
{
    return text.compare(QLatin1String("xslt"), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<TqxBlogTemplate> TqxTemplateUtil::LoadTemplate(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QString header = HeaderText(QString::fromUtf8(file.readAll()));
    THeaderValues values;
    if (header.isEmpty() || !readHeader(header, values))
        return nullptr;
    const QFileInfo info(fileName);
    auto result = std::make_unique<TqxBlogTemplate>();
    result->Name = values.name;
    // A header without a "type" element has "" here and so counts as a static-site template.
    result->Kind = IsXsltType(values.type);
    result->Author = values.author;
    result->DateCreated = values.datecreated;
    result->Description = values.description;
    // Only a file of the thumbnails folder: the value comes from the template file.
    const QString thumbnail = QFileInfo(values.thumbnail.trimmed()).fileName();
    // Only the last part of the value is used: "../other/pic.png" becomes "pic.png" in the
    // thumbnails folder. Without a name there is no path at all, rather than the path of the
    // folder.
    result->Thumbnail = thumbnail.isEmpty() ? QString()
                                            : info.absolutePath() + QStringLiteral("/thumbnails/") + thumbnail;
    result->FilePath = info.absoluteFilePath();
    return result;
}

std::vector<TqxTemplateUtil::TEntry> TqxTemplateUtil::GetTemplates(const QString &folder, bool xslt)
{
    Folder = folder;
    std::vector<TEntry> list;
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &info : files) {
        if (!info.fileName().endsWith(QLatin1String(".templ"), Qt::CaseInsensitive))
            continue;
        std::unique_ptr<TqxBlogTemplate> found = LoadTemplate(info.absoluteFilePath());
        if (!found || found->Kind != xslt)
            continue;
        // Copied while found still owns the template; the move in the next statement leaves found
        // null.
        QString name = found->Name;
        list.push_back({name, std::move(found)});
    }
    return list;
}

bool TqxTemplateUtil::IsSafeTemplatePath(const QString &folder, const QString &path)
{
    // The first character class has no dot, which keeps hidden names out. The dots allowed after
    // it could still follow one another, so ".." is refused separately below.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_ -][A-Za-z0-9_. -]*\\.templ$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!plainName.match(info.fileName()).hasMatch() || info.fileName().contains(QLatin1String("..")))
        return false;
    // The comparison below resolves links in the folder part only, so a file that is itself a link
    // has to be refused here.
    if (info.isSymLink())
        return false;
    // The canonical form resolves links and "..", so two spellings of one folder compare equal,
    // while a file in a subfolder has another parent. Only the parent is resolved, so a template
    // that is yet to be created passes.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString templates = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath gives "" for a folder that does not exist. Without the first test two
    // missing folders would count as the same one.
    return !templates.isEmpty() && parent == templates;
}

QString TemplateDetailsHtml(const TqxBlogTemplate &shown)
{
    return QStringLiteral("Author: ") + shown.Author.toHtmlEscaped() + QStringLiteral("<br><b>")
           + shown.Name.toHtmlEscaped() + QStringLiteral("</b><br>Created: ") + shown.DateCreated.toHtmlEscaped()
           + QStringLiteral("<br>") + shown.Description.toHtmlEscaped();
}

// ---- RTF ----

namespace {

// Groups whose text is never shown.
bool hiddenDestination(const QByteArray &word)
{
    static const char *const names[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer",
                                        "object", "listtable", "listoverridetable", "rsidtbl", "generator",
                                        "themedata", "datastore", "latentstyles", "xmlnstbl"};
    for (const char *name : names)
        if (word == name)
            return true;
    return false;
}

} // namespace

QString RtfPlainText(const QByteArray &rtf)
{
    if (!rtf.startsWith("{\\rtf"))
        return QString::fromUtf8(rtf);
    QString out;
    struct TState {
        bool hidden = false;
        int skipAfterUnicode = 1; // \ucN
    };
    // The bottom state is never popped, even by surplus closing braces, so stack.back() is valid
    // throughout the scan.
    std::vector<TState> stack{TState{}};
    int pendingSkip = 0; // characters of the ANSI stand-in after "\uN" still to drop
    const int n = int(rtf.size());
    int i = 0;
    const auto put = [&](QChar c) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!stack.back().hidden)
            out += c;
    };
    while (i < n) {
        const char c = rtf[i];
        if (c == '{') {
            // The new group starts with a copy of the outer state: a group inside a hidden one is
            // hidden too, and a change made in the group ends at its brace.
            stack.push_back(stack.back());
            ++i;
            // "{\*\name" marks a group a reader may skip when it does not know it.
            if (i + 1 < n && rtf[i] == '\\' && rtf[i + 1] == '*')
                stack.back().hidden = true;
            continue;
        }
        if (c == '}') {
            if (stack.size() > 1)
                stack.pop_back();
            ++i;
            continue;
        }
        // Line breaks in the source are only layout; a paragraph comes from "\par" or from a
        // backslash before the break.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            put(QChar::fromLatin1(c));
            ++i;
            continue;
        }
        // A control word or symbol.
        ++i;
        if (i >= n)
            break;
        const char s = rtf[i];
        if (s == '\\' || s == '{' || s == '}') {
            put(QChar::fromLatin1(s));
            ++i;
            continue;
        }
        if (s == '\'') {
            bool ok = false;
            const int value = rtf.mid(i + 1, 2).toInt(&ok, 16);
            if (ok)
                put(QChar::fromLatin1(char(value)));
            // Passes the quote and both digits, also when they are no hex number and nothing was
            // put out.
            i += 3;
            continue;
        }
        if (s == '~') {
            put(QChar(0x00A0));
            ++i;
            continue;
        }
        // Only one character of a CR LF pair is taken here; the main loop ignores the LF, so the
        // pair gives one line feed.
        if (s == '\r' || s == '\n') { // "\" before a line break: a paragraph
            put(u'\n');
            ++i;
            continue;
        }
        if (!((s >= 'a' && s <= 'z') || (s >= 'A' && s <= 'Z'))) {
            ++i; // "\*", "\-", "\_" and the like
            continue;
        }
        int start = i;
        while (i < n && ((rtf[i] >= 'a' && rtf[i] <= 'z') || (rtf[i] >= 'A' && rtf[i] <= 'Z')))
            ++i;
        const QByteArray word = rtf.mid(start, i - start);
        start = i;
        if (i < n && (rtf[i] == '-' || (rtf[i] >= '0' && rtf[i] <= '9'))) {
            ++i;
            while (i < n && rtf[i] >= '0' && rtf[i] <= '9')
                ++i;
        }
        const QByteArray number = rtf.mid(start, i - start);
        // Just one blank is the delimiter: in "\b  x" the second blank is text and stays.
        if (i < n && rtf[i] == ' ')
            ++i; // the delimiter belongs to the word
        if (hiddenDestination(word)) {
            stack.back().hidden = true;
        } else if (word == "par" || word == "line" || word == "row") {
            put(u'\n');
        } else if (word == "tab" || word == "cell") {
            put(u'\t');
        } else if (word == "uc") {
            // Holds for this group and the groups opened in it from here on; the closing brace
            // restores the former count.
            stack.back().skipAfterUnicode = number.toInt();
        } else if (word == "u") {
            int code = number.toInt();
            if (code < 0)
                code += 65536;
            put(QChar(char16_t(code)));
            pendingSkip = stack.back().skipAfterUnicode;
        } else if (word == "emdash") {
            put(QChar(0x2014));
        } else if (word == "endash") {
            put(QChar(0x2013));
        } else if (word == "bullet") {
            put(QChar(0x2022));
        }
    }
    return out;
}
