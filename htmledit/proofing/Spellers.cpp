/*
 * Walks an edit control's text through a spelling engine piece by piece and stops at each error a
 * dialog has to settle. CheckMemo sets the range, then ContinueCheck cuts pieces with nextPiece,
 * gives them to the engine from GetSpeller and returns once an error is shown. The dialog's answer
 * goes through one of the change, delete, add or ignore methods, none of which resumes the check,
 * so ContinueCheck has to be called afterwards. The scan goes on at m_position + m_flaggedLength,
 * so each edit must keep these and the cached ends in step with the text. Dialog texts and
 * checkable control classes sit in one program-wide table behind a mutex.
 */
#include <algorithm>
#include "htmledit/proofing/Spellers.h"

#include "htmledit/proofing/Langs.h"
#include "htmledit/proofing/SpellersCSAPI.h"
#include "htmledit/proofing/SpellersISpell.h"

#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

#include <array>

namespace {

// Sizes the text arrays from the enum. Surplus entries fail to compile, but missing ones leave
// null pointers at the end, so a new TSpellText value needs its text at the same place in both
// arrays.
constexpr int kTextCount = int(TSpellText::Count_);

// English and German fixed texts, in TSpellText order.
const std::array<const char16_t *, kTextCount> kEnglish = {
    u"&Variants", u"&Delete", u"&Change", u"Change A&ll", u"&Skip", u"S&kip All", u"&Add",
    u"Ca&ncel", u"&Undo Edit", u"Unknown word", u"Illegal hyphenations", u"Capitalization error",
    u"Possible abbreviation", u"Sentence capitalization error", u"Extra spaces", u"Missing space",
    u"Numerals in start of word", u"Repeated word", u"Spelling check complete", u"Message",
    u"Spelling \u2014 %s", u"Spelling error No %d", u"Error loading Spell DLL %s",
    u"Error unloading Spell DLL %s", u"Language %s not installed", u"Start",
};
const std::array<const char16_t *, kTextCount> kGerman = {
    u"&Varianten", u"&L\u00f6schen", u"&Ersetzen", u"A&lle ersetzen", u"&\u00dcberspringen",
    u"Alle \u00fc&berspringen", u"&Hinzuf\u00fcgen", u"&Abbrechen", u"&R\u00fcckg\u00e4ngig",
    u"Unbekanntes Wort", u"Illegale Silbentrennung", u"Grosschreibefehler", u"M\u00f6gliche Abk\u00fcrzung",
    u"Satz: Grosschreibefehler", u"Zus\u00e4tzliche Zwischenr\u00e4ume", u"Fehlende Zwischenr\u00e4ume",
    u"Zahlen am Anfang des Wortes", u"Wortwiederholung", u"Rechtschreibpr\u00fcfung beendet", u"Meldung",
    u"Rechtschreibung \u2014 %s", u"Rechtschreibung Fehler No %d", u"Fehler beim Laden der Spell DLL %s",
    u"Fehler beim Entladen der Spell DLL %s", u"Sprache %s nicht installiert", u"Start",
};

// Program-wide state; its fields are read and written only while mutex is held.
struct SpellTables {
    QMutex mutex;
    bool initialized = false;
    std::vector<TEditClassEntry> classes;
    std::array<QString, kTextCount> other;
};

// The function-local static is built on first use, so other static objects can use the tables
// during start-up whatever the initialization order.
SpellTables &tables()
{
    static SpellTables t;
    return t;
}

// The caller must hold t.mutex. This function doesn't lock it, because QMutex is not recursive by
// default and a second lock from the same thread would hang.
void initializeLocked(SpellTables &t)
{
    if (t.initialized)
        return;
    t.initialized = true;
    // The assignment replaces the whole list, so after FinalizeSpellTables only these four entries
    // return; classes added through RegisterEditClass must be registered again.
    t.classes = {{QStringLiteral("TCustomMemo"), false, false},
                 {QStringLiteral("TCustomRichEdit"), false, false},
                 {QStringLiteral("TCustomRichEdit98"), true, true},
                 {QStringLiteral("TRXCustomRichEdit"), true, false}};
    for (int i = 0; i < kTextCount; ++i)
        t.other[size_t(i)] = QString::fromUtf16(kEnglish[size_t(i)]);
}

} // namespace

void InitializeSpellTables()
{
    SpellTables &t = tables();
    QMutexLocker lock(&t.mutex);
    initializeLocked(t);
}

// Clearing the flag makes the next accessor run initializeLocked again, which brings back the
// English start values rather than texts set earlier with SetOtherSpellText.
void FinalizeSpellTables()
{
    SpellTables &t = tables();
    QMutexLocker lock(&t.mutex);
    t.classes.clear();
    for (QString &s : t.other)
        s.clear();
    t.initialized = false;
}

// The two fixed sets are constant and are read without the lock; only ulOther touches the shared
// table. The value is used directly as an index, so it must be below Count_.
QString SpellText(TSpellText which, TUserLanguage set)
{
    const size_t i = size_t(which);
    switch (set) {
    case TUserLanguage::ulEnglish:
        return QString::fromUtf16(kEnglish[i]);
    case TUserLanguage::ulOwn:
        return QString::fromUtf16(kGerman[i]);
    case TUserLanguage::ulOther:
        break;
    }
    SpellTables &t = tables();
    QMutexLocker lock(&t.mutex);
    initializeLocked(t);
    return t.other[i];
}

// Initialization has to come before the assignment; otherwise the first later access would
// overwrite the new text with the English one.
void SetOtherSpellText(TSpellText which, const QString &text)
{
    SpellTables &t = tables();
    QMutexLocker lock(&t.mutex);
    initializeLocked(t);
    t.other[size_t(which)] = text;
}

// srReturningChangeOnce shares the unknown-word message, since the user still decides about that
// word. srReturningChangeAlways has none because ContinueCheck replaces such words without asking.
QString SpellResultMessage(int code, TUserLanguage set)
{
    switch (code) {
    case srUnknownInputWord:
    case srReturningChangeOnce:
        return SpellText(TSpellText::UnknownWord, set);
    case srInvalidHyphenation:
        return SpellText(TSpellText::IllegalHyphenation, set);
    case srErrorCapitalization:
        return SpellText(TSpellText::CapitalizationError, set);
    case srWordConsideredAbbreviation:
        return SpellText(TSpellText::PossibleAbbreviation, set);
    case srNoSentenceStartCap:
        return SpellText(TSpellText::SentenceCapitalization, set);
    case srRepeatWord:
        return SpellText(TSpellText::RepeatedWord, set);
    case srExtraSpaces:
        return SpellText(TSpellText::ExtraSpaces, set);
    case srMissingSpace:
        return SpellText(TSpellText::MissingSpace, set);
    case srInitialNumeral:
        return SpellText(TSpellText::InitialNumerals, set);
    default:
        return QString();
    }
}

// Appends without looking for duplicates. FindEditClass takes the first match, so the flags of an
// earlier entry with the same name stay in force.
void RegisterEditClass(const QString &className, bool wide, bool ownLanguage)
{
    SpellTables &t = tables();
    QMutexLocker lock(&t.mutex);
    initializeLocked(t);
    t.classes.push_back({className, wide, ownLanguage});
}

// Returns a copy, so callers can loop over it after the lock is released while other threads
// register classes.
std::vector<TEditClassEntry> RegisteredEditClasses()
{
    SpellTables &t = tables();
    QMutexLocker lock(&t.mutex);
    initializeLocked(t);
    return t.classes;
}

// The class chain is the outer loop, so the most derived registered class wins whatever the
// registration order. For example, the chain TMyMemo, TCustomMemo, TCustomEdit gives the
// TCustomMemo entry, unless TMyMemo is registered too.
TEditClassEntry FindEditClass(const QStringList &classChain, const QString &controlName)
{
    const std::vector<TEditClassEntry> classes = RegisteredEditClasses();
    for (const QString &name : classChain) {
        if (name.compare(QLatin1String("TCustomEdit"), Qt::CaseInsensitive) == 0)
            break;
        for (const TEditClassEntry &entry : classes)
            if (entry.className.compare(name, Qt::CaseInsensitive) == 0)
                return entry;
    }
    throw ESpellError(QStringLiteral("You can't spell check %1.").arg(controlName));
}

// ---- TAbstractSpeller -------------------------------------------------------------------------

TAbstractSpeller::TAbstractSpeller(TLanguage language, TSpellOptions options, TSpellChecker *checker,
                                   TSpellerType type)
    : Language(language), SpellerType(type), Options(options), Checker(checker)
{
}

// ---- TSpellChecker ----------------------------------------------------------------------------

void TSpellChecker::SetDefaultFonts()
{
    Font = TSpellFont{QStringLiteral("Arial"), 10};
    MisspellFont = TMisspellFont{QStringLiteral("Arial"), 0x0000FF, 0};
}

TSpellChecker::TSpellChecker() : Language(SystemDefaultLanguage())
{
    SetDefaultFonts();
    InitializeSpellTables();
    // The lambda reads Options when an engine is made, not now, so options set after construction
    // but before the first GetSpeller call reach the engine. Replacing CreateSpeller affects only
    // engines not yet cached.
    CreateSpeller = [](TLanguage language, TSpellerType type,
                       TSpellChecker *checker) -> std::unique_ptr<TAbstractSpeller> {
        if (type == TSpellerType::sptISpell)
            return std::make_unique<TISpeller>(language, checker->Options, checker);
        return std::make_unique<TCSAPISpeller>(language, checker->Options, checker);
    };
}

TSpellChecker::~TSpellChecker() = default;

// The checker owns the engines and keeps them until it is destroyed. The returned pointer stays
// valid when m_engines grows, because only the unique_ptr moves, not the engine.
TAbstractSpeller *TSpellChecker::GetSpeller(TLanguage language, TSpellerType type)
{
    // An ispell dictionary without a language is known by its name: each has its own engine.
    const QString name = language == 0 && type == TSpellerType::sptISpell ? ISpellDisplayName : QString();
    for (EngineEntry &entry : m_engines)
        if (entry.language == language && entry.type == type && entry.displayName == name)
            return entry.speller.get();
    std::unique_ptr<TAbstractSpeller> speller;
    try {
        speller = CreateSpeller(language, type, this);
    } catch (const std::exception &) {
        return nullptr; // dropped; asked again next time
    }
    if (!speller)
        return nullptr;
    m_engines.push_back({language, type, name, std::move(speller)});
    return m_engines.back().speller.get();
}

// The list is emptied first, so a missing engine leaves no suggestions from an earlier word.
void TSpellChecker::GetSuggestions(const QString &word, QStringList &list, TLanguage language)
{
    list.clear();
    if (TAbstractSpeller *speller = GetSpeller(language, SpellerType))
        speller->GetSuggestions(word, list);
}

// An unavailable checker, a null target or an empty text returns before FinishCheck is reached, so
// neither OnFinished nor the dialog is called. A null dialog is allowed.
void TSpellChecker::CheckMemo(ISpellTarget *target, ISpellDialog *dialog)
{
    if (!Available || !target || target->Text().isEmpty())
        return;
    m_target = target;
    m_dialog = dialog;
    StartCheck();
    ContinueCheck();
}

// Returns 0 when pos is not at a "<". In "<a <b> c>" the inner "<b>" at 3 is measured first, the
// search resumes at 6, finds the ">" at 8 and returns 9; without nesting the tag would end at 5.
int TSpellChecker::MarkupLength(const QString &text, int pos, int end)
{
    end = std::min<int>(end, int(text.size()));
    if (pos >= end || text[pos] != QLatin1Char('<'))
        return 0;
    QString closer = QStringLiteral(">");
    bool nested = true;
    int from = pos + 1;
    // The search starts behind the whole opener, so the dashes of "<!--" can't count as part of
    // "-->". Nesting is off for "<%" because a "<" in script may be an operator: in "<% a<b %>" it
    // would be measured as a tag and swallow the closer.
    if (QStringView(text).mid(pos).startsWith(QLatin1String("<!--"))) {
        closer = QStringLiteral("-->");
        from = pos + 4;
    } else if (QStringView(text).mid(pos).startsWith(QLatin1String("<%"))) {
        closer = QStringLiteral("%>");
        nested = false;
        from = pos + 2;
    }
    for (;;) {
        const qsizetype close = text.indexOf(closer, from);
        // A closer that reaches past end counts as absent, so the result never runs beyond the
        // range.
        const int closeAt = (close < 0 || close + closer.size() > end) ? -1 : int(close);
        if (nested) {
            const qsizetype inner = text.indexOf(QLatin1Char('<'), from);
            // With no closer in range, the loop still steps over the inner markups until none is
            // left, then takes everything up to end.
            if (inner >= 0 && inner < end && (closeAt < 0 || inner < closeAt)) {
                from = int(inner) + std::max(1, MarkupLength(text, int(inner), end));
                continue;
            }
        }
        if (closeAt < 0)
            return end - pos;
        return closeAt + int(closer.size()) - pos;
    }
}

// Replaces in place, character for character: "a &amp; b" gets five spaces and keeps its length.
// ContinueCheck relies on this when it adds the engine's error offset to the piece's start.
void TSpellChecker::BlankCharacterReferences(QString &text)
{
    for (qsizetype amp = text.indexOf(QLatin1Char('&')); amp >= 0; amp = text.indexOf(QLatin1Char('&'), amp + 1)) {
        qsizetype i = amp + 1;
        const bool numeric = i < text.size() && text[i] == QLatin1Char('#');
        if (numeric)
            ++i;
        const qsizetype nameStart = i;
        while (i < text.size() && i - nameStart < 32 && (text[i].isLetterOrNumber() && text[i].unicode() < 128))
            ++i;
        // An "&" without a name, or without a ";" right after at most 32 ASCII letters or digits,
        // stays as it is. The search goes on at the next character, so the reference in "&&amp;"
        // is still found.
        if (i == nameStart || i >= text.size() || text[i] != QLatin1Char(';'))
            continue;
        for (qsizetype j = amp; j <= i; ++j)
            text[j] = QLatin1Char(' ');
        amp = i;
    }
}

void TSpellChecker::StartCheck()
{
    Cancelled = false;
    // The returned entry is not needed; the call is made for its exception, which stops the check
    // of an unregistered control class and passes through CheckMemo to the caller.
    FindEditClass(m_target->ClassChain(), m_target->Name());
    const QString text = m_target->Text();
    // Plain text controls do not answer the word-break query: they are checked from their start up
    // to the end of the selection, or to the end when nothing is selected.
    int start = 0;
    // A selection limits only the end: one that starts at 10 with length 5 has characters 0 to 14
    // checked.
    int end = m_target->SelLength() > 0 ? m_target->SelStart() + m_target->SelLength() : int(text.size());
    end = std::min<int>(end, int(text.size()));
    // Moves the start out of a markup that covers it. As start is 0, this concerns text that opens
    // with a tag: "<p>Text" starts at 3. The limit to end keeps the start inside the range.
    if (HTMLSupport) {
        int from = 0;
        for (;;) {
            const qsizetype lt = text.indexOf(QLatin1Char('<'), from);
            if (lt < 0 || lt > start)
                break;
            const int length = MarkupLength(text, int(lt), int(text.size()));
            if (start >= lt && start < lt + length) {
                start = std::min<int>(int(lt) + length, end);
                break;
            }
            from = int(lt) + std::max(1, length);
        }
    }
    m_rangeEnd = end;
    m_position = start;
    m_flaggedLength = 0;
    // Zero makes both cached ends stale, so the first nextPiece call works them out for this text.
    m_paragraphEnd = 0;
    m_markupEnd = 0;
}

// Finds the next stretch free of line breaks and, with HTMLSupport, of markup; false means the
// range is used up. "Hi <b>you</b>\nBye" gives 0 to 3, 6 to 9 and 14 to 17, of which the first and
// last start a paragraph.
bool TSpellChecker::nextPiece(int from, int &start, int &end, bool &startsParagraph)
{
    const QString text = m_target->Text();
    int pos = from;
    // Line breaks and markup can alternate, so after each markup the loop looks for line breaks
    // again.
    for (;;) {
        while (pos < m_rangeEnd && (text[pos] == QLatin1Char('\r') || text[pos] == QLatin1Char('\n') ||
                                    text[pos] == QLatin1Char('\v')))
            ++pos;
        if (HTMLSupport && pos < m_rangeEnd && text[pos] == QLatin1Char('<')) {
            pos += std::max(1, MarkupLength(text, pos, m_rangeEnd));
            continue;
        }
        break;
    }
    if (pos >= m_rangeEnd)
        return false;
    // Qt's text controls break lines with a line feed alone: it starts a paragraph like a carriage
    // return does.
    startsParagraph = pos == 0 || text[pos - 1] == QLatin1Char('\r') || text[pos - 1] == QLatin1Char('\n');
    auto searchFrom = [&](auto pred) {
        for (int i = pos; i < m_rangeEnd; ++i)
            if (pred(text[i]))
                return i;
        return m_rangeEnd;
    };
    // Both ends are kept between calls and searched again only once pos has reached them. Code
    // that changes the text must therefore shift them, as replaceSelection and DeleteRepeatedWord
    // do.
    if (pos >= m_paragraphEnd)
        m_paragraphEnd = searchFrom([](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); });
    if (pos >= m_markupEnd)
        m_markupEnd = HTMLSupport ? searchFrom([](QChar c) { return c == QLatin1Char('<'); }) : m_rangeEnd;
    start = pos;
    end = std::min({m_paragraphEnd, m_markupEnd, m_rangeEnd});
    return end > start;
}

QString TSpellChecker::CurrentLanguageName() const
{
    if (!m_speller)
        return QString();
    if (m_speller->Language == 0)
        return m_speller->DisplayName;
    return GetLanguageName(m_speller->Language, LangOption);
}

QStringList TSpellChecker::CurrentSuggestions()
{
    QStringList list;
    if (!m_speller)
        return list;
    // Uses the locale of the engine's language rather than the system's, since upper-casing can
    // differ between languages.
    auto firstUpper = [this](const QString &word) {
        if (word.isEmpty())
            return word;
        const QLocale locale = LanguageLocale(m_speller->Language);
        return locale.toUpper(word.left(1)) + word.mid(1);
    };
    switch (m_lastResult) {
    case srUnknownInputWord:
    case srInvalidHyphenation:
        m_speller->GetSuggestions(m_errorWord, list);
        break;
    case srReturningChangeOnce: {
        m_speller->GetSuggestions(m_errorWord, list);
        // The engine's own replacement goes to the front unless the list already holds it, so it
        // is offered first without appearing twice.
        const QString replacement = m_speller->GetReplacement();
        if (!replacement.isEmpty() && !list.contains(replacement))
            list.prepend(replacement);
        break;
    }
    case srErrorCapitalization:
    case srNoSentenceStartCap:
        list << firstUpper(m_errorWord);
        break;
    case srExtraSpaces: {
        // The added 1 restores the engine's full error length, which ContinueCheck had shortened,
        // and the chop takes it off again. Then the spaces before the last character are dropped:
        // "foo  " becomes "foo " and "foo  ," becomes "foo,".
        QString flagged = m_target ? m_target->Text().mid(m_position, m_flaggedLength + 1) : m_errorWord;
        flagged.chop(1);
        if (!flagged.isEmpty()) {
            const QChar last = flagged.back();
            flagged.chop(1);
            while (flagged.endsWith(QLatin1Char(' ')))
                flagged.chop(1);
            flagged += last;
        }
        list << flagged;
        break;
    }
    default:
        break;
    }
    return list;
}

// The text may have become shorter, so the range end is limited first and the position then
// clamped to it. The zero flagged length makes the flagged word be checked again instead of
// skipped.
void TSpellChecker::ResumeCheck()
{
    if (!m_target)
        return;
    const int length = int(m_target->Text().size());
    m_rangeEnd = std::min(m_rangeEnd, length);
    m_position = std::clamp(m_position, 0, m_rangeEnd);
    m_flaggedLength = 0;
    ContinueCheck();
}

void TSpellChecker::ContinueCheck()
{
    if (!m_target)
        return;
    for (;;) {
        int start = 0;
        int end = 0;
        bool paragraph = false;
        if (!nextPiece(m_position + m_flaggedLength, start, end, paragraph)) {
            FinishCheck();
            return;
        }
        // Plain text carries no language of its own: the checker's language holds throughout.
        m_speller = GetSpeller(Language, SpellerType);
        // Without an engine the check ends as if complete, but FinishCheck shows no finish message
        // because m_speller is null.
        if (!m_speller) {
            FinishCheck();
            return;
        }
        QString buffer = m_target->Text().mid(start, end - start);
        if (HTMLSupport)
            BlankCharacterReferences(buffer);
        int errorLength = 0;
        int errorPosition = 0;
        const int code = paragraph
                             ? m_speller->CheckStartingSentence(buffer, int(buffer.size()), errorLength, errorPosition)
                             : m_speller->CheckContinued(buffer, int(buffer.size()), errorLength, errorPosition);
        m_lastResult = code;
        if (code == srNoErrors) {
            m_position = end;
            m_flaggedLength = 0;
            continue;
        }
        m_position = start + errorPosition;
        // For extra spaces the last reported character stays outside the flagged part, so a
        // replacement leaves it in the text.
        m_flaggedLength = code == srExtraSpaces ? errorLength - 1 : errorLength;
        m_target->SetSelection(m_position, m_flaggedLength);
        m_errorWord = m_speller->GetErrorWord();
        // Replaced without the dialog. ChangeOnce is used because it registers nothing with the
        // engine, and the loop then goes on behind the new word.
        if (code == srReturningChangeAlways) {
            ChangeOnce(m_speller->GetReplacement());
            continue;
        }
        // Without a dialog the error stays selected and m_target stays set, so the caller can read
        // the result, act on it and call ContinueCheck again.
        if (!m_dialog || Cancelled)
            return;
        // Works on a copy, so the "%s" in Caption is still there for the next error, whose engine
        // may have another language.
        QString caption = Caption;
        caption.replace(QLatin1String("%s"), CurrentLanguageName());
        m_dialog->SetCaption(caption);
        const QString message = SpellResultMessage(code, UserLanguage);
        // The codes handled apart from the default are ones for which CurrentSuggestions returns
        // an empty list.
        switch (code) {
        case srRepeatWord:
            m_dialog->ShowRepeatedWord();
            break;
        case srMissingSpace:
        case srInitialNumeral:
            m_dialog->ShowErrorWithoutSuggestions(message);
            break;
        default:
            m_dialog->ShowError(message);
            break;
        }
        return;
    }
}

// OnFinished runs while m_target is still set, so a handler can read Target(). Clearing it last
// makes later ContinueCheck, ResumeCheck and replacement calls return at once.
void TSpellChecker::FinishCheck()
{
    if (m_dialog)
        m_dialog->HideAndClose();
    if (OnFinished)
        OnFinished(this);
    if (ShowFinishMessage && !FinishMessage.isEmpty() && m_speller && !m_speller->Unavailable && ShowMessage)
        ShowMessage(FinishMessage, SpellText(TSpellText::MessageCaption, UserLanguage));
    m_target = nullptr;
}

// Selects the flagged part again, since the selection may have moved while the dialog was open.
// OnChangeText gets the old length and runs before the range is shifted.
void TSpellChecker::replaceSelection(const QString &newWord)
{
    if (!m_target)
        return;
    const int oldLength = m_flaggedLength;
    m_target->SetSelection(m_position, oldLength);
    m_target->ReplaceSelection(newWord);
    if (OnChangeText)
        OnChangeText(this, m_position, oldLength, newWord);
    // Replacing 3 characters by 5 moves the range end and both cached ends by 2 and makes the
    // flagged length 5, so the scan resumes right behind the new word.
    const int diff = int(newWord.size()) - oldLength;
    if (diff != 0) {
        m_rangeEnd += diff;
        m_flaggedLength += diff;
        m_paragraphEnd += diff;
        m_markupEnd += diff;
    }
}

// Unlike ChangeOnce, this also tells the engine about the pair. The engine gets m_errorWord, its
// own form of the word, not the text read from the control.
void TSpellChecker::ChangeWord(const QString &newWord)
{
    if (m_speller)
        m_speller->AddChangeOnce(m_errorWord, newWord);
    replaceSelection(newWord);
}

void TSpellChecker::ChangeOnce(const QString &newWord)
{
    replaceSelection(newWord);
    // The scan resumes at the start of the replaced text instead of behind it, so that text is
    // checked again.
    if (m_lastResult == srExtraSpaces)
        m_flaggedLength = 0;
}

// The pair is registered before the text changes, so the engine can answer later occurrences with
// srReturningChangeAlways, which ContinueCheck replaces by itself.
void TSpellChecker::ChangeAll(const QString &newWord)
{
    if (m_speller)
        m_speller->AddChangeAlways(m_errorWord, newWord);
    replaceSelection(newWord);
}

void TSpellChecker::DeleteRepeatedWord()
{
    if (!m_target)
        return;
    // The extra character is the separator behind the word. In "the the cat" the flagged word is
    // at 4 with length 3; removing 4 characters leaves "the cat" without a double space.
    const int length = m_flaggedLength + 1;
    m_target->SetSelection(m_position, length);
    m_target->ReplaceSelection(QString());
    if (OnChangeText)
        OnChangeText(this, m_position, length, QString());
    m_rangeEnd -= length;
    m_paragraphEnd -= length;
    m_markupEnd -= length;
    // The following text has moved up to m_position, so the scan must resume exactly there.
    m_flaggedLength = 0;
}

void TSpellChecker::AddToDictionary()
{
    if (m_speller)
        m_speller->AddToUserDictionary(m_errorWord);
    // The word is checked once more after it was added, so the check moves on only if the engine
    // now accepts it.
    m_flaggedLength = 0;
}

// The flagged length is kept here, so the check continues behind the word without asking the
// engine about this occurrence again.
void TSpellChecker::IgnoreAll()
{
    if (m_speller)
        m_speller->IgnoreAlways(m_errorWord);
}
