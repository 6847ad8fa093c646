/*
 * Checks the words of the editor's text with a speller, marks the wrong ones and offers
 * corrections, and also presents the document as plain text to a spell-checker. AnalyseBlock
 * queues wrong words as positions, and DeliverResult later turns these into annotations on the
 * line. A menu is requested from the host through Execute, filled by MenuItems and acted on by
 * RunMenuItem. Engine calls are made under m_engineLock. The spell target stores no text: each
 * query builds it again, with one element id per character.
 */
#include "htmledit/zpSpellSmartTags.h"

#include "htmldoc/zpLookupLists.h"
#include "htmledit/zpHtmlEdit.h"
#include "htmledit/zpNodes.h"

namespace {

// Holds a fragment index and positions instead of element pointers; these are resolved only on
// delivery. First and Last count from 1 and are both inclusive.
struct SpellingResult : TzpSmartTagResult {
    int Fragment = 0;
    int First = 0;
    int Last = 0;
};

// Keeps numbers and runs of signs, such as 2024, away from the speller.
bool hasLetter(const QString &word)
{
    for (const QChar c : word)
        if (c.isLetter())
            return true;
    return false;
}

} // namespace

TzpSpellingSmartTagHandler::TzpSpellingSmartTagHandler(TzpHTMLEditBase *editor, TLanguage language)
    : Language(language), m_editor(editor)
{
    Id = HandlerId;
    Checker.Language = language;
}

TzpSpellingSmartTagHandler::~TzpSpellingSmartTagHandler() = default;

// Takes no lock, so the caller must hold m_engineLock. Null covers both a missing engine and an
// unavailable one.
TAbstractSpeller *TzpSpellingSmartTagHandler::speller()
{
    TAbstractSpeller *engine = Checker.GetSpeller(Language, TSpellerType::sptMSOffice);
    return engine && !engine->Unavailable ? engine : nullptr;
}

bool TzpSpellingSmartTagHandler::IsCorrect(const QString &word)
{
    std::lock_guard guard(m_engineLock);
    TAbstractSpeller *engine = speller();
    // Without an engine every word counts as correct, so nothing gets marked.
    if (!engine)
        return true;
    int length = 0, position = 0;
    return engine->CheckContinued(word, int(word.size()), length, position) == srNoErrors;
}

QStringList TzpSpellingSmartTagHandler::Suggestions(const QString &word)
{
    std::lock_guard guard(m_engineLock);
    QStringList list;
    if (TAbstractSpeller *engine = speller())
        engine->GetSuggestions(word, list);
    return list;
}

void TzpSpellingSmartTagHandler::AnalyseBlock(TzpSmartTagAnalysisBlock &block)
{
    // Cancelling is checked before each word; results already queued stay in the block.
    for (int i = 0; i < block.Words.Count(); ++i) {
        if (block.IsCancelled())
            return;
        const TzpWordRecord &record = block.Words[i];
        int first = record.FirstPos, last = record.LastPos;
        const QString &fragment = block.Fragments[record.FragmentIndex];
        // Quotes around a word are not part of it.
        while (first <= last && fragment[first - 1] == u'\'')
            ++first;
        // Apostrophes inside the word survive. For don't in single quotes at positions 1 to 7,
        // first becomes 2 and last 6, and the word is the five characters between.
        while (last >= first && fragment[last - 1] == u'\'')
            --last;
        // A word made only of quotes has nothing left: for two quotes first ends at 3 and last at
        // 2.
        if (first > last)
            continue;
        const QString word = fragment.mid(first - 1, last - first + 1);
        // The letter test comes first, as it is cheap and spares the lock and the engine call.
        if (!hasLetter(word) || IsCorrect(word))
            continue;
        auto result = std::make_unique<SpellingResult>();
        result->HandlerId = Id;
        result->Fragment = record.FragmentIndex;
        result->First = first;
        result->Last = last;
        block.QueueResult(std::move(result));
    }
}

void TzpSpellingSmartTagHandler::DeliverResult(TzpSmartTagAnalysisBlock &block, TzpSmartTagResult &result)
{
    // The cast relies on AnalyseBlock, which queues only SpellingResult objects under this
    // handler's id.
    auto &item = static_cast<SpellingResult &>(result);
    TzpChunkElement *from = nullptr, *to = nullptr;
    if (!block.CharRange(item.Fragment, item.First, item.Last, from, to))
        return;
    TzpTextNode *line = block.FragmentNodes[size_t(item.Fragment)];
    // MarkGroup is also what RunMenuItem passes to ClearMarksOfWord, so both places must use the
    // same group.
    if (line && line->LineChunk)
        line->LineChunk->SetCharAnnotation(from, to, 1, MarkGroup, this);
}

void TzpSpellingSmartTagHandler::Execute(const TzpSmartTagInfo &info, const TPoint &point,
                                         const TRect &markRect)
{
    // The host shows the menu; without an editor or a host the call does nothing.
    if (m_editor && m_editor->Host)
        m_editor->Host->ShowSmartTagMenu(TzpSmartTagMenuRequest{this, info.Text, markRect, point});
}

// Suggestions come first, at most MaxSuggestions of them, and Add and Ignore close the menu in any
// case. The entry for no suggestions is only a text: RunMenuItem does nothing for it.
std::vector<TzpSpellingMenuItem> TzpSpellingSmartTagHandler::MenuItems(const QString &word)
{
    std::vector<TzpSpellingMenuItem> items;
    const QStringList suggestions = Suggestions(word);
    for (int i = 0; i < suggestions.size() && i < MaxSuggestions; ++i)
        items.push_back({TzpSpellingMenuItem::Replace, suggestions[i], suggestions[i]});
    if (items.empty())
        items.push_back({TzpSpellingMenuItem::NoSuggestions, QStringLiteral("(no suggestions)"), QString()});
    items.push_back({TzpSpellingMenuItem::Add, QStringLiteral("Add"), QString()});
    items.push_back({TzpSpellingMenuItem::Ignore, QStringLiteral("Ignore"), QString()});
    return items;
}

void TzpSpellingSmartTagHandler::RunMenuItem(const TzpSpellingMenuItem &item, const TzpSmartTagMark &mark)
{
    if (!m_editor || !m_editor->SmartTags)
        return;
    switch (item.Action) {
    case TzpSpellingMenuItem::Replace:
        m_editor->SmartTags->ReplaceMark(mark, item.Text);
        return;
    case TzpSpellingMenuItem::NoSuggestions:
        return;
    case TzpSpellingMenuItem::Add:
    case TzpSpellingMenuItem::Ignore: {
        {
            // The inner block releases the engine lock before the marks are cleared. The clearing
            // also happens when no engine is available.
            std::lock_guard guard(m_engineLock);
            if (TAbstractSpeller *engine = speller()) {
                if (item.Action == TzpSpellingMenuItem::Add)
                    engine->AddToUserDictionary(mark.Text);
                else
                    engine->IgnoreAlways(mark.Text);
            }
        }
        // The word's marks go at once everywhere; the next walk sees the engine's new mind.
        m_editor->SmartTags->ClearMarksOfWord(MarkGroup, mark.Text);
        if (m_editor->SmartTags->Worker)
            m_editor->SmartTags->Worker->ResetProcessed();
        return;
    }
    }
}

// Gives null if the editor has no SmartTags. A second call adds a second handler, as nothing here
// looks for an earlier one.
TzpSpellingSmartTagHandler *InstallSpellingSmartTags(TzpHTMLEditBase &editor, TLanguage language)
{
    if (!editor.SmartTags)
        return nullptr;
    auto *handler = new TzpSpellingSmartTagHandler(&editor, language);
    editor.SmartTags->AddHandler(handler);
    return handler;
}

// ---- the control as a spell-checker target ----------------------------------------------------

QStringList TzpHtmlEditSpellTarget::ClassChain() const
{
    return {QStringLiteral("TzpHTMLEdit"), QStringLiteral("TzpCustomHtmlEdit"),
            QStringLiteral("TzpHTMLEditBase"), QStringLiteral("TCustomMemo")};
}

// Builds the text with ids in step: each character appended to text adds one id, and 0 marks a
// separator or line break that has no character element. SetSelection depends on the two having
// equal length.
void TzpHtmlEditSpellTarget::build(QString &text, std::vector<int32_t> &ids, int &selStart,
                                   int &selLength) const
{
    TzpDocumentLockGuard lock(m_editor.DocumentLock);
    text.clear();
    ids.clear();
    selStart = -1;
    selLength = 0;
    int caretAt = -1;
    int lastSelected = -1;
    TzpWindow *block = nullptr;
    for (TzpTextNode *line : m_editor.TextNodes()) {
        if (!line->LineChunk)
            continue;
        // Lines of one block join with a blank unless one ends the previous line; blocks and
        // line breaks end a line of the text.
        if (!text.isEmpty()) {
            // Lines ab and cd of one block give "ab cd" with id 0 at offset 2; in different blocks
            // a line break stands there instead. One that is already there, as after a Br tag, is
            // not doubled.
            const bool newBlock = line->Parent != block;
            const QChar previous = text.back();
            if (newBlock && previous != u'\n') {
                text += u'\n';
                ids.push_back(0);
            } else if (!newBlock && previous != u' ' && previous != u'\n') {
                text += u' ';
                ids.push_back(0);
            }
        }
        block = line->Parent;
        for (TzpChunkElement *e = line->LineChunk->First; e; e = e->Next) {
            if (e->Kind == zpElementCaret && caretAt < 0) {
                caretAt = int(text.size());
            } else if (e->Kind == zpElementChar) {
                if (e->Selected) {
                    if (selStart < 0)
                        selStart = int(text.size());
                    lastSelected = int(text.size());
                }
                // Placeholders and no-break spaces appear as plain blanks but keep their ids, so
                // they can still be selected.
                text += (e->Placeholder || e->Char == QChar(0xA0)) ? QChar(u' ') : e->Char;
                ids.push_back(e->Id);
            } else if (TzpDataChunk::IsTag(e) && TzpDataChunk::TagIdOf(e) == zpTag::Br) {
                text += u'\n';
                ids.push_back(0);
            }
        }
    }
    // The length runs from the first to the last selected character, separators included: offsets
    // 3 to 5 give 3. Without a selection the start is the caret's offset, or 0 if no caret was
    // seen.
    if (selStart >= 0)
        selLength = lastSelected - selStart + 1;
    else
        selStart = std::max(caretAt, 0);
}

// Text, SelStart and SelLength each build anew under their own lock, so their answers fit together
// only while the document stays unchanged between the calls.
QString TzpHtmlEditSpellTarget::Text() const
{
    QString text;
    std::vector<int32_t> ids;
    int start = 0, length = 0;
    build(text, ids, start, length);
    return text;
}

int TzpHtmlEditSpellTarget::SelStart() const
{
    QString text;
    std::vector<int32_t> ids;
    int start = 0, length = 0;
    build(text, ids, start, length);
    return start;
}

int TzpHtmlEditSpellTarget::SelLength() const
{
    QString text;
    std::vector<int32_t> ids;
    int start = 0, length = 0;
    build(text, ids, start, length);
    return length;
}

void TzpHtmlEditSpellTarget::SetSelection(int start, int length)
{
    QString text;
    std::vector<int32_t> ids;
    int oldStart = 0, oldLength = 0;
    build(text, ids, oldStart, oldLength);
    const int count = int(ids.size());
    start = std::clamp(start, 0, count);
    // The range is cut to the text: of 10 characters, start 8 with length 5 ends at 10. A negative
    // length counts as 0.
    const int end = std::clamp(start + std::max(length, 0), start, count);
    int first = start, last = end - 1;
    // Positions with id 0 have no element to select, so the ends move inwards. In "ab cd", start 2
    // with length 2 selects only the c.
    while (first <= last && ids[size_t(first)] == 0)
        ++first;
    while (last >= first && ids[size_t(last)] == 0)
        --last;
    if (first <= last) {
        zpTextRange::Select(m_editor, ids[size_t(first)], ids[size_t(last)]);
        return;
    }
    // An empty range: the caret goes before the next character.
    for (int i = start; i < count; ++i)
        if (ids[size_t(i)] != 0) {
            // Separators are skipped on the way. If no character follows start, the caret stays
            // where it was.
            zpTextRange::PlaceCaretBefore(m_editor, ids[size_t(i)]);
            return;
        }
}

void TzpHtmlEditSpellTarget::ReplaceSelection(const QString &text)
{
    zpTextRange::ReplaceSelection(m_editor, text);
}
