// Blog templates: the describing header of ".templ" files, the listing by kind that fills the
// template boxes, the file check of the template editor, and the RTF reader of the language-codes
// window (against the table the installation ships).
#include "publishing/Template.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Makes no folders: the parent must exist already, so tests that write into a subfolder call
// mkpath first.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A null type leaves out the type line altogether, while an empty but non-null one would write an
// empty element. The closing "-->" stands at the very start of its line, which the listing needs
// in order to see the end of the header.
QByteArray header(const QByteArray &type, const QByteArray &name)
{
    QByteArray text = "<!--QUILLBOX\n\t<style>\n";
    if (!type.isNull())
        text += "\t\t<type>" + type + "</type>\n";
    return text + "\t\t<name>" + name + "</name>\n\t</style>\n-->\n<html><$BlogTitle$></html>\n";
}

// Keeps the order and the duplicates of the list, so comparing the result also checks how the
// listing is sorted.
QStringList names(const std::vector<TqxTemplateUtil::TEntry> &list)
{
    QStringList result;
    for (const auto &entry : list)
        result << entry.Name;
    return result;
}

class Templates : public ::testing::Test {
protected:
    // Ends in "/" because file names are appended directly, and the listing test expects the same
    // string back in util.Folder.
    QString folder() const { return m_dir.path() + u'/'; }
    QTemporaryDir m_dir;
};

TEST_F(Templates, TheListingOfEachKindHoldsOnlyTemplatesWithAWellFormedHeaderOfThatKind)
{
    writeFile(folder() + "a_blogger.templ", header("blogger", "Blogger kind"));
    writeFile(folder() + "b_xslt.templ", header("xslt", "Hosted lower"));
    // Both the suffix and the type are in capitals here; neither may keep the file out of the
    // listing.
    writeFile(folder() + "c_XSLT.TEMPL", header("XSLT", "Hosted upper"));
    writeFile(folder() + "d_notype.templ", header(QByteArray(), "No type"));
    writeFile(folder() + "e_same.templ", header("blogger", "Twin"));
    writeFile(folder() + "f_same.templ", header("blogger", "Twin"));
    writeFile(folder() + "g_noheader.templ", "<html><$BlogTitle$></html>\n");
    // The name element is never closed, so the header is not well-formed XML and the file is left
    // out.
    writeFile(folder() + "h_broken.templ", "<!--QUILLBOX\n<style><name>Broken</style>\n-->\n");
    // A closing line with blanks before it does not close the header: it never ends.
    writeFile(folder() + "i_open.templ", "<!--QUILLBOX\n<style><name>Open</name></style>\n  -->\n");
    writeFile(folder() + "j_other.txt", header("blogger", "Not a template file"));
    // A folder whose name ends in the right suffix must not be taken for a template.
    QDir().mkpath(folder() + "k_folder.templ");
    // Lines before the header are no part of it; its opening line is matched in any case, with
    // a carriage return at its end.
    writeFile(folder() + "l_late.templ", "<!-- a note -->\r\n<!--quillbox\r\n\t<style><name>Late</name>\r\n\t</style>\r\n-->\r\n");
    // A header with a DTD of its own: its entities could expand without bound, so it is none.
    writeFile(folder() + "m_entities.templ", "<!--QUILLBOX\n<!DOCTYPE style [<!ENTITY e \"" + QByteArray(4000, 'x')
                                                 + "\">]>\n<style><name>" + QByteArray("&e;").repeated(2000)
                                                 + "</name></style>\n-->\n");

    TqxTemplateUtil util;
    // The order is that of the file names, not of the names shown: "Late" comes last because its
    // file starts with "l". Two files with the same name both stay, and a header without a type
    // counts as not hosted. The name in m_entities would grow to 2000 times 4000, that is
    // 8,000,000 characters; the file must not appear.
    EXPECT_EQ(names(util.GetTemplates(folder(), false)),
              (QStringList{"Blogger kind", "No type", "Twin", "Twin", "Late"}));
    EXPECT_EQ(util.Folder, folder());
    EXPECT_EQ(names(util.GetTemplates(folder(), true)), (QStringList{"Hosted lower", "Hosted upper"}));
    // A folder that does not exist gives an empty list and no exception.
    EXPECT_TRUE(util.GetTemplates(folder() + "missing/", false).empty());
}

TEST_F(Templates, LoadTemplateReadsTheHeaderFieldsAndPaths)
{
    writeFile(folder() + "Plain.templ", "<!--QUILLBOX\n"
                                        "\t<style>\n"
                                        "\t\t<type>blogger</type>\n"
                                        "\t\t<name>Plain &amp; simple</name>\n"
                                        "\t\t<description>One\tcolumn</description>\n"
                                        "\t\t<author>Ann</author>\n"
                                        "\t\t<datecreated>2008-03-01</datecreated>\n"
                                        "\t\t<thumbnail>../../escape.png</thumbnail>\n"
                                        "\t</style>\n"
                                        "-->\n<html/>\n");
    std::unique_ptr<TqxBlogTemplate> t = TqxTemplateUtil::LoadTemplate(folder() + "Plain.templ");
    ASSERT_TRUE(t);
    // The header is read as XML, so "&amp;" arrives as a plain "&".
    EXPECT_EQ(t->Name, "Plain & simple");
    EXPECT_FALSE(t->Kind);
    EXPECT_EQ(t->Description, "Onecolumn") << "tabs are removed from the header lines";
    EXPECT_EQ(t->Author, "Ann");
    EXPECT_EQ(t->DateCreated, "2008-03-01");
    EXPECT_EQ(t->FilePath, QDir(folder()).absoluteFilePath("Plain.templ"));
    // Only the last part of the given path is used: "../../escape.png" becomes "escape.png" in the
    // thumbnails folder beside the template.
    EXPECT_EQ(t->Thumbnail, QDir(folder()).absolutePath() + "/thumbnails/escape.png")
        << "a preview is only looked for in the thumbnails folder";

    // An empty but well-formed header still loads. Its fields are empty, and Thumbnail must be
    // empty too instead of naming the bare thumbnails folder. A file that is not there gives a
    // null pointer.
    writeFile(folder() + "Bare.templ", "<!--QUILLBOX\n<style></style>\n-->\n");
    t = TqxTemplateUtil::LoadTemplate(folder() + "Bare.templ");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->Name.isEmpty());
    EXPECT_TRUE(t->Thumbnail.isEmpty());
    EXPECT_FALSE(TqxTemplateUtil::LoadTemplate(folder() + "Missing.templ"));
}

TEST(TemplateKinds, OnlyXsltInAnyCaseIsTheHostedKind)
{
    // Apart from case the text must match exactly: a leading blank or a missing letter makes it
    // the other kind, as does an empty type.
    const struct {
        const char *text;
        bool xslt;
    } cases[] = {{"xslt", true}, {"XSLT", true}, {"XsLt", true}, {"blogger", false}, {"", false},
                 {" xslt", false}, {"xsl", false}};
    for (const auto &c : cases)
        EXPECT_EQ(TqxTemplateUtil::IsXsltType(QString::fromLatin1(c.text)), c.xslt) << c.text;
}

TEST_F(Templates, TheEditorMayWriteOnlyPlainTemplateFilesOfTheTemplatesFolder)
{
    const QString templates = folder() + "publish/templates/";
    QDir().mkpath(templates + "sub");
    writeFile(templates + "Plain.templ", "x");
    // This file really exists, so refusing it below is due to its place and not to its absence.
    writeFile(folder() + "outside.templ", "x");
    // The link itself lies in the templates folder under a good name, but writing through it would
    // change the file outside.
    ASSERT_TRUE(QFile::link(folder() + "outside.templ", templates + "Link.templ"));
    // What counts is the folder the path ends up in: "sub/../Plain.templ" comes back to the
    // templates folder and is accepted, while "sub/Inner.templ" stays in a subfolder and is
    // refused. The file need not exist. Even in the right folder, a leading dot, two dots in a
    // row, a semicolon or another suffix rules a name out.
    const struct {
        QString path;
        bool safe;
    } cases[] = {
        {templates + "Plain.templ", true},
        {templates + "Deleted meanwhile.templ", true}, // saving makes it again
        {templates + "../outside.templ", false},
        {templates + "sub/../Plain.templ", true},
        {templates + "sub/Inner.templ", false},
        {templates + "Link.templ", false},
        {templates + "notes.txt", false},
        {templates + ".hidden.templ", false},
        {templates + "a..b.templ", false},
        {templates + "semi;colon.templ", false},
        {folder() + "outside.templ", false},
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TqxTemplateUtil::IsSafeTemplatePath(templates, c.path), c.safe) << c.path.toStdString();
    // Without a templates folder nothing may be written, even to a path that was accepted above.
    EXPECT_FALSE(TqxTemplateUtil::IsSafeTemplatePath(QString(), templates + "Plain.templ"));
}

TEST(LanguageCodesText, TheShippedTableReadsAsCodeAndLanguageLines)
{
    QFile file(QStringLiteral(QB_SOURCE_DIR "/data/languagecodes.rtf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = RtfPlainText(file.readAll());
    // Each entry of the table must come out as one line, with a tab between the code and the
    // language.
    const QStringList lines = text.split(u'\n');
    EXPECT_EQ(lines.value(0), "Language codes");
    EXPECT_TRUE(lines.contains("de\tGerman"));
    EXPECT_TRUE(lines.contains("mk\tFYRO Macedonian"));
    EXPECT_TRUE(lines.contains("zu\tZulu"));
    EXPECT_FALSE(text.contains("Helvetica")) << "the font table is no text";
    // A backslash or brace left in the text would mean that a control word or group mark had been
    // passed through as text.
    EXPECT_FALSE(text.contains(u'\\'));
    EXPECT_FALSE(text.contains(u'{'));
}

TEST(LanguageCodesText, EscapesAndHiddenGroups)
{
    const struct {
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"{\\rtf1 caf\\'e9\\par na\\u239?ve}", QString::fromUtf8("café\nnaïve")},
        {"{\\rtf1{\\*\\generator Writer;}{\\colortbl;\\red0\\green0\\blue0;}a\\tab b\\line c}", "a\tb\nc"},
        {"{\\rtf1 \\{braces\\} and \\\\}", "{braces} and \\"},
        {"{\\rtf1\\uc2 \\u8364??x}", QString::fromUtf8("€x")},
        {"not rtf \\par", "not rtf \\par"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RtfPlainText(c.rtf), c.text) << c.rtf.constData();
}

} // namespace
