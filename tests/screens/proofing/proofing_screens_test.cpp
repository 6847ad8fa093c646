// The spelling dialog over a plain text with a misspelt word, and the language box open on the
// languages of the installed hunspell and ispell dictionaries.
#include "htmledit/ui/SpellLanguageComboBox.h"
#include "htmledit/ui/SpellTextTarget.h"
#include "htmledit/ui/SpellerDialog2.h"
#include "tests/htmledit/proofing/ProofingFixture.h"
#include "tests/support/Screens.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

const QString kSpelling = QStringLiteral("\\SOFTWARE\\Microsoft\\Shared Tools\\Proofing Tools\\Spelling\\%1\\Normal");

class ProofingScreens : public proofing_test::SettingsFolder {
protected:
    static void SetUpTestSuite() { qbtest::PrepareScreens(); }
    void SetUp() override
    {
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
    checker.CustomDict = path(QStringLiteral("custom.dic"));
    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("The committee met on Tuesday and agred on the new budjet for the library."));
    TTextControlSpellTarget target(&memo);
    TSpellerDialog2 dialog(&checker);
    checker.CheckMemo(&target, &dialog);
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_FALSE(qbtest::SaveScreen(&dialog, QStringLiteral("SpellerDialog2")).isEmpty());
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
    box->SetSpellChecker(&checker);
    box->FillLanguages();
    ASSERT_GT(box->count(), 0);
    EXPECT_FALSE(qbtest::SaveScreen(&window, QStringLiteral("SpellLanguageComboBox"), QSize(260, 60)).isEmpty());
}

} // namespace
