// Writing posts on the main window the program builds: a post typed with the keyboard (title,
// bold text, a list, a link through the link dialog, a picture through the picture dialog), saved,
// found in the post list, the tree and the month file, reopened with the same HTML, and deleted;
// the questions before unsaved changes are lost. Nothing injected; questions answered through the
// prompter, dialogs through their controls.
#include "core/qxPreferences.h"
#include "htmledit/ui/zpEditorActions.h"
#include "htmledit/ui/zpHtmlEditWidget.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/BlogEntriesModel.h"
#include "mainwindow/ui/GrabItemsModel.h"
#include "mainwindow/ui/frameGrabInfo.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "platform/rtl/DateTime.h"
#include "publishing/BlogSettings.h"
#include "publishing/LocalXML.h"
#include "publishing/PostContent.h"
#include "publishing/ui/formPostDialogs.h"
#include "publishing/ui/formPublish.h"
#include "publishing/ui/PostPictures.h"
#include "htmledit/zpNodes.h"
#include "htmledit/zpImageCache.h"
#include "publishing/media/ui/formCaptureVideo.h"
#include "publishing/media/ui/formRecordPodCast.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ServiceStandIn.h"

#include <QApplication>
#include <QBuffer>
#include <QUrl>
#include <QClipboard>
#include <QMimeData>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using qbtest::PumpUntil;

// The editor's HTML without its layout (line breaks and the indent after them).
QString flat(const QString &html)
{
    // The pattern takes a line break together with the blanks straight after it, so "<ul>" on one
    // line and an indented "<li>" on the next become "<ul><li>". Blanks inside a line stay, which
    // means spaces typed into the text still count in a comparison.
    return QString(html).remove(QRegularExpression(QStringLiteral("\\r?\\n[ ]*"))).trimmed();
}

// Base of the tests that run the whole main window. The settings, accounts and photo are on disk
// before a test calls makeForm(), and a derived fixture calls this SetUp first and then adds its
// own data to the same home. The form is a local of the test body, so it is destroyed before the
// home folder and the prompter held here.
class PostsForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        QDir().mkpath(m_home.dataFolder());
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        // These settings are saved before the window exists, so it starts with them. A later
        // change to the file has to call Load() first, as the derived fixtures do, or Save() would
        // write a set without these values.
        prefs.SetBoolean("usedictionary", false);
        prefs.SetBoolean("haswizardbeenrun", true);
        prefs.SetBoolean("loginautomatically", false);
        prefs.SetBoolean("viewpublishbydate", false);
        prefs.SetBoolean("showdownloadfeedsnowdialog", false);
        prefs.Save();
        // Two accounts are needed for the blog chooser to show. "My Blog" goes in first and is the
        // blog a new post starts with in these tests; its author "Ann" is what the post list later
        // shows in the author column.
        TBlogSettings accounts(m_home.dataFolder());
        TFtpBlog ftp;
        ftp.Name = "My Blog";
        ftp.Link = "http://my.example/";
        ftp.AuthorName = "Ann";
        ftp.AuthorEmail = "ann@example.org";
        accounts.AddFtpBlog(ftp);
        TBloggerBlog other;
        other.Name = "Other";
        other.Link = "http://other.example/";
        accounts.AddBloggerBlog(other);
        accounts.SaveToFile(accounts.SettingsFileName());
        // A photo wider than the blog keeps: 1200 by 800.
        m_photo = m_home.path() + "/Pictures/photo.jpg";
        QDir().mkpath(m_home.path() + "/Pictures");
        // The 3:2 shape gives easy numbers to check: at 600 wide the height is exactly 400, while
        // at 1000 wide it is 666.67 and so shows the rounding.
        QImage photo(1200, 800, QImage::Format_RGB32);
        photo.fill(QColor(200, 40, 40));
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
        // without the photo.
        ASSERT_TRUE(photo.save(m_photo, "JPEG", 90));
    }

    // Returns the form whether loading worked or not: the wait ends on either outcome and a
    // timeout is recorded without stopping the test. Callers therefore check LoadFailed()
    // themselves before they rely on the store.
    std::unique_ptr<TForm1> makeForm()
    {
        auto form = std::make_unique<TForm1>();
        form->resize(1100, 800);
        form->show();
        EXPECT_TRUE(PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
        return form;
    }

    // Runs the modal dialog's owner command and answers the dialog of that type through its controls.
    template <class Dialog>
    void answerDialog(const std::function<void()> &open, const std::function<void(Dialog &)> &fill)
    {
        bool answered = false;
        // The answer is queued before open() runs, because open() does not return while the modal
        // dialog is up. The zero timer then fires inside the dialog's own event loop, when the
        // dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto *dialog = dynamic_cast<Dialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog) << "no dialog open";
            // The callback has to close the dialog through one of its buttons, since open()
            // returns after that. The dialog reference is good during the callback; values needed
            // later must be copied out there.
            fill(*dialog);
            answered = true;
        });
        open();
        // Still false when the command opened no dialog or one of another type, so a button that
        // does nothing cannot pass unnoticed.
        EXPECT_TRUE(answered);
    }

    // A tool button as the user finds it: its action's state updated as when the program is idle.
    static QToolButton *tool(TfrmPublish *frame, const char *name)
    {
        // The test presses buttons without going idle in between. QToolButton::click() does
        // nothing on a disabled button, so a state left over from the previous step could swallow
        // the click.
        frame->actions->UpdateActions();
        auto *b = frame->findChild<QToolButton *>(QLatin1String(name));
        EXPECT_TRUE(b) << name;
        return b;
    }
    // Joined into the failure messages, so that an unexpected question shows up with its wording
    // instead of just a wrong count.
    std::string askedTexts()
    {
        std::string out;
        for (const auto &r : m_prompter->asked)
            out += r.text.toStdString() + " | ";
        return out;
    }

    // The path follows today's date with the month padded to two digits, so in March the last
    // folder is "03". Tests use it to see whether a save reached the disk at all.
    QString monthFile() const
    {
        const QDate today = QDate::currentDate();
        return m_home.dataFolder() + QString::asprintf("publish/%04d/%02d/blogs.xml", today.year(), today.month());
    }

    mwtest::TempHome m_home;
    // Being a fixture member, the prompter is in place before any window is built and stays until
    // after the window is gone, so a question asked while loading or closing also lands in it.
    plat::ScopedPrompter m_prompter;
    QString m_photo;
};

// One post goes through its whole life, and the stages build on each other: the HTML read from the
// store after saving is what the reopened editor is compared with, and the reopened post is the
// one that is changed, given up and finally deleted.
TEST_F(PostsForm, TypeAPostSaveReopenAndDelete)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    TfrmPublish *frame = form->publisher;
    ASSERT_TRUE(frame);
    TqxBrowser *browser = form->mainBrowser->brwsrMessage;
    EXPECT_TRUE(frame->pnlToolBarContainer->isVisibleTo(frame)); // two blogs: the chooser shows
    EXPECT_EQ(frame->cmbxeBlogNames->count(), 2);

    form->aPublishAdd->trigger();
    ASSERT_TRUE(browser->EditMode());
    ASSERT_TRUE(PumpUntil([&] { return frame->isVisible(); }));
    EXPECT_EQ(frame->CurrentBlogName(), "My Blog");

    // The full stop, colon and question mark are there to be dropped: the post is listed, stored
    // in the tree and reopened as "MyFirst Post", with the blank kept.
    QTest::keyClicks(frame->edtBlogTitle, "My.First: Post?");
    TzpHTMLEdit *editor = frame->editor;
    editor->setFocus();
    QTest::keyClicks(editor, "Hello ");
    tool(frame, "tbBold")->click();
    QTest::keyClicks(editor, "bold");
    // The second click switches bold off again, so " world" must land outside the b element.
    tool(frame, "tbBold")->click();
    QTest::keyClicks(editor, " world");
    QTest::keyClick(editor, Qt::Key_Return);
    tool(frame, "tbUnorderedList")->click();
    QTest::keyClicks(editor, "one");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "two");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Return); // out of the list
    QTest::keyClicks(editor, "See ");
    answerDialog<TfrmAddEditLink>([&] { tool(frame, "tbAddUrl")->click(); },
                                  [](TfrmAddEditLink &d) {
                                      // The title holds angle brackets and the address an
                                      // ampersand, characters that would break the markup if
                                      // written as they are. The checks below expect them as
                                      // "&lt;site&gt;" and "&amp;b=2".
                                      QTest::keyClicks(d.edtTitle, "Example <site>");
                                      QTest::keyClicks(d.edtUrl, "http://example.org/?a=1&b=2");
                                      d.btnOk->click();
                                  });
    answerDialog<TfrmInsertPicture>([&] { tool(frame, "tbAddImage")->click(); },
                                    [&](TfrmInsertPicture &d) {
                                        d.ChooseFile(m_photo);
                                        // The photo is 1200 by 800. Held to 1000 wide, its height
                                        // becomes 800 * 1000 / 1200 = 666.67, rounded to 667.
                                        EXPECT_EQ(d.Width, 1000); // the up-down's limit
                                        EXPECT_EQ(d.Height, 667);
                                        QTest::keyClicks(d.edtAlternateText, "A red photo");
                                        d.UDWidth->setValue(0);
                                        d.UDHeight->setValue(0);
                                        d.Width = d.Height = 0; // natural size
                                        d.btnOk->click();
                                    });
    // The editor writes its HTML indented; compared here without the layout blanks.
    const QString typed = flat(editor->Edit().GetBodyHtml());
    EXPECT_TRUE(typed.contains("<p>Hello <b>bold</b> world</p>")) << typed.toStdString();
    // Exactly two items: the empty third one, made by the first Return after "two", must vanish
    // when the second Return ends the list.
    EXPECT_TRUE(typed.contains("<ul><li>one</li><li>two</li></ul>")) << typed.toStdString();
    EXPECT_TRUE(typed.contains("href=\"http://example.org/?a=1&amp;b=2\"")) << typed.toStdString();
    EXPECT_TRUE(typed.contains("Example &lt;site&gt;</a>")) << typed.toStdString();
    EXPECT_TRUE(typed.contains("alt=\"A red photo\"")) << typed.toStdString();
    EXPECT_TRUE(frame->IsModified());

    tool(frame, "tbSave")->click();
    // The post has a title and a blog, so saving has nothing to ask. A question here would be
    // answered by the prompter without stopping the test, hence the explicit check.
    EXPECT_TRUE(m_prompter->asked.empty()) << askedTexts();
    ASSERT_TRUE(QFile::exists(monthFile()));
    // The picture went into the blog's pictures folder, shrunk to 600 pixels.
    const QString copy = m_home.dataFolder() + "publish/My Blog/images/photo.jpg";
    ASSERT_TRUE(QFile::exists(copy));
    // 1200 by 800 brought to 600 wide keeps its shape at 600 by 400. QImageReader takes the size
    // from the file itself, so this looks at what was written and not at a picture held in memory.
    EXPECT_EQ(QImageReader(copy).size(), QSize(600, 400));
    EXPECT_EQ(QImageReader(m_photo).size(), QSize(1200, 800)); // the user's own stays

    // The list and the tree show the post.
    TBlogEntriesModel *list = form->BlogEntries();
    ASSERT_EQ(list->PostCount(), 1);
    const QModelIndex row = list->index(0, TBlogEntriesModel::colTitle);
    EXPECT_EQ(list->data(row).toString(), "MyFirst Post");
    EXPECT_EQ(list->data(list->index(0, TBlogEntriesModel::colBlog)).toString(), "My Blog");
    EXPECT_EQ(list->data(list->index(0, TBlogEntriesModel::colAuthor)).toString(), "Ann");
    EXPECT_TRUE(form->frmBlogTree1->FindBlogPath("My Blog/MyFirst Post"));
    // A fresh store reads the files again, so the check covers what the save wrote and not what
    // the window holds in memory.
    TLocalXML store(m_home.dataFolder());
    store.LoadAllItems();
    ASSERT_EQ(store.Items->Count(), 1);
    const QString stored = store.Items->GetItem(0)->Content;
    // The address must point at the blog's copy, with the blank of "My Blog" written as %20. If
    // the folder the user picked from were still in it, the post would break as soon as that file
    // moved.
    EXPECT_TRUE(stored.contains("publish/My%20Blog/images/photo.jpg")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("/Pictures/")) << stored.toStdString();

    // Leave edit mode, reopen from the list: the same HTML comes back, unmodified.
    browser->SetEditMode(false);
    EXPECT_FALSE(browser->EditMode());
    // Editing works on the current row, whereas the delete further down works on the selected
    // rows; that is why the two steps prepare the list differently.
    form->vrtlBlogEntries->setCurrentIndex(list->index(0, 1));
    form->aPublishEdit->trigger();
    ASSERT_TRUE(browser->EditMode());
    EXPECT_EQ(frame->edtBlogTitle->text(), "MyFirst Post");
    // Compared without flat(), just trimmed: loading and writing out again must keep even the line
    // breaks and indents as stored.
    EXPECT_EQ(editor->Edit().GetBodyHtml().trimmed(), stored.trimmed());
    // Loading a post sets the title and the HTML from code. If that counted as a change, the
    // question about unsaved changes would come up for a post nobody touched.
    EXPECT_FALSE(frame->IsModified());
    EXPECT_EQ(frame->cmbxeBlogNames->currentText(), "My Blog");

    // A change, then another post: the question comes; Cancel keeps the change in the editor.
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, "!");
    ASSERT_TRUE(frame->IsModified());
    m_prompter->asked.clear();
    // The question is asked and answered while trigger() runs, so the answer has to be queued
    // beforehand. Clearing the list first makes the count below cover this one command.
    m_prompter->Queue(plat::mrCancel);
    form->aPublishAdd->trigger();
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].text, "You have unsaved changes! Do you want to save changes?");
    EXPECT_TRUE(frame->IsModified());
    EXPECT_EQ(frame->edtBlogTitle->text(), "MyFirst Post");
    // "No" gives the change up: the new post starts empty.
    m_prompter->Queue(plat::mrNo);
    form->aPublishAdd->trigger();
    EXPECT_TRUE(frame->edtBlogTitle->text().isEmpty());
    EXPECT_FALSE(frame->IsModified());

    // Delete from the list: asked first, then gone from the store, the list and the tree.
    browser->SetEditMode(false);
    // ClearAndSelect with Rows leaves exactly this post selected, whatever the earlier steps had
    // marked, so the delete cannot reach further.
    form->vrtlBlogEntries->selectionModel()->select(list->index(0, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_prompter->asked.clear();
    m_prompter->Queue(plat::mrYes);
    form->aPublishDelete->trigger();
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].text, "Are you sure you want to delete the selected articles?");
    EXPECT_EQ(list->PostCount(), 0);
    EXPECT_FALSE(form->frmBlogTree1->FindBlogPath("My Blog/MyFirst Post"));
    // Read afresh from disk, since the list and the tree could look right while the post was still
    // in its file.
    TLocalXML after(m_home.dataFolder());
    after.LoadAllItems();
    EXPECT_EQ(after.Items->Count(), 0);
}

// The recorder from the editor's audio button: the saved podcast lands in the blog's media folder,
// in the post as its player and as the post's enclosure, and in the audio menu.
TEST_F(PostsForm, ARecordedPodcastGoesIntoThePostWithItsEnclosure)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    TfrmPublish *frame = form->publisher;
    form->aPublishAdd->trigger();
    QTest::keyClicks(frame->edtBlogTitle, "On air");
    const QString media = m_home.dataFolder() + "publish/My Blog/media/";
    QString saved;
    answerDialog<TfrmRecordPodCast>([&] { tool(frame, "tbMp3")->click(); },
                                    [&](TfrmRecordPodCast &d) {
                                        // Both sides go through absolutePath(), because the
                                        // expected folder is written with a trailing slash and the
                                        // dialog's may come without one.
                                        EXPECT_EQ(QDir(d.Folder()).absolutePath(), QDir(media).absolutePath());
                                        // A recording made elsewhere stands in for the sound input's.
                                        QFile working(d.WorkingFile());
                                        ASSERT_TRUE(working.open(QIODevice::WriteOnly));
                                        working.write(QByteArray(500, 'm'));
                                        working.close();
                                        QTest::keyClicks(d.fileNameMp3, "first show");
                                        d.btnSave->click();
                                        // Taken here because the dialog is within reach during
                                        // this callback and the checks after it need the path.
                                        saved = d.SavedFile();
                                    });
    // isFile() is false for an empty path as well, so this also catches a recorder that reported
    // no saved file.
    ASSERT_TRUE(QFileInfo(saved).isFile());
    EXPECT_EQ(QFileInfo(saved).fileName(), "first show.mp3");
    ASSERT_EQ(frame->lvEnclosure->count(), 1);
    EXPECT_EQ(frame->lvEnclosure->item(0)->text(), "first show.mp3");
    EXPECT_TRUE(frame->pnlEnclosure->isVisibleTo(frame));
    QStringList audioMenu;
    for (QAction *a : frame->pmnPodcast->actions())
        audioMenu << a->text();
    // The audio menu shows the name without its extension, while the enclosure strip above shows
    // "first show.mp3".
    EXPECT_TRUE(audioMenu.contains("first show")) << audioMenu.join(",").toStdString();

    // Cancelled, the recorder adds nothing.
    answerDialog<TfrmRecordPodCast>([&] { tool(frame, "tbMp3")->click(); },
                                    [](TfrmRecordPodCast &d) { d.btnCancel->click(); });
    EXPECT_EQ(frame->lvEnclosure->count(), 1);

    tool(frame, "tbSave")->click();
    EXPECT_TRUE(m_prompter->asked.empty()) << askedTexts();
    TLocalXML store(m_home.dataFolder());
    store.LoadAllItems();
    ASSERT_EQ(store.Items->Count(), 1);
    TPublishItem *post = store.Items->GetItem(0);
    // Exactly one player: the first recording put it in, and the recorder that was opened again
    // and cancelled must not have added a second.
    EXPECT_EQ(post->Content.count("<audio "), 1) << post->Content.toStdString();
    EXPECT_TRUE(post->Content.contains("/My%20Blog/media/first%20show.mp3\" controls=\"controls\"></audio>"))
        << post->Content.toStdString();
    ASSERT_TRUE(post->Enclosure);
    EXPECT_EQ(post->Enclosure->Type, "audio/mpeg");
    // The length is compared with the size of the saved file on disk, written as decimal text, so
    // it holds whatever the recorder does to the 500 bytes on the way.
    EXPECT_EQ(post->Enclosure->Length, QString::number(QFileInfo(saved).size()));
    // The front of the address depends on the temporary home, so the fixed end is compared. Its
    // blanks are encoded, in the folder name as well as in the file name.
    EXPECT_TRUE(post->Enclosure->Url.endsWith("/My%20Blog/media/first%20show.mp3"));
}

// The video button on a machine without a camera: the window says so, Save offers to record, No
// closes it, and the post stays as it was.
TEST_F(PostsForm, TheCaptureWindowWithoutACameraLeavesThePostAlone)
{
    std::unique_ptr<TForm1> form = makeForm();
    TfrmPublish *frame = form->publisher;
    form->aPublishAdd->trigger();
    frame->editor->setFocus();
    QTest::keyClicks(frame->editor, "Before");
    const QString before = frame->editor->Edit().GetBodyHtml();
    answerDialog<TfrmCaptureVideo>([&] { tool(frame, "tbFlash")->click(); },
                                   [&](TfrmCaptureVideo &w) {
                                       ASSERT_FALSE(w.CameraFound()) << "this test expects a machine without a camera";
                                       EXPECT_EQ(w.windowTitle(), "Capture Video");
                                       // An interval of 0 brings the camera check forward to the
                                       // next turn of the event loop. The window stops the timer
                                       // itself once the check is done, which is what the wait
                                       // looks for before the label is read.
                                       w.tmrCamera->setInterval(0);
                                       w.tmrCamera->start();
                                       ASSERT_TRUE(PumpUntil([&] { return !w.tmrCamera->isActive(); }));
                                       EXPECT_TRUE(w.lblCameraState->text().contains("No camera was found"));
                                       EXPECT_FALSE(w.btnRecord->isEnabled());
                                       // Queued before the click, because Save asks at once. The
                                       // answer No also closes the window, and that lets the
                                       // command started by answerDialog return.
                                       m_prompter->Queue(plat::mrNo);
                                       w.btnSave->click();
                                   });
    ASSERT_EQ(m_prompter->asked.size(), 1u) << askedTexts();
    EXPECT_EQ(m_prompter->asked[0].text, "Do you want to record a video before you close this dialog?");
    EXPECT_EQ(frame->editor->Edit().GetBodyHtml(), before);
    // Opening the window is enough to create the media folder, even though nothing was recorded
    // into it.
    EXPECT_TRUE(QFileInfo(m_home.dataFolder() + "publish/My Blog/media").isDir());
}

// A video the capture window saved: asked before it goes in unless the user turned the question
// off; the answer's "Show this dialog again" box is kept in the settings.
TEST_F(PostsForm, ACapturedVideoIsInsertedAsTheUserAnswers)
{
    std::unique_ptr<TForm1> form = makeForm();
    TfrmPublish *frame = form->publisher;
    form->aPublishAdd->trigger();
    const QString video = m_home.dataFolder() + "publish/My Blog/media/trip.mp4";
    QDir().mkpath(QFileInfo(video).path());
    QFile file(video);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three bytes will do: the test looks at the address in the post and the name in the menu,
    // never at a playable video.
    file.write("mp4");
    file.close();
    // The first three fields set the scene: the stored setting, the queued answer and the state of
    // the queued "show again" box. The last three say what must follow: whether a question came,
    // whether the video is in the post, and what the settings file then holds.
    struct Case {
        bool settingBefore;
        int answer;
        bool tickAfter;
        bool asked, inserted, settingAfter;
    };
    const Case cases[] = {
        {true, plat::mrYes, true, true, true, true},
        {true, plat::mrNo, false, true, false, false},
        {false, plat::mrNo, true, false, true, true}, // not asked: inserted, and the question is back on
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.settingBefore << "/" << c.answer);
        // Starts each case with an empty post, or the video of the first case would still be in
        // the body when the second expects none. The prompter is cleared after this call, so
        // nothing from an earlier step is counted or used as an answer.
        frame->NewPost(nullptr);
        form->Preferences()->SetShowAddVideoDialog(c.settingBefore);
        m_prompter->asked.clear();
        m_prompter->answers.clear();
        m_prompter->Queue(c.answer, c.tickAfter);
        frame->UseCapturedVideo(video);
        // Fatal, because the checks below read asked[0]. In the third case the queued answer No
        // must stay unused: the setting is off, so the video goes in unasked.
        ASSERT_EQ(m_prompter->asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(m_prompter->asked[0].text, "Do you want to use this video now?");
            EXPECT_EQ(m_prompter->asked[0].title, "Insert video");
            EXPECT_TRUE(m_prompter->asked[0].hasShowAgain);
        }
        const QString body = frame->editor->Edit().GetBodyHtml();
        // Both parts must be there for the video to count as inserted: a player with a file
        // address, and the blank in the folder name written as %20. After the answer No at least
        // one must be missing.
        EXPECT_EQ(body.contains("<video src=\"file://") && body.contains("/My%20Blog/media/trip.mp4\""), c.inserted)
            << body.toStdString();
        // Loaded from disk again, so the answer must have been saved and not just changed in the
        // window's own settings. The third case shows this best: it starts with false and must end
        // with true.
        TqxPreferences stored(m_home.dataFolder());
        stored.Load();
        EXPECT_EQ(stored.GetShowAddVideoDialog(), c.settingAfter);
    }
    QStringList videoMenu;
    for (QAction *a : frame->pmnFlashMenu->actions())
        videoMenu << a->text();
    EXPECT_TRUE(videoMenu.contains("trip"));
}

TEST_F(PostsForm, SaveAsksForATitleAndTheSourceTabFeedsTheEditor)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    TfrmPublish *frame = form->publisher;
    form->aPublishAdd->trigger();
    frame->editor->setFocus();
    QTest::keyClicks(frame->editor, "No title yet");
    tool(frame, "tbSave")->click();
    ASSERT_EQ(m_prompter->asked.size(), 1u) << askedTexts();
    EXPECT_EQ(m_prompter->asked[0].text, "You need to specify a title");
    // The home folder is new for this test, so a month file could come from nothing but this
    // refused save.
    EXPECT_FALSE(QFile::exists(monthFile()));

    // The HTML tab shows the source; an edit there reaches the editor when going back.
    frame->pcEditor->setCurrentWidget(frame->tabHTML);
    EXPECT_TRUE(frame->rawHtml->toPlainText().contains("No title yet"));
    // Formatting commands act on the visual editor and must be off while the source is shown; they
    // come back with the preview tab below.
    EXPECT_FALSE(tool(frame, "tbBold")->isEnabled());
    // "%41" is the percent form of the letter A. Addresses in a post are encoded that way, so the
    // text shows whether some step decodes more than addresses: it would then read "A".
    frame->rawHtml->setPlainText("<p>From the <i>source</i> %41</p>");
    frame->pcEditor->setCurrentWidget(frame->tabPreview);
    EXPECT_TRUE(tool(frame, "tbBold")->isEnabled());
    EXPECT_EQ(flat(frame->editor->Edit().GetBodyHtml()), "<p>From the <i>source</i> %41</p>");

    // Saved and reopened, a literal "%41" stays as typed.
    QTest::keyClicks(frame->edtBlogTitle, "Percent");
    m_prompter->asked.clear();
    tool(frame, "tbSave")->click();
    EXPECT_TRUE(m_prompter->asked.empty());
    TLocalXML store(m_home.dataFolder());
    store.LoadAllItems();
    ASSERT_EQ(store.Items->Count(), 1);
    // Empties the editor before the post is opened from the store. Without this the text left from
    // the save would satisfy the check even if EditPost loaded nothing.
    frame->NewPost(nullptr);
    frame->EditPost(store.Items->GetItem(0));
    EXPECT_TRUE(frame->editor->Edit().GetBodyHtml().contains("%41"));
}

} // namespace

namespace {

// The frame on its own: media of the blog's media folder, players and enclosures saved with the post.
class PostEditorMedia : public ::testing::Test {
protected:
    // The account and the media files are on disk before the frame gets its blogs. The menu test
    // reads the menus straight after this, so they must have been filled by then.
    void SetUp() override
    {
        m_data = m_dir.path() + "/";
        TBlogSettings accounts(m_data);
        TFtpBlog ftp;
        ftp.Name = "Cast";
        ftp.Link = "http://cast.example/";
        accounts.AddFtpBlog(ftp);
        accounts.SaveToFile(accounts.SettingsFileName());
        m_settings = std::make_unique<TBlogSettings>(m_data);
        m_settings->Load();
        m_media = m_data + "publish/Cast/media/";
        // The names are chosen for the menus: "b" lies in a subfolder, "talk" and "sub/Talk"
        // differ only in folder and case and must give one entry, and "show one" has a blank that
        // must be encoded in an address.
        for (const char *file : {"a.flv", "sub/b.flv", "c.mp4", "talk.mp3", "sub/Talk.mp3", "show one.mp3"}) {
            QDir().mkpath(QFileInfo(m_media + file).path());
            QFile f(m_media + QLatin1String(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The size comes back as the enclosure's length "1234" when a sound is saved with a
            // post.
            f.write(QByteArray(1234, 'x'));
        }
        m_frame = std::make_unique<TfrmPublish>();
        m_frame->SetDataFolder(m_data);
        m_frame->SetBlogs(&m_settings->Blogs);
    }
    // Separators have no caption of their own, so they are written as "-" and both their place and
    // their number can be checked.
    static QStringList captions(QMenu *menu)
    {
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }

    QTemporaryDir m_dir;
    QString m_data, m_media;
    // Declared before the frame and so destroyed after it, because the frame is given a pointer to
    // the blogs inside this object.
    std::unique_ptr<TBlogSettings> m_settings;
    std::unique_ptr<TfrmPublish> m_frame;
    plat::ScopedPrompter m_prompter;
};

TEST_F(PostEditorMedia, MenusListTheBlogsMediaOncePerName)
{
    EXPECT_FALSE(m_frame->pnlToolBarContainer->isVisibleTo(m_frame.get())); // one blog: no chooser
    const QStringList audio = captions(m_frame->pmnPodcast);
    // Four entries from three sound files: "More...", the separator, "show one" and a single
    // "talk". The two talk files count as the same name, which the filter below confirms without
    // saying which spelling is kept.
    ASSERT_EQ(audio.size(), 4) << audio.join(",").toStdString();
    EXPECT_EQ(audio.mid(0, 2), QStringList({"More...", "-"}));
    EXPECT_TRUE(audio.contains("show one"));
    EXPECT_EQ(audio.filter("talk", Qt::CaseInsensitive).size(), 1);
    const QStringList video = captions(m_frame->pmnFlashMenu);
    EXPECT_EQ(video.size(), 5) << video.join(",").toStdString(); // More..., -, a, b, c
}

TEST_F(PostEditorMedia, PlayersAndTheEnclosureAreSavedWithThePost)
{
    m_frame->NewPost(nullptr);
    m_frame->edtBlogTitle->setText("Episode");
    // The action is looked up by caption because the place of the sounds in the menu is not fixed
    // by these tests. If none matches, the pointer stays null and the test stops before using it.
    QAction *show = nullptr;
    for (QAction *a : m_frame->pmnPodcast->actions())
        if (a->text() == "show one")
            show = a;
    ASSERT_TRUE(show);
    show->trigger();
    m_frame->InsertVideoPlayer(post_content::FileAddress(m_media + "c.mp4"), 320, 266);
    EXPECT_TRUE(m_frame->pnlEnclosure->isVisibleTo(m_frame.get()));
    // Still one after the video went in: the sound chosen from the menu becomes the enclosure, and
    // the video player leaves it alone.
    ASSERT_EQ(m_frame->lvEnclosure->count(), 1);
    EXPECT_EQ(m_frame->lvEnclosure->item(0)->text(), "show one.mp3");
    m_frame->aPublishSaveExecute();
    EXPECT_TRUE(m_prompter->asked.empty());

    TLocalXML store(m_data);
    store.LoadAllItems();
    ASSERT_EQ(store.Items->Count(), 1);
    TPublishItem *post = store.Items->GetItem(0);
    // The expected address is put together here from the folder and not taken from FileAddress(),
    // so a change in how that function writes blanks or markup characters would show.
    EXPECT_TRUE(post->Content.contains("<audio src=\"file://" + m_media.toHtmlEscaped().replace(" ", "%20") +
                                       "show%20one.mp3\" controls=\"controls\"></audio>"))
        << post->Content.toStdString();
    EXPECT_TRUE(post->Content.contains("<video src=\"file://")) << post->Content.toStdString();
    EXPECT_FALSE(post->Content.contains("<script", Qt::CaseInsensitive));
    ASSERT_TRUE(post->Enclosure);
    EXPECT_EQ(post->Enclosure->Type, "audio/mpeg");
    EXPECT_EQ(post->Enclosure->Length, "1234");
    EXPECT_TRUE(post->Enclosure->Url.endsWith("/show%20one.mp3"));

    // Reopened: the players are in the editor and the enclosure is in the strip again.
    m_frame->NewPost(nullptr);
    // The strip must be empty for a new post. Otherwise the count of 1 after reopening could be
    // the old entry and would prove nothing about the stored enclosure.
    EXPECT_EQ(m_frame->lvEnclosure->count(), 0);
    m_frame->EditPost(post);
    EXPECT_EQ(m_frame->lvEnclosure->count(), 1);
    EXPECT_TRUE(m_frame->editor->Edit().GetBodyHtml().contains("<audio"));
    EXPECT_TRUE(m_frame->editor->Edit().GetBodyHtml().contains("<video"));
    // Bringing back the players and the enclosure is part of loading and must not mark the post as
    // changed.
    EXPECT_FALSE(m_frame->IsModified());
}

TEST_F(PostEditorMedia, WithoutABlogNothingIsWritten)
{
    TBlogs none;
    m_frame->SetBlogs(&none);
    m_frame->NewPost(nullptr);
    m_frame->edtBlogTitle->setText("Lost?");
    // One answer for two prompts: No is for the offer to create a blog, and what follows is a
    // plain message that the entry is not saved.
    m_prompter->Queue(plat::mrNo);
    m_frame->aPublishSaveExecute();
    ASSERT_EQ(m_prompter->asked.size(), 2u);
    EXPECT_TRUE(m_prompter->asked[0].text.startsWith("No blog found. Do you want to create one now?"));
    EXPECT_EQ(m_prompter->asked[1].text, "You did not create a blog, your entry will not be saved.");
    // The whole folder of the year is looked for, which rules out a month file of any month.
    EXPECT_FALSE(QDir(m_data + "publish/" + QString::number(QDate::currentDate().year())).exists());
}

} // namespace

namespace {

// The snippet list of the list area, opened from the tree's Grabs branch.
TEST_F(PostsForm, SnippetListShowsAllOrOneCategory)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    TGrabInfo &grabs = form->grabInfo->Grabs();
    // The record is filled in before it is added, so the category and note are stored with it. The
    // title also serves as the snippet's text, which the clipboard check at the end quotes.
    const auto add = [&](const char *title, const char *category, const char *note, int day) {
        TGrabData s = grabs.NewSnippet(QString::fromLatin1(title), QString::fromLatin1(title), QString(), -1, QString(),
                                       plat::EncodeDate(2026, 12, day));
        s.title = QString::fromLatin1(title);
        s.category = QString::fromLatin1(category);
        s.note = QString::fromLatin1(note);
        grabs.AddSnippetRecord(s, true);
    };
    // Added out of order on purpose. Ascending, both title and date give anchors, apples, pears,
    // so the first checks see a sorted list and the descending sort by date must bring pears to
    // the top.
    add("pears", "Kitchen", "   ", 3);
    add("anchors", "Harbour", "check size", 1);
    add("apples", "kitchen", "", 2);
    TfrmBlogTree *tree = form->frmBlogTree1;
    // Opening the Grabs branch swaps the list area: the snippet list comes up and the container of
    // the posts goes away.
    tree->OpenNode(tree->TopNode(nkGrabs), nullptr);
    ASSERT_TRUE(form->pnlGrabitems->isVisible());
    EXPECT_FALSE(form->pnlPublishContainer->isVisible());
    auto *list = form->vrtlGrabItems->model();
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->index(0, 0).data().toString(), "anchors");
    EXPECT_EQ(list->index(2, 0).data().toString(), "pears");
    EXPECT_FALSE(list->index(0, TGrabItemsModel::colNote).data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(list->index(2, TGrabItemsModel::colNote).data(Qt::DecorationRole).isNull()); // blanks: no note
    list->sort(TGrabItemsModel::colDate, Qt::DescendingOrder);
    EXPECT_EQ(list->index(0, 0).data().toString(), "pears");

    form->ShowGrabCategory("KITCHEN");
    // The category is matched without regard to case: "KITCHEN" finds the pears under "Kitchen"
    // and the apples under "kitchen", but not the anchors.
    ASSERT_EQ(list->rowCount(), 2);
    // The rows chosen here are the snippet frame's chosen ones.
    form->vrtlGrabItems->selectionModel()->select(list->index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                                          QItemSelectionModel::Rows);
    TGrabData *current = form->grabInfo->GetCurrentSnippet();
    ASSERT_TRUE(current);
    // Compared with what the first row shows and not with a fixed name, so the test does not
    // depend on how the rows are sorted after the category was chosen.
    EXPECT_EQ(current->title, list->index(0, 0).data().toString());

    // "Copy" puts the chosen snippet on the clipboard as a quotation, marked as an HTML fragment.
    form->grabInfo->pmneGrabPopup(); // as the right click does
    // A disabled QAction ignores trigger(), and the clipboard would then keep its old content;
    // hence the check before the copy.
    ASSERT_TRUE(form->grabInfo->Copy1->isEnabled());
    form->grabInfo->Copy1->trigger();
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    EXPECT_EQ(copied->html(), "<!--StartFragment--><blockquote>\"" + current->text + "\"</blockquote><!--EndFragment-->");
    EXPECT_EQ(copied->text(), "\"" + current->text + "\"");
}

} // namespace

namespace {

// A hosted blog on the stand-in service next to the local blogs: editing a published post offers
// to fetch it again from the service; deleting a post removes its entry there, then locally.
class HostedPostsForm : public PostsForm {
protected:
    // One local post for SetUp to store. The entry id ties it to a post on the service; an empty
    // one leaves the stored address empty too, which marks the post as never sent.
    struct Local {
        QString title;
        bool published;
        QString entryId; // on the stand-in; "" = never sent
    };

    // The base class writes its settings and the two local blogs first. The service must be
    // running before its address goes into the settings and the hosted account, and its posts must
    // exist before the local ones can carry their ids.
    void SetUp() override
    {
        PostsForm::SetUp();
        m_service.addUser("ann", "hosted-Secret", "ann@example.org");
        m_service.start();
        {
            // The blog's credentials go only to the service's own host.
            TqxPreferences prefs(m_home.dataFolder());
            // Loaded first, so that saving adds the host to the switches the base class stored
            // instead of replacing them.
            prefs.Load();
            prefs.SetString("servicehost", m_service.base());
            prefs.Save();
        }
        TBlogSettings accounts(m_home.dataFolder());
        // Loading keeps the two local blogs, so the hosted one becomes the third account.
        accounts.Load();
        TAtomQuillboxBlog hosted;
        hosted.Name = "Hosted";
        hosted.Link = m_service.blogFeed("ann");
        hosted.UserName = "ann";
        hosted.Password = "hosted-Secret";
        accounts.AddQuillboxBlog(hosted);
        accounts.SaveToFile(accounts.SettingsFileName());

        qbtest::StandInPost outside;
        outside.title = "Changed outside";
        outside.content = "<p>Written on the web</p>";
        m_editedId = m_service.addPost("ann", outside);
        qbtest::StandInPost second;
        second.title = "Second";
        m_secondId = m_service.addPost("ann", second);

        // Read back from the file so that the posts are tied to the hosted blog as it was stored.
        // The posts point into this list, which lives until the end of the function.
        accounts.Load();
        TPublishItems items;
        items.Folder = m_home.dataFolder();
        // The first post has another title here than on the service, where it is "Changed
        // outside", so the title alone tells whether a fetch took place. The last one has no id
        // and stands for a post that was never sent.
        const Local posts[] = {{"Local title", true, m_editedId}, {"Second", true, m_secondId}, {"Never sent", false, ""}};
        double day = 0;
        for (const Local &l : posts) {
            TPublishItem *post = items.Add();
            post->Title = l.title;
            post->Content = "<p>Local text of " + l.title + "</p>";
            // The counter goes up before it is used, so the posts lie 0.01, 0.02 and 0.03 before
            // now and no two share a date.
            post->DateCreated = plat::Now() - ++day * 0.01; // within the list's date range
            post->Published = l.published;
            post->Url = l.entryId.isEmpty() ? QString() : m_service.blogFeed("ann") + "entry/" + l.entryId;
            post->Blog = accounts.Blogs.FindByName("Hosted");
            post->Guid = TPublishItem::NewGuid();
            TLocalXML store(m_home.dataFolder()); // as stored after publishing
            store.AddItem(post);
        }
    }

    // Looks for the row each time because rows move when posts are renamed, deleted or sorted.
    // Rows that show a comment are passed over, even if their post has the title. Without a match
    // the index is invalid, and making it current selects no post.
    QModelIndex rowOf(TForm1 &form, const QString &title)
    {
        TBlogEntriesModel *list = form.BlogEntries();
        for (int r = 0; r < list->rowCount(); ++r) {
            const QModelIndex index = list->index(r, TBlogEntriesModel::colTitle);
            if (TPublishItem *post = list->PostAt(index); post && post->Title == title && !list->CommentAt(index))
                return index;
        }
        return {};
    }

    // Reads the store from disk and sorts the titles, so a comparison does not depend on the order
    // of the posts in the files.
    QStringList storedTitles()
    {
        TLocalXML store(m_home.dataFolder());
        store.LoadAllItems();
        QStringList titles;
        for (int i = 0; i < store.Items->Count(); ++i)
            titles << store.Items->GetItem(i)->Title;
        titles.sort();
        return titles;
    }

    qbtest::ServiceStandIn m_service;
    QString m_editedId, m_secondId;
};

TEST_F(HostedPostsForm, EditingAPublishedPostOffersToFetchItFromTheBlog)
{
    const QString question =
        "If you have changed the item outside Quillbox, you can now update the local item.\r Do you want to do that?";
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    TfrmPublish *frame = form->publisher;
    TqxBrowser *browser = form->mainBrowser->brwsrMessage;
    // The path under which the service files requests for this entry. It serves both to see
    // whether a fetch was made and to make the service refuse one.
    const QString entryPath = "/atom/blog/ann/entry/" + m_editedId;

    // A post never sent is opened without a question.
    form->vrtlBlogEntries->setCurrentIndex(rowOf(*form, "Never sent"));
    form->aPublishEdit->trigger();
    EXPECT_TRUE(m_prompter->asked.empty()) << askedTexts();
    EXPECT_EQ(frame->edtBlogTitle->text(), "Never sent");
    browser->SetEditMode(false);

    // No: the local post as it is, nothing fetched.
    m_prompter->Queue(plat::mrNo);
    form->vrtlBlogEntries->setCurrentIndex(rowOf(*form, "Local title"));
    form->aPublishEdit->trigger();
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].text, question);
    EXPECT_EQ(frame->edtBlogTitle->text(), "Local title");
    // The answer No must be settled locally: not a single request for the entry has reached the
    // service.
    EXPECT_TRUE(m_service.requestsTo(entryPath).isEmpty());
    browser->SetEditMode(false);

    // Yes: the entry's title and content replace the local ones in the editor.
    m_prompter->asked.clear();
    m_prompter->Queue(plat::mrYes);
    form->vrtlBlogEntries->setCurrentIndex(rowOf(*form, "Local title"));
    form->aPublishEdit->trigger();
    // The fetch runs over HTTP while the event loop turns, so the new title cannot be expected
    // straight after trigger(). "Local title" gives way to "Changed outside" when the answer has
    // arrived.
    ASSERT_TRUE(PumpUntil([&] { return frame->edtBlogTitle->text() == "Changed outside"; }, 10000)) << askedTexts();
    EXPECT_TRUE(browser->EditMode());
    EXPECT_TRUE(frame->editor->Edit().GetBodyHtml().contains("Written on the web"));
    EXPECT_FALSE(m_service.requestsTo(entryPath).isEmpty());
    EXPECT_EQ(m_prompter->asked.size(), 1u) << askedTexts();
    browser->SetEditMode(false);

    // A fetch the service refuses says so and opens the local post.
    m_prompter->asked.clear();
    m_prompter->Queue(plat::mrYes);
    m_service.force(entryPath, qbtest::HttpResponse::withStatus(500, "down"), -1);
    // The fetch before this also renamed the local post in the list, so its row is now found under
    // the title from the service.
    form->vrtlBlogEntries->setCurrentIndex(rowOf(*form, "Changed outside"));
    form->aPublishEdit->trigger();
    // Two prompts are expected: the offer to fetch, answered Yes, and then the message about the
    // refusal. Waiting for the count covers the time the request takes.
    ASSERT_TRUE(PumpUntil([&] { return m_prompter->asked.size() == 2u; }, 10000)) << askedTexts();
    EXPECT_TRUE(m_prompter->asked[1].text.startsWith("The item could not be read from your blog")) << askedTexts();
    // The message is built after a request made with the blog's credentials, so it is checked that
    // the password does not get into it.
    EXPECT_FALSE(m_prompter->asked[1].text.contains("hosted-Secret"));
    EXPECT_EQ(frame->edtBlogTitle->text(), "Changed outside");
}

TEST_F(HostedPostsForm, DeletingAHostedPostRemovesItsEntryThenTheLocalPost)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    // The old selection is cleared first and the rows are then added one at a time, which allows
    // posts that are not next to each other in the list.
    auto select = [&](const QStringList &titles) {
        form->vrtlBlogEntries->selectionModel()->clearSelection();
        for (const QString &t : titles)
            form->vrtlBlogEntries->selectionModel()->select(rowOf(*form, t), QItemSelectionModel::Select
                                                                                 | QItemSelectionModel::Rows);
    };

    // The published one goes from the service and the store; the one never sent from the store.
    select({"Second", "Never sent"});
    m_prompter->Queue(plat::mrYes);
    form->aPublishDelete->trigger();
    // Three posts go down to one. The entry on the service is deleted over HTTP, so the list
    // reaches its final count after trigger() has returned.
    ASSERT_TRUE(PumpUntil([&] { return form->BlogEntries()->PostCount() == 1; }, 10000));
    ASSERT_EQ(m_service.posts("ann").size(), 1);
    EXPECT_EQ(m_service.posts("ann")[0].id, m_editedId);
    EXPECT_EQ(storedTitles(), QStringList({"Local title"}));
    const auto deletes = m_service.requestsTo("/atom/blog/ann/entry/" + m_secondId);
    // requestsTo() gives the requests for this path whatever their method, so a DELETE has to be
    // looked for among them.
    EXPECT_TRUE(std::any_of(deletes.begin(), deletes.end(), [](const auto &r) { return r.method == "DELETE"; }));
    EXPECT_EQ(m_prompter->asked.size(), 1u) << askedTexts();

    // A delete the service refuses keeps the post here, and says so.
    m_service.force("/atom/blog/ann/entry/" + m_editedId, qbtest::HttpResponse::withStatus(500, "down"), -1);
    m_prompter->asked.clear();
    select({"Local title"});
    m_prompter->Queue(plat::mrYes);
    form->aPublishDelete->trigger();
    ASSERT_TRUE(PumpUntil([&] { return m_prompter->asked.size() == 2u; }, 10000)) << askedTexts();
    // Each post that could not be deleted is named with the status the service gave, here 500 for
    // "Local title".
    EXPECT_EQ(m_prompter->asked[1].text, "These items could not be deleted on your blog and stay here:\rLocal title (500)");
    // The refused post must survive in all three places: in the file, in the window's list and on
    // the service. Removing it here first would leave an entry on the blog that could no longer be
    // reached from the list.
    EXPECT_EQ(storedTitles(), QStringList({"Local title"}));
    EXPECT_EQ(form->BlogEntries()->PostCount(), 1);
    EXPECT_EQ(m_service.posts("ann").size(), 1);
}

} // namespace

namespace {

// The editor's pictures, the clipboard and the table menu on the post editor the program builds.
class PostEditorPictures : public PostsForm {
protected:
    // The images folder is made here because tests write pictures into it directly, before any
    // save would have created it.
    void SetUp() override
    {
        PostsForm::SetUp();
        m_images = m_home.dataFolder() + "publish/My Blog/images/";
        QDir().mkpath(m_images);
    }
    // A post of "My Blog" in the post store, as the editor stores one.
    void storePost(const QString &title, const QString &content)
    {
        // Call this before makeForm() so the window finds the post when it loads. The blog is
        // looked up in accounts, which stays alive until the post has been written.
        TBlogSettings accounts(m_home.dataFolder());
        accounts.Load();
        TPublishItems items;
        items.Folder = m_home.dataFolder();
        TPublishItem *post = items.Add();
        post->Title = title;
        post->Content = content;
        post->DateCreated = plat::Now() - 0.01 * items.Count();
        post->Blog = accounts.Blogs.FindByName("My Blog");
        post->Guid = TPublishItem::NewGuid();
        TLocalXML store(m_home.dataFolder());
        store.AddItem(post);
    }
    // Opens the stored post from the post list as the user does.
    void openPost(TForm1 &form, const QString &title)
    {
        // The row is found by the title as displayed. If none matches, the current row is left as
        // it was and the check of the title at the end fails.
        TBlogEntriesModel *list = form.BlogEntries();
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->data(list->index(r, TBlogEntriesModel::colTitle)).toString() == title)
                form.vrtlBlogEntries->setCurrentIndex(list->index(r, TBlogEntriesModel::colTitle));
        form.aPublishEdit->trigger();
        ASSERT_TRUE(PumpUntil([&] { return form.publisher->isVisible(); }));
        ASSERT_EQ(form.publisher->edtBlogTitle->text(), title);
    }
    static void paste(TzpHTMLEdit *editor)
    {
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    }
    QString address(const QString &name) const { return post_content::FileAddress(m_images + name); }

    QString m_images;
};

TEST_F(PostEditorPictures, StoredPicturesShowAsTheSaveShrinksThem)
{
    // A picture of fine detail: the editor's own smooth scaling and the save's area average differ.
    QImage noise(1200, 800, QImage::Format_RGB32);
    // The colours come from a formula and not from chance, so each run sees the same picture.
    // Pixel (1, 1), for example, gets red 48, green 2 and blue 0.
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * x + y) % 256, (x ^ y) % 256));
    // PNG keeps the pixels exactly, which the comparison at the end needs; JPEG would change them
    // while saving.
    ASSERT_TRUE(noise.save(m_images + "noise.png", "PNG"));
    QImage plain(64, 64, QImage::Format_RGB32);
    plain.fill(Qt::yellow);
    ASSERT_TRUE(plain.save(m_images + "plain.png", "PNG"));
    // 450 by 300 has the same 3:2 shape as the 1200 by 800 picture, so shrinking to a width of 450
    // gives exactly the size in the tag. The second picture has no size and shows as it is.
    storePost("Two pictures", "<p><img src=\"" + address("noise.png") + "\" width=\"450\" height=\"300\"> and <img src=\"" +
                                  address("plain.png") + "\"></p>");

    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    openPost(*form, "Two pictures");
    TzpHTMLEdit *editor = form->publisher->editor;
    TzpImageCache &cache = *editor->Edit().ImageCache;
    // Both pictures came, and the reading of the batch is over (no wait cursor left behind).
    ASSERT_TRUE(cache.GetGraphic(address("noise.png")) && cache.GetGraphic(address("plain.png")));
    // The cache keeps the original at full size; the copy for drawing at 450 by 300 is held
    // separately among the scaled versions.
    EXPECT_EQ(cache.GetGraphic(address("noise.png"))->size(), QSize(1200, 800));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Drawn at 450 by 300: the copy the editor shows is the save's area average.
    editor->viewport()->grab();
    TzpImageCacheElement entry;
    ASSERT_TRUE(cache.FindBySource(address("noise.png"), entry));
    // Scaled copies come from painting, and the grab of the viewport just before forces one.
    // Without it no copy of this size could be expected here.
    auto *shown = entry.ScaledVersions->FindBySize(450, 300);
    ASSERT_TRUE(shown) << "the picture was not drawn at its tag's size";
    const QImage expected = TPostPictures::DownscaleBitmap(*cache.GetGraphic(address("noise.png")), 450);
    // The comparison is exact, pixel by pixel. QImage also compares formats, so the shown copy is
    // first brought to the RGB32 that the expected one has.
    EXPECT_TRUE(shown->Graphic->convertToFormat(QImage::Format_RGB32) == expected);
}

TEST_F(PostEditorPictures, APictureOnTheClipboardIsStoredWithTheBlog)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    TfrmPublish *frame = form->publisher;
    form->aPublishAdd->trigger();
    ASSERT_TRUE(PumpUntil([&] { return frame->isVisible(); }));

    // A screenshot: no text, no HTML, only the picture.
    QImage shot(80, 50, QImage::Format_RGB32);
    shot.fill(Qt::green);
    QApplication::clipboard()->setImage(shot);
    // Paste must be on for a clipboard that holds a picture and no text at all; tool() refreshes
    // the state after the clipboard changed.
    EXPECT_TRUE(tool(frame, "tbPaste")->isEnabled());
    paste(frame->editor);
    QString body = frame->editor->Edit().GetBodyHtml();
    EXPECT_TRUE(body.contains(address("pasted.png"))) << body.toStdString();
    EXPECT_EQ(QImage(m_images + "pasted.png").pixel(3, 3), QColor(Qt::green).rgb());
    ASSERT_TRUE(frame->editor->Edit().ImageCache->GetGraphic(address("pasted.png"))) << "the editor shows it";

    // A file manager's copy of a picture file: copied beside it under its own name.
    auto *files = new QMimeData;
    // The clipboard takes ownership of the data object when it is set, so the test does not delete
    // it.
    files->setUrls({QUrl::fromLocalFile(m_photo)});
    QApplication::clipboard()->setMimeData(files);
    paste(frame->editor);
    body = frame->editor->Edit().GetBodyHtml();
    EXPECT_TRUE(body.contains(address("photo.jpg"))) << body.toStdString();
    EXPECT_TRUE(QFile::exists(m_images + "photo.jpg"));

    // Saved: the post points at the blog's copies; the wide photo is shrunk there, the user's stays.
    QTest::keyClicks(frame->edtBlogTitle, "Pasted");
    tool(frame, "tbSave")->click();
    TLocalXML store(m_home.dataFolder());
    store.LoadAllItems();
    ASSERT_EQ(store.Items->Count(), 1);
    const QString stored = store.Items->GetItem(0)->Content;
    EXPECT_TRUE(stored.contains(address("pasted.png")) && stored.contains(address("photo.jpg"))) << stored.toStdString();
    // The copy made while pasting still had the full 1200 by 800; saving the post is what brought
    // it to 600 by 400.
    EXPECT_EQ(QImageReader(m_images + "photo.jpg").size(), QSize(600, 400));
    EXPECT_EQ(QImageReader(m_photo).size(), QSize(1200, 800));
}

TEST_F(PostEditorPictures, PicturesOfPastedHtmlComeHomeButWebAddressesStay)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    TfrmPublish *frame = form->publisher;
    form->aPublishAdd->trigger();
    ASSERT_TRUE(PumpUntil([&] { return frame->isVisible(); }));

    // Built in memory so that its bytes can go into the HTML as a data address. The odd size of 6
    // by 4 makes it easy to recognise in the file it ends up in.
    QImage dot(6, 4, QImage::Format_RGB32);
    dot.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    dot.save(&buffer, "PNG");
    // A file that only calls itself a picture is not read.
    const QString fake = m_home.path() + "/Pictures/secret.jpg";
    QFile text(fake);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not for the blog");
    // Closed before the paste, so the text is really on disk and the editor has a file with
    // content to turn down.
    text.close();
    auto *data = new QMimeData;
    // The four pictures cover four cases: one embedded in the HTML, a real picture file, a file
    // that has a picture's name but holds text, and one on the web. The first two are copied to
    // the blog's folder, the other two keep their addresses.
    data->setHtml("<p>one <img src=\"data:image/png;base64," + QString::fromLatin1(png.toBase64()) +
                  "\" alt=\"dot\"> two <img src=\"" + post_content::FileAddress(m_photo) + "\"> three <img src=\"" +
                  post_content::FileAddress(fake) + "\"> four <img src=\"http://example.org/far.png\"></p>");
    // Plain text is offered beside the HTML, as browsers do; the checks need the HTML to be the
    // one pasted.
    data->setText("one two three four");
    QApplication::clipboard()->setMimeData(data);
    paste(frame->editor);

    const QString body = frame->editor->Edit().GetBodyHtml();
    EXPECT_TRUE(body.contains(address("pasted.png"))) << body.toStdString();
    EXPECT_TRUE(body.contains(address("photo.jpg"))) << body.toStdString();
    EXPECT_TRUE(body.contains(post_content::FileAddress(fake))) << "left as it was, not copied";
    EXPECT_TRUE(body.contains("http://example.org/far.png"));
    EXPECT_FALSE(body.contains("data:image"));
    EXPECT_EQ(QImage(m_images + "pasted.png").size(), QSize(6, 4));
    // The whole folder is compared, in QDir's usual order by name, so a copy of the text file or a
    // download of the web picture would show as an extra entry.
    EXPECT_EQ(QDir(m_images).entryList(QDir::Files), QStringList({"pasted.png", "photo.jpg"}));
}

TEST_F(PostEditorPictures, RightClickInATableOffersTheEditorsCommands)
{
    storePost("Table", "<p>Before</p><table><tr><td>cell</td></tr></table>");
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    openPost(*form, "Table");
    TfrmPublish *frame = form->publisher;
    TzpHTMLEdit *editor = frame->editor;
    // Turns a text node into a point to click: the left edge of the box with index 2 plus one
    // pixel, which puts the caret before the third letter, and half the node's height down, less
    // the scroll position. In "cell" that is between "ce" and "ll".
    const auto at = [&](size_t line) {
        TzpTextNode *node = editor->Edit().TextNodes().at(line);
        return QPoint(node->AbsoluteLeft() + node->Boxes.TextBox(2)->X + 1,
                      node->AbsoluteTop() - editor->Edit().GetScrollY() + node->Height / 2);
    };
    // Node 0 is "Before" and node 1 is the cell. With another number the points computed for the
    // clicks would mean something else.
    ASSERT_EQ(editor->Edit().TextNodes().size(), 2u);

    // Outside the table the editing menu, inside it the table's.
    QTest::mouseClick(editor->viewport(), Qt::RightButton, {}, at(0));
    EXPECT_TRUE(frame->pmnVisualEdit->isVisible());
    EXPECT_FALSE(frame->pmTable->isVisible());
    // The menu stays open after the click, so it is hidden before the next one; an open popup
    // would get in the way of a click on the editor.
    frame->pmnVisualEdit->hide();
    QTest::mouseClick(editor->viewport(), Qt::RightButton, {}, at(1));
    ASSERT_TRUE(frame->pmTable->isVisible());
    QStringList captions;
    for (QAction *a : frame->pmTable->actions())
        if (!a->isSeparator())
            captions << a->text();
    EXPECT_EQ(captions.size(), 9) << captions.join(", ").toStdString();
    QAction *bold = nullptr;
    // Found by object name, as the captions are meant for the user and may be worded differently.
    for (QAction *a : frame->pmTable->actions())
        if (a->objectName() == "zpBoldAction1")
            bold = a;
    ASSERT_TRUE(bold);
    EXPECT_TRUE(bold->isEnabled()) << "the caret is in the cell";

    // Bold from the menu, then typing: the cell's new text is bold.
    bold->trigger();
    frame->pmTable->hide();
    QTest::keyClicks(editor, "X");
    const QString cell = flat(editor->Edit().GetBodyHtml());
    // The right click moved the caret between "ce" and "ll" and there was no selection, so Bold
    // applies to what is typed next: the X alone is bold and the letters around it stay plain.
    EXPECT_TRUE(cell.contains(QRegularExpression("<td>ce<b>X</b>ll</td>"))) << cell.toStdString();
}

TEST_F(PostEditorPictures, PostAndSnippetListsTakeTheAlternateRowColour)
{
    {
        // The colour is stored before the window is built, since the window reads its settings
        // from this file.
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetGridAlternateColor("clRed");
        prefs.Save();
    }
    storePost("One", "<p>1</p>");
    storePost("Two", "<p>2</p>");
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    TBlogEntriesModel *list = form->BlogEntries();
    ASSERT_EQ(list->PostCount(), 2);
    // Rows count from 0, so the second row is the first to take the chosen colour, while row 0
    // keeps the light grey F0F0F0. Two posts are the fewest that show both.
    EXPECT_EQ(list->data(list->index(1, TBlogEntriesModel::colTitle), Qt::BackgroundRole).value<QColor>(),
              QColor(Qt::red));
    EXPECT_EQ(list->data(list->index(0, TBlogEntriesModel::colTitle), Qt::BackgroundRole).value<QColor>(),
              QColor(0xF0, 0xF0, 0xF0));
    TGrabInfo &grabs = form->grabInfo->Grabs();
    for (const char *title : {"first", "second"}) {
        TGrabData s = grabs.NewSnippet(title, title, QString(), -1, QString(), plat::EncodeDate(2026, 12, 1));
        grabs.AddSnippetRecord(s, true);
    }
    form->frmBlogTree1->OpenNode(form->frmBlogTree1->TopNode(nkGrabs), nullptr);
    auto *snippets = form->vrtlGrabItems->model();
    ASSERT_EQ(snippets->rowCount(), 2);
    // The snippet list follows the same rule from the same setting: its second row is red too.
    EXPECT_EQ(snippets->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
}

} // namespace
