// Pictures of the template editor with the shipped static-site template, the language-codes
// window with the shipped table, and the quick publish dialog with two blogs.
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/ui/formEditTemplate.h"
#include "publishing/ui/formLanguageCodes.h"
#include "publishing/ui/formQuickPublish.h"
#include "tests/support/Screens.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Pictures three publishing windows over data placed in a temporary folder, so that they work on
// copies of the shipped files or on settings written here. In each test the folder is filled
// first, then the window is told where to look, and SaveScreen comes last.
TEST(TemplatesScreens, TemplateEditor)
{
    qbtest::PrepareScreens();
    QTemporaryDir dir;
    const QString templates = dir.path() + "/publish/templates/";
    QDir().mkpath(templates);
    QFile::copy(QStringLiteral(QB_SOURCE_DIR "/data/publish/templates/Plain.templ"), templates + "Plain.templ");
    auto *editor = new TfrmEditTemplate;
    // The test makes no load call of its own, so both paths are set before SaveScreen. The check
    // on the first characters of the text afterwards also catches a failed copy, whose result is
    // not looked at.
    editor->FilePath = templates + "Plain.templ";
    editor->TemplatesFolder = templates;
    const QString file = qbtest::SaveScreen(editor, QStringLiteral("frmEditTemplate"), QSize(720, 540));
    EXPECT_FALSE(file.isEmpty());
    EXPECT_TRUE(editor->mTemplate->toPlainText().startsWith("<!--QUILLBOX"));
    editor->close();
}

TEST(TemplatesScreens, LanguageCodes)
{
    qbtest::PrepareScreens();
    QTemporaryDir dir;
    QFile::copy(QStringLiteral(QB_SOURCE_DIR "/data/languagecodes.rtf"), dir.path() + "/languagecodes.rtf");
    auto *codes = new TfrmLanguageCodes(dir.path() + u'/');
    EXPECT_FALSE(qbtest::SaveScreen(codes, QStringLiteral("frmLanguageCodes"), QSize(360, 480)).isEmpty());
    codes->close();
}

TEST(TemplatesScreens, QuickPublish)
{
    qbtest::PrepareScreens();
    QTemporaryDir dir;
    TBlogSettings settings(dir.path() + u'/');
    TFtpBlog ftp;
    ftp.Name = "Sailing notes";
    settings.AddFtpBlog(ftp);
    TAtomQuillboxBlog hosted;
    hosted.Name = "Kitchen";
    settings.AddQuillboxBlog(hosted);
    // The dialog is given only a folder, so the blogs have to be on disk before it is pictured.
    // One blog of each kind makes the expected count of 2.
    settings.SaveToFile(settings.SettingsFileName());
    TfrmQuickPublish dialog;
    dialog.DataFolder = dir.path() + u'/';
    EXPECT_FALSE(qbtest::SaveScreen(&dialog, QStringLiteral("frmQuickPublish"), QSize(400, 140)).isEmpty());
    EXPECT_EQ(dialog.cmbxBlogs->count(), 2);
}

} // namespace
