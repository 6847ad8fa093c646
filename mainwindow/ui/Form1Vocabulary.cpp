// The main window's vocabulary commands: rating or defining a word selected in the browser,
// weighting an article's words in the trainer, and the concepts the page analyser finds.
#include "mainwindow/ui/Form1.h"

#include "core/qxPreferences.h"
#include "feeds/LoadDictionary.h"
#include "feeds/VocaBase.h"
#include "feeds/VocaBaseAnalyser.h"
#include "feeds/qxTextAnalyser.h"
#include "mainwindow/VocabularyCommands.h"
#include "platform/os/Registry.h"
#include "reader/ui/formAddGlobalWordsToVocabase.h"
#include "reader/ui/formReadSpeed.h"
#include "reader/ui/formVocaBaseViewer.h"
#include "reader/ui/formTraining.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTimer>

// Every menu and action made here has the form as its parent or sits in a menu that has, so Qt
// frees them with the form. The object names repeat the field names, which lets a command be
// looked up by name at run time.
void TForm1::buildVocabularyCommands()
{
    Addwordtovocabase1 = new QMenu(QStringLiteral("Add Word to Vocabase"), this);
    Addwordtovocabase1->setObjectName(QStringLiteral("Addwordtovocabase1"));
    Addwordtovocabase1->menuAction()->setVisible(false); // the browser shows it with a selection
    // The field comes in by reference, so one call both creates the menu entry and sets the form's
    // member that refers to it.
    auto add = [this](QMenu *menu, QAction *&field, const char *name, const QString &caption, void (TForm1::*handler)()) {
        field = menu->addAction(caption, this, handler);
        field->setObjectName(QLatin1String(name));
    };
    add(Addwordtovocabase1, Ignore1, "Ignore1", QStringLiteral("Ignore"), &TForm1::Ignore1Click);
    add(Addwordtovocabase1, Important1, "Important1", QStringLiteral("Important"), &TForm1::Important1Click);
    add(Addwordtovocabase1, VeryImportant1, "VeryImportant1", QStringLiteral("Very Important"),
        &TForm1::VeryImportant1Click);
    add(Addwordtovocabase1, AlwaysImportant1, "AlwaysImportant1", QStringLiteral("Always Important"),
        &TForm1::AlwaysImportant1Click);
    Defineword1 = new QAction(QStringLiteral("Define Word"), this);
    Defineword1->setObjectName(QStringLiteral("Defineword1"));
    connect(Defineword1, &QAction::triggered, this, &TForm1::Defineword1Click);
    training1 = new QAction(QStringLiteral("Training..."), this);
    training1->setObjectName(QStringLiteral("training1"));
    connect(training1, &QAction::triggered, this, &TForm1::training1Click);
    aReadSpeed = new QAction(QStringLiteral("Test read speed..."), this);
    aReadSpeed->setObjectName(QStringLiteral("aReadSpeed"));
    connect(aReadSpeed, &QAction::triggered, this, &TForm1::aReadSpeedExecute);
}

// The selection travels by way of the clipboard: the hook runs first and the clipboard is read
// after it. With no hook set, the result is whatever text the clipboard already holds.
QString TForm1::SelectedText()
{
    if (OnCopySelection)
        OnCopySelection();
    return QApplication::clipboard()->text();
}

// The namespace must be spelled out: inside the class the plain name finds this method, which
// takes no argument.
std::unique_ptr<TConcept> TForm1::SelectedWordConcept()
{
    return plat::SelectedWordConcept(SelectedText());
}

// The number must be one of the WordRating values, since it is cast back unchecked. Without a
// vocabulary the selection is not even fetched, so the copy hook does not run.
void TForm1::rateSelectedWord(int rating)
{
    if (FVocaBase)
        plat::RateSelectedWord(*FVocaBase, static_cast<plat::WordRating>(rating), SelectedText());
}

void TForm1::Ignore1Click()
{
    rateSelectedWord(int(plat::WordRating::Ignore));
}

void TForm1::Important1Click()
{
    rateSelectedWord(int(plat::WordRating::Important));
}

void TForm1::VeryImportant1Click()
{
    rateSelectedWord(int(plat::WordRating::VeryImportant));
}

void TForm1::AlwaysImportant1Click()
{
    rateSelectedWord(int(plat::WordRating::AlwaysImportant));
}

void TForm1::Defineword1Click()
{
    // A selection of blanks only counts as no word, and no tab is opened.
    const QString word = SelectedText().trimmed();
    if (word.isEmpty())
        return;
    // The search server is a setting of the user's registry; a default serves without it.
    QString server;
    try {
        TRegistry registry;
        if (registry.OpenKeyReadOnly(QStringLiteral("\\Software\\orlith\\quillbox\\")))
            server = registry.ReadString(QStringLiteral("definewordserver"));
    } catch (const Exception &) {
        // A failed registry read is not reported; the word is looked up with an empty server name,
        // just as when the key is absent.
        server.clear();
    }
    const QString address = plat::DefineWordAddress(server, word);
    if (OnOpenInNewTab)
        OnOpenInNewTab(address);
}

void TForm1::training1Click()
{
    QString title, description;
    // The order matters: the article is asked for only when there is a vocabulary to train, and
    // the handler fills both texts before it returns true.
    if (!FVocaBase || !OnTrainingArticle || !OnTrainingArticle(title, description))
        return;
    // The update run's text analyser when the update cycle has one; otherwise one of the form's own
    // over the same dictionary lists, kept for later use.
    if (!FTrainingAnalyser) {
        // The preference is consulted only while the analyser is being made, so changing it later
        // does not alter one that already exists. With no preferences object the dictionary words
        // are used; the exclude words apply whatever the preference says.
        FTrainingAnalyser = std::make_shared<TqxTextAnalyser>(false);
        if (FDictionary) {
            if (!FPreferences || FPreferences->GetUseDictionary())
                FTrainingAnalyser->SetDictionaryWords(&FDictionary->words);
            FTrainingAnalyser->SetExcludeWords(&FDictionary->excludeWords);
        }
    }
    const std::unique_ptr<TConceptList> concepts =
        plat::TrainingConcepts(*FTrainingAnalyser, *FVocaBase, plat::TrainingText(title, description));
    // Declared after the concept list, so the dialog is destroyed before the list it was given.
    TfrmTraining dialog(this);
    dialog.SetConcepts(*concepts);
    // The hook stands in for the modal dialog and must return a dialog code; anything but Accepted
    // leaves the weights as they were.
    const int result = OnShowTraining ? OnShowTraining(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    const std::unique_ptr<TConceptList> trained = dialog.GetConcepts();
    plat::ApplyTrainedWeights(*FVocaBase, *trained);
}

// Receives one concept at a time from the page analyser; without a vocabulary it is dropped.
void TForm1::ConceptAnalysed(TVocaBaseAnalyserThread *, const TConcept &item, int number)
{
    if (FVocaBase)
        FVocaBase->AddConcept(item, number, 0);
}

void TForm1::AnalyserDone(TVocaBaseAnalyserThread *thread)
{
    // The thread has ended: the next page starts a new one.
    if (thread && thread == FAnalyser && FAnalyser->Finished()) {
        // Reached only for the thread the form currently holds, so a late report from another
        // thread, or a null one, cannot delete the running analyser.
        delete FAnalyser;
        FAnalyser = nullptr;
    }
}

void TForm1::aReadSpeedExecute()
{
    TfrmReadSpeed dialog(this);
    if (OnShowReadSpeed)
        OnShowReadSpeed(dialog);
    else
        dialog.exec();
}

void TForm1::ShowVocaBaseViewer()
{
    // The window that asked (Preferences is modal) owns the viewer, so that it opens above it and
    // takes input while that window is open.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = this;
    if (!FVocaBaseViewer) {
        FVocaBaseViewer = new TfrmVocaBaseViewer(owner);
        // Closing destroys the window instead of hiding it, so a pointer to it must not be kept
        // across a close.
        FVocaBaseViewer->setAttribute(Qt::WA_DeleteOnClose);
        FVocaBaseViewer->SetVocaBase(FVocaBase.get());
    } else if (FVocaBaseViewer->parentWidget() != owner) {
        const Qt::WindowFlags flags = FVocaBaseViewer->windowFlags();
        // The flags are passed along because setParent without them would turn the viewer into a
        // child widget embedded in its new owner. Reparenting also hides it, which the show call
        // below undoes.
        FVocaBaseViewer->setParent(owner, flags);
    }
    FVocaBaseViewer->show();
    // A viewer that was already open may lie behind other windows, and show alone would not bring
    // it forward.
    FVocaBaseViewer->raise();
    FVocaBaseViewer->activateWindow();
}

TfrmVocaBaseViewer *TForm1::VocaBaseViewer() const
{
    return FVocaBaseViewer;
}

// True means the dialog was accepted and the vocabulary then saved; false means there was no
// vocabulary or the user cancelled.
bool TForm1::ShowAddWords()
{
    if (!FVocaBase)
        return false;
    TfrmAddWordsToVocabase dialog(this);
    // The dialog gets the form's own vocabulary, not a copy, so nothing has to be handed back
    // before the save.
    dialog.SetVocaBase(FVocaBase.get());
    const int result = OnShowAddWords ? OnShowAddWords(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    FVocaBase->SaveToFile();
    return true;
}
