#pragma once
// TfrmWordHiLite: the main window's list of highlight words. The first entry "Select all" ticks
// or unticks every word; each word has its own background colour and tick. Every tick change,
// deletion and confirmed edit writes the list ("hilitewords.dat").
#include "reader/HighlightWords.h"

#include <QWidget>

#include <functional>

class QListView;
class QMenu;
class THighlightListModel;

class TfrmWordHiLite : public QWidget {
    Q_OBJECT
public:
    explicit TfrmWordHiLite(QWidget *parent = nullptr);
    ~TfrmWordHiLite() override;

    QListView *chklstHiLiteWords = nullptr;
    QMenu *PopupActionBarEx1 = nullptr;

    // The file the list reads and writes (the data folder's "hilitewords.dat" by default).
    void SetFileName(const QString &fileName) { m_fileName = fileName; }
    void LoadWords();
    void SaveWords();
    void AddWord(const QString &word, TColor colour, bool ticked);
    void SetDefaultColor(TColor colour) { m_defaultColour = colour; }
    void SetListFont(const QFont &font);

    // Commands of the popup menu (the main window's menu calls Add1Click too).
    void Add1Click();
    void Delete1Click();
    void Edit1Click();
    void SetColour(int entry, TColor colour); // "Change Color..." once a colour is chosen
    void SetTicked(int entry, bool ticked);   // entry 0: every word

    const THighlightWords &Words() const { return m_words; }
    int SelectedEntry() const; // -1 when none; 0 is "Select all"

    // Asks the main window to mark the words again.
    std::function<void()> OnHighlight;

private:
    THighlightWords m_words;
    THighlightListModel *m_model = nullptr;
    QString m_fileName;
    TColor m_defaultColour = 0x00FFFF;
};
