/*
 * Shows the highlight words as a list with ticks and carries out the commands on them. The model
 * holds no words of its own: it reads the frame's m_words by reference and hands ticks and edits
 * back through onTick and onEdit. The frame then changes m_words and resets the model, which makes
 * the view read everything again. Rows are one ahead of the words because of "Select all", so code
 * that turns an entry into a word subtracts 1. The constructor reads no file; LoadWords does that.
 */
#include "reader/ui/frameWordHiLite.h"

#include <QAbstractListModel>
#include <QAction>
#include <QColorDialog>
#include <QListView>
#include <QMenu>
#include <QVBoxLayout>

// Entry 0 is "Select all"; entry i is word i - 1.
class THighlightListModel : public QAbstractListModel {
public:
    THighlightListModel(THighlightWords &words, QObject *parent) : QAbstractListModel(parent), m_words(words) {}

    std::function<void(int entry, bool ticked)> onTick;
    std::function<void(int entry, const QString &text)> onEdit;
    // The tick of "Select all" is kept apart from the words: ticking words one by one does not
    // change it, and it is not part of what SaveWords writes.
    bool allTicked = false;

    // Must follow every change to the words, as no finer change signals are sent. A reset also
    // clears the view's current entry, so SelectedEntry() gives -1 afterwards.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // The list is flat, so an entry has no children. Three words give four rows.
        return parent.isValid() ? 0 : int(m_words.words.size()) + 1;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const int entry = index.row();
        if (entry == 0) {
            if (role == Qt::DisplayRole)
                return QStringLiteral("Select all");
            if (role == Qt::CheckStateRole)
                return allTicked ? Qt::Checked : Qt::Unchecked;
            return QVariant();
        }
        const THighlightWord &word = m_words.words.at(entry - 1);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // The same text serves both roles, so the editor opens with the present word in it.
            return word.word;
        case Qt::CheckStateRole:
            return word.ticked ? Qt::Checked : Qt::Unchecked;
        case Qt::BackgroundRole:
            return QColor(THighlightWords::HtmlColour(word.colour));
        case Qt::ForegroundRole:
            // Fixed, because the background is the word's own colour and does not follow the
            // palette.
            return QColor(Qt::black);
        default:
            return QVariant();
        }
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // No dataChanged is emitted here: the frame's handler resets the model, which refreshes
        // the view. With no handler set the change is refused.
        if (role == Qt::CheckStateRole && onTick) {
            onTick(index.row(), value.toInt() == Qt::Checked);
            return true;
        }
        if (role == Qt::EditRole && index.row() > 0 && onEdit) {
            onEdit(index.row(), value.toString());
            return true;
        }
        return false;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
        if (index.row() > 0)
            f |= Qt::ItemIsEditable;
        return f;
    }

private:
    THighlightWords &m_words;
};

TfrmWordHiLite::TfrmWordHiLite(QWidget *parent) : QWidget(parent), m_fileName(THighlightWords::DefaultFileName())
{
    setObjectName(QStringLiteral("hilitewords"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new THighlightListModel(m_words, this);
    chklstHiLiteWords = new QListView(this);
    chklstHiLiteWords->setObjectName(QStringLiteral("chklstHiLiteWords"));
    chklstHiLiteWords->setModel(m_model);
    // Editing starts by double click or the edit key, which leaves the single click free for
    // ticking and marking.
    chklstHiLiteWords->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    chklstHiLiteWords->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(chklstHiLiteWords);

    m_model->onTick = [this](int entry, bool ticked) { SetTicked(entry, ticked); };
    m_model->onEdit = [this](int entry, const QString &text) {
        // "=" separates the fields of the file: a word cannot hold one.
        QString word = text;
        // For example, "a=b" is stored as "ab". The index needs no check, since setData passes on
        // only rows above 0.
        word.remove(u'=');
        m_words.words[entry - 1].word = word;
        SaveWords();
        m_model->reset();
    };
    // Runs for a click anywhere on an entry, the tick box included, so the marks follow the new
    // ticks.
    connect(chklstHiLiteWords, &QListView::clicked, this, [this] {
        if (OnHighlight)
            OnHighlight();
    });

    PopupActionBarEx1 = new QMenu(this);
    QAction *add = PopupActionBarEx1->addAction(QStringLiteral("Add Word"), this, &TfrmWordHiLite::Add1Click);
    add->setObjectName(QStringLiteral("Add1"));
    QAction *remove = PopupActionBarEx1->addAction(QStringLiteral("Delete"), this, &TfrmWordHiLite::Delete1Click);
    remove->setObjectName(QStringLiteral("Delete1"));
    remove->setShortcut(QKeySequence::Delete);
    QAction *edit = PopupActionBarEx1->addAction(QStringLiteral("Edit Word"), this, &TfrmWordHiLite::Edit1Click);
    edit->setObjectName(QStringLiteral("Edit1"));
    QAction *colour = PopupActionBarEx1->addAction(QStringLiteral("Change Color..."), this, [this] {
        const int entry = SelectedEntry();
        if (entry < 1)
            return;
        // A cancelled colour dialog returns an invalid colour, and the word then keeps the one it
        // has.
        const QColor chosen = QColorDialog::getColor(QColor(THighlightWords::HtmlColour(m_words.words[entry - 1].colour)),
                                                     this);
        if (chosen.isValid())
            SetColour(entry, RGB(chosen.red(), chosen.green(), chosen.blue()));
    });
    colour->setObjectName(QStringLiteral("Color1"));
    // The action pointers are captured by value because this runs long after the constructor has
    // returned. Off the entries indexAt gives row -1 and on "Select all" row 0; in both cases only
    // "Add Word" stays enabled.
    connect(chklstHiLiteWords, &QWidget::customContextMenuRequested, this, [=, this](const QPoint &pos) {
        const bool onWord = chklstHiLiteWords->indexAt(pos).row() > 0;
        edit->setEnabled(onWord);
        remove->setEnabled(onWord);
        colour->setEnabled(onWord);
        // The position is relative to the viewport, not to the list widget, so it is the viewport
        // that maps it to the screen.
        PopupActionBarEx1->popup(chklstHiLiteWords->viewport()->mapToGlobal(pos));
    });
}

TfrmWordHiLite::~TfrmWordHiLite() = default;

int TfrmWordHiLite::SelectedEntry() const
{
    const QModelIndex current = chklstHiLiteWords->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TfrmWordHiLite::LoadWords()
{
    m_words.LoadWords(m_fileName);
    m_model->reset();
}

void TfrmWordHiLite::SaveWords()
{
    m_words.SaveWords(m_fileName);
}

void TfrmWordHiLite::AddWord(const QString &word, TColor colour, bool ticked)
{
    // Goes to the end of the list and stays in memory until the next save.
    m_words.words.append({word, colour, ticked});
    m_model->reset();
}

void TfrmWordHiLite::SetListFont(const QFont &font)
{
    // Only the family is taken over; size and style stay those of the list.
    QFont listFont = chklstHiLiteWords->font();
    listFont.setFamily(font.family());
    chklstHiLiteWords->setFont(listFont);
}

void TfrmWordHiLite::Add1Click()
{
    // Placed first, so it appears directly below "Select all" and the other words move down one
    // entry.
    m_words.words.insert(0, {QStringLiteral("--NEW--"), m_defaultColour, false});
    m_model->reset();
}

void TfrmWordHiLite::Delete1Click()
{
    const int entry = SelectedEntry();
    // Refuses -1 (nothing selected) and 0 ("Select all"); entry 1 removes words[0].
    if (entry < 1 || entry > m_words.words.size())
        return;
    m_words.words.removeAt(entry - 1);
    m_model->reset();
    SaveWords();
}

void TfrmWordHiLite::Edit1Click()
{
    const int entry = SelectedEntry();
    // With no word selected, or an empty one, a new word is added at the end instead. The test of
    // entry comes first, so the index is not used for -1 or 0.
    if (entry < 1 || m_words.words[entry - 1].word.isEmpty()) {
        AddWord(QStringLiteral("New word"), 0x00FFFF, true);
        return;
    }
    // The confirmed text comes back through setData and onEdit, which stores and saves it.
    chklstHiLiteWords->edit(m_model->index(entry, 0));
}

void TfrmWordHiLite::SetColour(int entry, TColor colour)
{
    if (entry < 1 || entry > m_words.words.size())
        return;
    // Changes the word in memory only; a later tick, deletion, edit or SaveWords call writes it to
    // the file.
    m_words.words[entry - 1].colour = colour;
    m_model->reset();
}

void TfrmWordHiLite::SetTicked(int entry, bool ticked)
{
    if (entry == 0) {
        // Entry 0 sets its own tick and gives every word the same state, whatever the words had
        // before.
        m_model->allTicked = ticked;
        for (THighlightWord &word : m_words.words)
            word.ticked = ticked;
    } else if (entry <= m_words.words.size()) {
        m_words.words[entry - 1].ticked = ticked;
    }
    m_model->reset();
    SaveWords();
}
