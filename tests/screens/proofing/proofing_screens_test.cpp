// The editing control with its spelling marks and the popup of a marked word; the spelling
// dialog over a plain text with a misspelt word, and the language box open on the
// languages of the installed hunspell and ispell dictionaries.
#include "htmledit/ui/SpellLanguageComboBox.h"
#include "htmledit/ui/SpellTextTarget.h"
#include "htmledit/ui/SpellerDialog2.h"
#include "htmledit/ui/zpHtmlEditWidget.h"
#include "htmledit/zpNodes.h"
#include "htmledit/zpSpellSmartTags.h"
#include "tests/htmledit/proofing/ProofingFixture.h"
#include "tests/support/Screens.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPlainTextEdit>
#include <thread>
#include <QVBoxLayout>

namespace {

// Pictures the spelling dialog, the language box and the editing control with its marks and popup,
// using hunspell dictionaries installed on the machine. The fixture registers an English and a
// German dictionary under this key, with the language number in place of %1. The dialog test
// checks a plain text directly, while the editor fixture loads HTML and waits for a background
// worker before its tests look at the marks. Paths and languages are set before any checking
// starts.
const QString kSpelling = QStringLiteral("\\SOFTWARE\\Microsoft\\Shared Tools\\Proofing Tools\\Spelling\\%1\\Normal");

class ProofingScreens : public proofing_test::SettingsFolder {
protected:
    static void SetUpTestSuite() { qbtest::PrepareScreens(); }
    void SetUp() override
    {
        // The base fixture goes first, because the values below are written into the settings it
        // prepares.
        SettingsFolder::SetUp();
        writeMachineValue(kSpelling.arg(1033), QStringLiteral("Dictionary"),
                          QStringLiteral("/usr/share/hunspell/en_US.dic"));
        writeMachineValue(kSpelling.arg(1031), QStringLiteral("Dictionary"),
                          QStringLiteral("/usr/share/hunspell/de_DE.dic"));
    }
};

TEST_F(ProofingScreens, SpellingDialog)
{
    TSpellChecker checker;
    checker.Language = 1033;
    checker.Options = 0;
    // The custom word list is placed in the test's own folder, so words from a user's list cannot
    // hide the two misspelt ones.
    checker.CustomDict = path(QStringLiteral("custom.dic"));
    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("The committee met on Tuesday and agred on the new budjet for the library."));
    TTextControlSpellTarget target(&memo);
    TSpellerDialog2 dialog(&checker);
    // CheckMemo comes back while the dialog is still open on a misspelt word, which is why it can
    // be pictured afterwards. The memo is declared before the target and the dialog and so
    // outlives both.
    checker.CheckMemo(&target, &dialog);
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_FALSE(qbtest::SaveScreen(&dialog, QStringLiteral("SpellerDialog2")).isEmpty());
    // Ends the check while the memo, the target and the checker still exist.
    dialog.CancelButtonClick();
}

TEST_F(ProofingScreens, LanguageBox)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new TSpellLanguageComboBox(&window);
    layout->addWidget(box);
    layout->addStretch();
    TSpellChecker checker;
    // The box gets its checker before it is asked to fill itself. The count check then stops the
    // test if no language was found.
    box->SetSpellChecker(&checker);
    box->FillLanguages();
    ASSERT_GT(box->count(), 0);
    EXPECT_FALSE(qbtest::SaveScreen(&window, QStringLiteral("SpellLanguageComboBox"), QSize(260, 60)).isEmpty());
}

// The control after the background check: wavy lines under the misspelt words.
class EditorSpellingScreens : public ProofingScreens {
protected:
    void SetUp() override
    {
        ProofingScreens::SetUp();
        editor = std::make_unique<TzpHTMLEdit>();
        editor->resize(440, 200);
        handler = InstallSpellingSmartTags(editor->Edit(), 1033);
        // Set before the text is loaded, so the worker has nothing to check until the handler is
        // complete.
        handler->Checker.CustomDict = path(QStringLiteral("custom.dic"));
        editor->Edit().SetHtml(QStringLiteral(
            "<h1>Reading notes</h1>"
            "<p>The committee met on Tuesday and agred on the new budjet for the library. "
            "Most members want longer opening hours, <b>especialy</b> at weekends.</p>"
            "<ul><li>Ask the town council for a grant</li><li>Recrut two volunteers</li></ul>"));
        // Waits until the worker has counted five analysed blocks or 20 seconds have passed.
        // Events are handled in each round, and the 5 ms sleep leaves the processor to the worker.
        QElapsedTimer timer;
        timer.start();
        // Bounded: a fault shows as a picture without marks, not as a hang.
        while (editor->Edit().SmartTags->Worker->AnalysedBlocks.load() < 5 && timer.elapsed() < 20000) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One more poll on this thread after the wait, so that results which came in last are
        // picked up before a test looks at the control.
        editor->Edit().SmartTags->Poll();
    }
    std::unique_ptr<TzpHTMLEdit> editor;
    TzpSpellingSmartTagHandler *handler = nullptr;
};

TEST_F(EditorSpellingScreens, MarkedWords)
{
    EXPECT_FALSE(qbtest::SaveScreen(editor.get(), QStringLiteral("HtmlEditSpelling")).isEmpty());
}

TEST_F(EditorSpellingScreens, SuggestionPopup)
{
    editor->show();
    QApplication::processEvents();
    // A right-click on "budjet".
    bool found = false;
    int32_t x = 0, y = 0;
    {
        // The worker may be using the document too, so the lock is held while the nodes are read.
        // The block ends before ExecuteAt, which is therefore called without the lock held here.
        TzpDocumentLockGuard lock(editor->Edit().DocumentLock);
        for (TzpTextNode *line : editor->Edit().TextNodes()) {
            QString text;
            // Adds exactly one character for each box, with a question mark for a box that has no
            // element. An index in the text is therefore also a box index.
            for (int i = 0; i < line->Boxes.Count; ++i)
                text += line->Boxes.GetBox(i).Element ? line->Boxes.GetBox(i).Element->Char : QChar(u'?');
            const int at = int(text.indexOf(QStringLiteral("budjet")));
            if (at >= 0) {
                // Aims at the third letter, the "d" of "budjet", a little inside its box. With the
                // word found at index 40, box 42 is used.
                x = line->AbsoluteLeft() + line->Boxes.GetBox(at + 2).X + 1;
                y = line->AbsoluteTop() + line->Boxes.GetBox(at + 2).Y + 2;
                found = true;
                break;
            }
        }
    }
    ASSERT_TRUE(found);
    ASSERT_TRUE(editor->Edit().SmartTags->ExecuteAt(x, y));
    QMenu *menu = editor->SmartTagMenu();
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // The popup is a window of its own: it is drawn onto the control's picture where it opened.
    QPixmap picture = editor->grab();
    const QPoint at = menu->pos() - editor->mapToGlobal(QPoint(0, 0));
    // The popup may reach past the control, so the canvas takes the larger extent each way. A 440
    // by 200 control with a 180 by 160 menu at (300, 150) needs 480 by 310.
    QPixmap canvas(std::max(picture.width(), at.x() + menu->width()), std::max(picture.height(), at.y() + menu->height()));
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawPixmap(0, 0, picture);
    painter.drawPixmap(at, menu->grab());
    // The painter has to be finished before the canvas is saved, and it is still in scope at that
    // point.
    painter.end();
    QDir().mkpath(qbtest::ScreensFolder());
    EXPECT_TRUE(canvas.save(qbtest::ScreensFolder() + QStringLiteral("/HtmlEditSpellingMenu.png")));
    // Separators are left out, so the last caption is the last entry that can be chosen.
    const QStringList captions = [&] {
        QStringList list;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                list << a->text();
        return list;
    }();
    EXPECT_TRUE(captions.contains(QStringLiteral("budget")));
    EXPECT_EQ(captions.back(), QStringLiteral("Ignore"));
    menu->close();
}

} // namespace
