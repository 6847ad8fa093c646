// Whatever HTML comes in, the importer's output goes through the parser without an error, as
// a document load (paragraph ensured, nesting checked) and as a paste (nothing checked), and
// what the parser builds of it carries no script.
#include "htmldoc/zpHtmlImporter.h"
#include "htmldoc/zpHtmlParser.h"

#include "tests/htmldoc/PrintQString.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// At most this many files of the machine's documentation, read up to this size each, so that
// the run stays short however much documentation is installed.
constexpr int kMaxSystemFiles = 150;
constexpr qint64 kMaxSystemFileSize = 512 * 1024;

QString readText(const QString &path, qint64 maxSize = -1)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(maxSize < 0 ? file.readAll() : file.read(maxSize));
}

// Attributes a browser follows as addresses.
bool isAddressAttribute(const QString &name)
{
    static const QStringList names = {
        "href",       "src",     "lowsrc",     "dynsrc", "action",   "formaction",
        "background", "cite",    "longdesc",   "usemap", "codebase", "data",
        "poster",     "profile", "xlink:href", "srcset", "archive",  "classid"};
    return names.contains(name);
}

// Script left in the content: script tags, event attributes, script addresses.
QStringList scriptIn(const TzpDataChunk &chunk)
{
    QStringList found;
    for (const TzpChunkElement *e = chunk.First; e; e = e->Next) {
        if (e->Kind != zpElementTag)
            continue;
        const TzpHtmlTag &tag = *e->Tag;
        if (tag.GetTagName() == QLatin1String("script"))
            found << tag.GetTagText();
        for (int i = 0; i < tag.GetAttributeCount(); ++i) {
            const QString name = tag.GetAttributeNameAt(i);
            QString value;
            for (const QChar c : tag.GetAttributeValueAt(i))
                if (c.unicode() > 0x20)
                    value += c.toLower();
            if (name.startsWith(QLatin1String("on")) ||
                (isAddressAttribute(name) && (value.startsWith(QLatin1String("javascript:")) ||
                                              value.startsWith(QLatin1String("vbscript:")))))
                found << tag.GetTagText();
        }
    }
    return found;
}

// Imports and parses the text both ways; failures name the source.
void importAndParse(const QString &html, const QString &source)
{
    TzpHtmlImporter importer;
    for (const bool load : {true, false}) {
        const QString imported = importer.Import(html, load);
        TzpHtmlParser parser(QStringLiteral("<!-- EDITING POSITION -->"));
        std::unique_ptr<TzpDataChunk> content;
        try {
            content = parser.Parse(imported, load);
        } catch (const Exception &e) {
            ADD_FAILURE() << source.toStdString() << (load ? " (load): " : " (paste): ")
                          << e.Message.toStdString() << "\nimported:\n"
                          << imported.toStdString();
            continue;
        }
        ASSERT_TRUE(content);
        const QStringList script = scriptIn(*content);
        EXPECT_TRUE(script.isEmpty())
            << source.toStdString() << ": " << script.join(u' ').toStdString();
    }
}

} // namespace

TEST(ImporterRobustness, CorpusOfForeignHtmlParses)
{
    const QDir dir(QStringLiteral(QB_TEST_DATA));
    const QStringList files = dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 10) << "corpus missing in " << QB_TEST_DATA;
    for (const QString &name : files) {
        const QString html = readText(dir.filePath(name));
        ASSERT_FALSE(html.isEmpty()) << name.toStdString();
        importAndParse(html, name);
    }
}

TEST(ImporterRobustness, PiecesOfTheCorpusParse)
{
    // Cut anywhere, as a clipboard fragment or a broken download is: inside tags, comments,
    // attribute values and entity references. Each line alone, too: in a whole file the
    // blocks left open early hide what the nesting check would say about later lines.
    const QDir dir(QStringLiteral(QB_TEST_DATA));
    for (const QString &name : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        const QString html = readText(dir.filePath(name));
        for (int cut = 0; cut < html.size(); cut += 7)
            importAndParse(html.left(cut), name + QStringLiteral(" cut at %1").arg(cut));
        const QStringList lines = html.split(u'\n');
        for (int i = 0; i < lines.size(); ++i)
            importAndParse(lines[i], name + QStringLiteral(" line %1").arg(i + 1));
    }
}

TEST(ImporterRobustness, RepairedNestingParses)
{
    const char *inputs[] = {
        "<table><b>x</b></table>",
        "<tr><i>x</i></tr>",
        "<table><tr>a<br>b</tr></table>",
        "<p>a<link rel=x>b</p>",
        "<div><meta charset=x><p>y</p></div>",
        "<li>a</li>",
        "<table><li>a</li></table>",
        "<html><p>a",
        "<html><p>a</p><html><p>b</p></html></html>",
        "<html><p>a</p></html><html><p>b</p></html>",
        "<p>a<body>b</body>",
        "<p><b>a<html><head><title>t</title></head><body>b</body></html>c</b></p>",
        "<html><title><b>t</b></title><p>x</p></html>",
        "<head><html><p>a</p></html></head>",
        "<p>a<head><title>t</title></head>b</p>",
        "<body><p>a<script>x</script>b</p></body>",
        "<p><img></img></p>",
        "<p>1 < 2</p>",
        "<p>a<!-- x > y -->b</p>",
        "<p>a<!--> b</p>",
        "<p>a<![if !vml]>b<![endif]></p>",
        "<p>x</p></body></html></body>",
    };
    for (const char *input : inputs)
        importAndParse(QString::fromUtf8(input), QString::fromUtf8(input));
}

TEST(ImporterRobustness, SystemDocumentationParses)
{
    const QString root = QStringLiteral("/usr/share/doc");
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    if (files.isEmpty())
        GTEST_SKIP() << "no HTML files under " << root.toStdString();
    files.sort();
    // Spread the sample over all packages rather than taking the first few folders.
    const qsizetype count = std::min<qsizetype>(files.size(), kMaxSystemFiles);
    for (qsizetype i = 0; i < count; ++i) {
        const QString &path = files[i * files.size() / count];
        importAndParse(readText(path, kMaxSystemFileSize), path);
    }
}
