// Spelling of a whole post on the main window the program builds: the language box of the post
// editor lists the languages of both engines (the system's hunspell and ispell dictionaries, which
// the first start registers), picking the ispell language makes the check run through ispell, and
// "Check spelling" walks the post through the spelling dialog: each of its actions once, answered
// through the dialog's buttons; the post's HTML changes as chosen and its markup stays as it was.
// Character references are no words: neither "&amp;" nor the letters of "caf&eacute;" are asked.
#include "core/qxPreferences.h"
#include "htmledit/proofing/SpellersISpell.h"
#include "htmledit/ui/SpellLanguageComboBox.h"
#include "htmledit/ui/SpellerDialog2.h"
#include "htmledit/ui/zpHtmlEditWidget.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "publishing/BlogSettings.h"
#include "publishing/ui/formPublish.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using qbtest::PumpUntil;

QString spellFlat(const QString &html)
{
    return QString(html).remove(QRegularExpression(QStringLiteral("\\r?\\n[ ]*"))).trimmed();
}

class PostSpelling : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        QDir().mkpath(m_home.dataFolder());
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetBoolean("usedictionary", false);
        prefs.SetBoolean("haswizardbeenrun", true);
        prefs.SetBoolean("loginautomatically", false);
        prefs.SetBoolean("showdownloadfeedsnowdialog", false);
        prefs.Save();
        TBlogSettings accounts(m_home.dataFolder());
        TFtpBlog ftp;
        ftp.Name = "My Blog";
        ftp.Link = "http://my.example/";
        accounts.AddFtpBlog(ftp);
        accounts.SaveToFile(accounts.SettingsFileName());
    }

    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
};

int spellItemOf(const TSpellLanguageComboBox *box, TSpellerType type, TLanguage language)
{
    for (int i = 0; i < box->count(); ++i)
        if (const TSpellListObj *item = box->Item(i); item && item->SpellerType == type && item->Language == language)
            return i;
    return -1;
}

TEST_F(PostSpelling, TheDialogChangesIgnoresAndAddsInTheWholePostThroughIspell)
{
    auto form = std::make_unique<TForm1>();
    form->resize(1100, 800);
    form->show();
    ASSERT_TRUE(PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
    TfrmPublish *frame = form->publisher;
    ASSERT_TRUE(frame);
    form->aPublishAdd->trigger();
    ASSERT_TRUE(PumpUntil([&] { return frame->isVisible(); }));

    // The language box in the editor's tool bar: the languages of both engines.
    TSpellLanguageComboBox *box = frame->findChild<TSpellLanguageComboBox *>(QStringLiteral("SpellLanguageComboBox1"));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    const int hunspellEnglish = spellItemOf(box, TSpellerType::sptMSOffice, 1033);
    const int ispellEnglish = spellItemOf(box, TSpellerType::sptISpell, 1033);
    ASSERT_GE(hunspellEnglish, 0);
    ASSERT_GE(ispellEnglish, 0) << "the first start registers the ispell dictionaries";
    EXPECT_GE(spellItemOf(box, TSpellerType::sptISpell, 1031), 0);
    TSpellChecker *checker = frame->SpellChecker1.get();
    box->setCurrentIndex(hunspellEnglish);
    EXPECT_EQ(checker->SpellerType, TSpellerType::sptMSOffice);
    box->setCurrentIndex(ispellEnglish);
    EXPECT_EQ(checker->SpellerType, TSpellerType::sptISpell);
    EXPECT_EQ(checker->Language, 1033);

    // Misspelt words in text, one in an address that is no text, and words again after the
    // first ones are dealt with.
    frame->editor->Edit().LoadHtml(
        QStringLiteral("<h1>Boat notes</h1><p class=\"lead\">The <b>comittee</b> met on Tuesday and "
                       "<a href=\"http://example.org/recieve-agred\">agred</a> on teh plan.</p>"
                       "<ul><li>zorblat boats</li><li>teh nets, agred and zorblat</li></ul>"
                       "<p>Tom &amp; Jerry had a caf\u00e9 na\u00efve 1 &lt; 2 &gt; 0 &#169; 2026</p>"),
        true, false);
    const QString before = spellFlat(frame->editor->Edit().GetBodyHtml());
    ASSERT_TRUE(before.contains(QStringLiteral("recieve-agred")));
    ASSERT_TRUE(before.contains(QStringLiteral("caf&eacute;"))); // letters and markup characters as references

    auto *tb = frame->findChild<QToolButton *>(QStringLiteral("tbSpellCheck"));
    ASSERT_TRUE(tb);
    EXPECT_TRUE(frame->pmnVisualEdit->actions().contains(frame->aSpellCheck));
    tb->click();
    TSpellerDialog2 *dialog = frame->SpellerDialog;
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_NE(dynamic_cast<TISpeller *>(checker->CurrentSpeller()), nullptr) << "the ispell engine checks";
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Spelling \u2014 English (United States)"));
    EXPECT_EQ(dialog->InfoMsg->text(), QStringLiteral("Unknown word"));

    const auto choose = [&](const QString &word) {
        const QList<QListWidgetItem *> found = dialog->Variants->findItems(word, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << word.toStdString();
        dialog->Variants->setCurrentItem(found.first());
    };
    // Change.
    ASSERT_EQ(checker->ErrorWord().toStdString(), "comittee");
    EXPECT_TRUE(dialog->Misspelling->toPlainText().contains(QStringLiteral("comittee")));
    choose(QStringLiteral("committee"));
    QTest::mouseClick(dialog->ChangeButton, Qt::LeftButton);
    // Ignore: not asked again for the second "agred".
    ASSERT_EQ(checker->ErrorWord().toStdString(), "agred");
    QTest::mouseClick(dialog->SkipAllButton, Qt::LeftButton);
    // Change all: the second "teh" changes without a question.
    ASSERT_EQ(checker->ErrorWord().toStdString(), "teh");
    choose(QStringLiteral("the"));
    QTest::mouseClick(dialog->ChangeAllButton, Qt::LeftButton);
    // Add: the second "zorblat" is a word now.
    ASSERT_EQ(checker->ErrorWord().toStdString(), "zorblat");
    QTest::mouseClick(dialog->AddButton, Qt::LeftButton);

    EXPECT_FALSE(dialog->isVisible()) << "nothing more to ask: " << checker->ErrorWord().toStdString();
    QString expected = before;
    expected.replace(QStringLiteral("comittee"), QStringLiteral("committee"));
    expected.replace(QStringLiteral(" teh "), QStringLiteral(" the "));
    expected.replace(QStringLiteral(">teh "), QStringLiteral(">the "));
    EXPECT_EQ(spellFlat(frame->editor->Edit().GetBodyHtml()).toStdString(), expected.toStdString());
    EXPECT_TRUE(frame->IsModified());

    // Skip and Cancel on a second run, started with the post typed on the HTML tab: the source's
    // text is checked; the word skipped stays, nothing else changes.
    frame->pcEditor->setCurrentWidget(frame->tabHTML);
    frame->rawHtml->setPlainText(QStringLiteral("<p>One wrd and <i>anothr</i> wrd.</p>"));
    frame->aSpellCheck->trigger();
    EXPECT_EQ(frame->pcEditor->currentWidget(), frame->tabPreview);
    const QString second = spellFlat(frame->editor->Edit().GetBodyHtml());
    EXPECT_TRUE(second.contains(QStringLiteral("<i>anothr</i>")));
    ASSERT_TRUE(dialog->isVisible());
    ASSERT_EQ(checker->ErrorWord().toStdString(), "wrd");
    QTest::mouseClick(dialog->SkipButton, Qt::LeftButton);
    ASSERT_EQ(checker->ErrorWord().toStdString(), "anothr");
    QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(spellFlat(frame->editor->Edit().GetBodyHtml()).toStdString(), second.toStdString());
    EXPECT_TRUE(m_prompter->asked.empty());
}

} // namespace
