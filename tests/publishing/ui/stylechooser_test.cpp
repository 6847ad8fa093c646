// Reading-style families and the style chooser.
#include "publishing/ChooseStyle.h"
#include "publishing/ui/formChooseStyleSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// SetUp fills a temporary data folder with small family files and two pictures. The tests then
// read it through TChooseStyle directly or through the dialog, and compare names and paths derived
// from the file suffixes a, d, u and o.
class StyleFamilies : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trailing slash matters, because every path here and in the expectations is made by
        // plain concatenation.
        m_data = m_dir.path() + "/";
        QDir().mkpath(m_data + "styles/thumbnails");
        // The five files cover the name rule: "style_a.xml" and "style_dark.XML" count, as the
        // extension may be in capitals; "Style_upper.xml" and "other.xml" fail on the prefix;
        // "style_broken.xml" has a valid name but stops in the middle of a tag.
        write("style_a.xml", family("Alpha", "a"));
        write("style_dark.XML", family("Dark", "d"));
        write("Style_upper.xml", family("Upper", "u"));
        write("style_broken.xml", "<stylefamily name=\"x\"><style");
        write("other.xml", family("Other", "o"));
        // The only real thumbnail. The other styles name pictures that do not exist, so they have
        // to fall back to unavailable.jpg.
        QImage(40, 30, QImage::Format_RGB32).save(m_data + "styles/thumbnails/multiview_a.png");
        QImage(10, 10, QImage::Format_RGB32).save(m_data + "styles/thumbnails/unavailable.jpg");
    }
    // Type and file together make the names: "multiview" and "a" give multiview_a.png and
    // multiview_a.xsl, while the description carries only the suffix, "About a".
    static QString style(const QString &type, const QString &file)
    {
        return "<style type=\"" + type + "\"><description>About " + file + "</description>"
               "<heading><family>Serif</family><size>14</size></heading><body><family>Sans</family><size>10</size></body>"
               "<author>Ann</author><datecreated>2008-03-05</datecreated><thumbnail>" + type + "_" + file +
               ".png</thumbnail><filename>" + type + "_" + file + ".xsl</filename></style>";
    }
    // Puts one style of each kind under the family's name, all with the same suffix.
    static QString family(const QString &name, const QString &file)
    {
        return "<?xml version=\"1.0\"?><stylefamily name=\"" + name + "\">" + style("overview", file) +
               style("multiview", file) + style("singleview", file) + "</stylefamily>";
    }
    // ASSERT_TRUE leaves only this function, not SetUp, which goes on to the next file; the
    // recorded fatal failure then keeps the test body from running.
    void write(const QString &name, const QString &text)
    {
        QFile f(m_data + "styles/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    QTemporaryDir m_dir;
    QString m_data;
};

TEST_F(StyleFamilies, OnlyLowerCaseStylePrefixedXmlFilesAreFamilies)
{
    const auto families = TChooseStyle::LoadFamilies(m_data);
    QStringList names;
    for (int i = 0; i < families->Count(); ++i)
        names << families->Item(i)->Name;
    // The order follows the file names: style_a, style_broken, style_dark.
    EXPECT_EQ(names, QStringList({"Alpha", "", "Dark"})); // a broken file is listed without a name
    const TqxFamilyStyle *alpha = families->Item(0);
    EXPECT_EQ(alpha->MultiView.HeadingFont, "Serif 14");
    EXPECT_EQ(alpha->MultiView.BodyFont, "Sans 10");
    EXPECT_EQ(alpha->MultiView.Author, "Ann");
    EXPECT_EQ(alpha->SingleView.FilePath, m_data + "styles/singleview_a.xsl");
    int kind = -1;
    // Only the file name counts in the lookup; folder and letter case are ignored. Dark is item 2
    // because the broken file takes up item 1.
    EXPECT_EQ(families->FindByStyleFile("/elsewhere/MULTIVIEW_D.XSL", &kind), families->Item(2));
    EXPECT_EQ(kind, svMultiView);
    EXPECT_EQ(families->FindByStyleFile("nothing.xsl"), nullptr);
}

TEST_F(StyleFamilies, ChooserSelectsTheFamilyAndKindOfTheStyleInUse)
{
    TfrmChooseStyle dialog;
    dialog.SetDataFolder(m_data);
    // Contradicts the multi view file set next, to show that the style in use decides the kind.
    dialog.SetViewType(svSingleView);
    dialog.SetCurrentStyleFile(m_data + "styles/multiview_a.xsl");
    // Comes last, since it makes its selection from the folder, kind and file set above.
    dialog.LoadStyles();
    EXPECT_EQ(dialog.lstStyles->count(), 3);
    EXPECT_EQ(dialog.lstStyles->currentText(), "Alpha");
    EXPECT_TRUE(dialog.rbMultiview->isChecked()); // whatever was preset
    EXPECT_EQ(dialog.lblAuthor->text(), "Author:Ann");
    EXPECT_EQ(dialog.lblHeaderInfo->text(), "Header font: Serif 14");
    EXPECT_EQ(dialog.lblCreated->text(), "Created: 2008-03-05");
    EXPECT_EQ(dialog.imgPreview->pixmap().isNull(), false);
    EXPECT_EQ(dialog.GetSelectedStyleFile(), m_data + "styles/multiview_a.xsl");
    EXPECT_TRUE(dialog.GetApplyToAll());

    // Another family shows its overview; a kind shows that style; a missing picture the stand-in.
    dialog.lstStyles->setCurrentIndex(2);
    EXPECT_TRUE(dialog.rbOverview->isChecked());
    EXPECT_EQ(dialog.GetSelectedStyleFile(), m_data + "styles/overview_d.xsl");
    dialog.rbSingleview->setChecked(true);
    EXPECT_EQ(dialog.GetSelectedStyleFile(), m_data + "styles/singleview_d.xsl");
    EXPECT_EQ(dialog.mDescription->toPlainText(), "About d");
    EXPECT_FALSE(dialog.imgPreview->pixmap().isNull()); // unavailable.jpg

    // Without the overview choice a family shows its multi view.
    dialog.SetOverviewEnabled(false);
    dialog.lstStyles->setCurrentIndex(0);
    EXPECT_TRUE(dialog.rbMultiview->isChecked());
}

// A style file that belongs to no family must leave the chooser without a choice instead of
// falling back to the first family. The selected file is then empty, which callers have to expect.
TEST_F(StyleFamilies, NothingSelectedWithoutAMatch)
{
    TfrmChooseStyle dialog;
    dialog.SetDataFolder(m_data);
    dialog.SetCurrentStyleFile("unknown.xsl");
    dialog.LoadStyles();
    EXPECT_EQ(dialog.lstStyles->currentIndex(), -1);
    EXPECT_TRUE(dialog.GetSelectedStyleFile().isEmpty());
}

} // namespace
