#pragma once
// The spell checker's non-widget core: its exception, result codes, options, the three text sets of
// its dialog and messages, the registry of checkable edit-control classes, the engine interface and
// the checker that walks a text piece by piece through an engine.
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class ESpellError : public Exception {
public:
    using Exception::Exception;
};

using TLanguage = quint16; // Windows language id

enum class TLangOption { loLocalized, loEnglish, loNative, loAbbrev };
enum class TSpellerType : quint8 { sptMSOffice = 0, sptISpell = 1 };
enum class TUserLanguage { ulEnglish, ulOwn, ulOther };

enum TSpellOption : quint16 {
    spoSuggestFromUserDict = 1 << 0,
    spoIgnoreAllCaps = 1 << 1,
    spoIgnoreMixedDigits = 1 << 2,
    spoIgnoreRomanNumerals = 1 << 3,
    spoFindUncappedSentences = 1 << 4,
    spoFindMissingSpaces = 1 << 5,
    spoFindRepeatWord = 1 << 6,
    spoFindExtraSpaces = 1 << 7,
    spoFindSpacesBeforePunc = 1 << 8,
    spoFindSpacesAfterPunc = 1 << 9,
    spoRateSuggestions = 1 << 10,
    spoFindInitialNumerals = 1 << 11,
};
using TSpellOptions = quint16; // a set of TSpellOption bits
constexpr TSpellOptions DefaultSpellOptions = 15;

enum TSpellReturnCode : int {
    srNoErrors = 0,
    srUnknownInputWord = 1,
    srReturningChangeAlways = 2,
    srReturningChangeOnce = 3,
    srInvalidHyphenation = 4,
    srErrorCapitalization = 5,
    srWordConsideredAbbreviation = 6,
    srHyphChangesSpelling = 7,
    srNoMoreSuggestions = 8,
    srMoreInfoThanBufferCouldHold = 9,
    srNoSentenceStartCap = 10,
    srRepeatWord = 11,
    srExtraSpaces = 12,
    srMissingSpace = 13,
    srInitialNumeral = 14,
};

// ---- Texts of the dialog and the messages -----------------------------------------------------

enum class TSpellText {
    Variants, Delete, Change, ChangeAll, Skip, SkipAll, Add, Cancel, UndoEdit,
    UnknownWord, IllegalHyphenation, CapitalizationError, PossibleAbbreviation,
    SentenceCapitalization, ExtraSpaces, MissingSpace, InitialNumerals, RepeatedWord,
    CheckComplete, MessageCaption, DialogCaption, SpellingErrorNo, ErrorLoadingDll,
    ErrorUnloadingDll, LanguageNotInstalled, Start,
    Count_
};

// The text of the given set: ulEnglish the fixed English texts, ulOwn the fixed German texts,
// ulOther the program-wide modifiable texts (which start as the English ones).
QString SpellText(TSpellText which, TUserLanguage set);
// The modifiable set.
void SetOtherSpellText(TSpellText which, const QString &text);
// The message shown for a result code in the given set; empty for codes without a message.
QString SpellResultMessage(int code, TUserLanguage set);

// ---- Start-up tables --------------------------------------------------------------------------

// Registered edit-control classes with their two flags: bit 0 wide-character rich edit (the newer
// message set), bit 1 the control carries its own text language.
struct TEditClassEntry {
    QString className;
    bool wide = false;
    bool ownLanguage = false;
};

// Runs the start-up step once: registers "TCustomMemo", "TCustomRichEdit", "TCustomRichEdit98" and
// "TRXCustomRichEdit" and sets the modifiable texts to their start values. Called by every routine
// below that needs the tables.
void InitializeSpellTables();
// Frees the registry and clears the modifiable texts; the next use starts them again.
void FinalizeSpellTables();
void RegisterEditClass(const QString &className, bool wide, bool ownLanguage);
std::vector<TEditClassEntry> RegisteredEditClasses();
// The first registered name in the control's class chain (most derived first, compared without
// regard to letter case); the chain ends below "TCustomEdit", which is never looked at.
// Raises ESpellError "You can't spell check %s." with the control's name when none is registered.
TEditClassEntry FindEditClass(const QStringList &classChain, const QString &controlName);

// ---- Engines ----------------------------------------------------------------------------------

class TSpellChecker;

class TAbstractSpeller {
public:
    TAbstractSpeller(TLanguage language, TSpellOptions options, TSpellChecker *checker,
                     TSpellerType type);
    virtual ~TAbstractSpeller() = default;
    TAbstractSpeller(const TAbstractSpeller &) = delete;
    TAbstractSpeller &operator=(const TAbstractSpeller &) = delete;

    // Error positions are 0-based offsets into buffer; only its first length characters are checked.
    virtual int CheckStartingSentence(const QString &buffer, int length, int &errorLength,
                                      int &errorPosition) = 0;
    virtual int CheckContinued(const QString &buffer, int length, int &errorLength,
                               int &errorPosition) = 0;
    virtual void AddChangeOnce(const QString &word, const QString &replacement) = 0;
    virtual void AddChangeAlways(const QString &word, const QString &replacement) = 0;
    virtual void AddToUserDictionary(const QString &word) = 0;
    virtual void IgnoreAlways(const QString &word) = 0;
    virtual void GetSuggestions(const QString &word, QStringList &list) = 0;
    virtual QString GetReplacement() = 0;
    virtual QString GetErrorWord() = 0;

    TLanguage Language;
    TSpellerType SpellerType;
    QString DisplayName; // used when Language is 0
    TSpellOptions Options;
    TSpellChecker *Checker;
    bool Unavailable = false;
};

// ---- The checker ------------------------------------------------------------------------------

// What the checker needs of the text it checks: the text, the selection, and replacing it.
class ISpellTarget {
public:
    virtual ~ISpellTarget() = default;
    virtual QString Name() const = 0;
    // Most derived first, for the class registry.
    virtual QStringList ClassChain() const = 0;
    virtual QString Text() const = 0;
    virtual int SelStart() const = 0;
    virtual int SelLength() const = 0;
    virtual void SetSelection(int start, int length) = 0;
    virtual void ReplaceSelection(const QString &text) = 0;
};

// What the checker needs of its dialog.
class ISpellDialog {
public:
    virtual ~ISpellDialog() = default;
    virtual void ShowError(const QString &message) = 0;
    virtual void ShowErrorWithoutSuggestions(const QString &message) = 0;
    virtual void ShowRepeatedWord() = 0;
    virtual void SetCaption(const QString &caption) = 0;
    virtual bool IsVisible() const = 0;
    virtual void HideAndClose() = 0;
};

// The font of the dialog's text boxes.
struct TSpellFont {
    QString Name;
    int Size = 0; // points
    bool Bold = false, Italic = false, Underline = false;
};

// How the flagged word is shown in the dialog. MspColor is 0x00BBGGRR; MspStyle bits: 1 bold,
// 2 italic, 4 underline, 8 strike-out.
struct TMisspellFont {
    QString MspName;
    uint32_t MspColor = 0;
    int MspStyle = 0;
};

class TSpellChecker {
public:
    using TChangeTextEvent = std::function<void(TSpellChecker *sender, int bufPos, int len,
                                                const QString &newWord)>;
    using TNotifyEvent = std::function<void(void *sender)>;
    using TGetDictEvent = std::function<void(TSpellChecker *sender, TLanguage language, QString &dict)>;
    using TSpellerFactory = std::function<std::unique_ptr<TAbstractSpeller>(
        TLanguage language, TSpellerType type, TSpellChecker *checker)>;

    TSpellChecker();
    virtual ~TSpellChecker();
    TSpellChecker(const TSpellChecker &) = delete;
    TSpellChecker &operator=(const TSpellChecker &) = delete;

    TLanguage Language;
    TLangOption LangOption = TLangOption::loLocalized;
    TSpellerType SpellerType = TSpellerType::sptMSOffice;
    TUserLanguage UserLanguage = TUserLanguage::ulEnglish;
    TSpellOptions Options = DefaultSpellOptions;
    TChangeTextEvent OnChangeText;
    TNotifyEvent OnFinished;
    TNotifyEvent OnCancel;
    TGetDictEvent OnGetDictionary;
    QString Caption;
    bool ModalDialog = false;
    TSpellFont Font;
    TMisspellFont MisspellFont;
    // Font: Arial 10 points, no style; MisspellFont: Arial, red, no style. Called by the
    // constructor.
    virtual void SetDefaultFonts();
    bool HTMLSupport = false;
    QString CustomDict;
    QString FinishMessage;
    bool ShowFinishMessage = false;

    // The ispell selection made in the language combo box.
    QString ISpellCommand;
    QString ISpellCharset;
    QString ISpellSurrogate;
    QString ISpellFlag;
    QString ISpellDisplayName;

    bool Available = true;
    bool Cancelled = false;

    // Engines are made by this; the default makes the hunspell engine for sptMSOffice and the ispell
    // engine for sptISpell.
    TSpellerFactory CreateSpeller;
    // Shows FinishMessage at the end (a message box on the widget side).
    std::function<void(const QString &message, const QString &caption)> ShowMessage;

    // The engine for the pair (for an ispell dictionary of language 0, the one of ISpellDisplayName),
    // made on first request; nullptr when making it raised.
    TAbstractSpeller *GetSpeller(TLanguage language, TSpellerType type);
    void GetSuggestions(const QString &word, QStringList &list, TLanguage language);

    // The check of a text control through its dialog.
    void CheckMemo(ISpellTarget *target, ISpellDialog *dialog);
    void StartCheck();
    void ContinueCheck();
    // The check again from the flagged word on (the text may have changed meanwhile).
    void ResumeCheck();
    void FinishCheck();
    void ChangeWord(const QString &newWord);
    void ChangeOnce(const QString &newWord);
    void ChangeAll(const QString &newWord);
    void DeleteRepeatedWord();
    void AddToDictionary();
    void IgnoreAll();

    // State the dialog reads.
    int LastResult() const { return m_lastResult; }
    QString ErrorWord() const { return m_errorWord; }
    int CurrentPosition() const { return m_position; }
    int FlaggedLength() const { return m_flaggedLength; }
    int RangeEnd() const { return m_rangeEnd; }
    TAbstractSpeller *CurrentSpeller() const { return m_speller; }
    ISpellTarget *Target() const { return m_target; }
    // The suggestions the dialog shows for the last result.
    QStringList CurrentSuggestions();
    // The name of the current engine's language in the LangOption form (the display name of an
    // ispell dictionary of language 0).
    QString CurrentLanguageName() const;

    // Length of the markup that starts at pos ("<...>", "<!--...-->", "<%...%>"), nested "<" measured
    // first; a markup without an end runs to end.
    static int MarkupLength(const QString &text, int pos, int end);
    // With HTMLSupport the engine gets character references ("&amp;", "&#38;") as spaces: they are
    // markup, not words, and the positions stay those of the text.
    static void BlankCharacterReferences(QString &text);

private:
    bool nextPiece(int from, int &start, int &end, bool &startsParagraph);
    void replaceSelection(const QString &newWord);

    struct EngineEntry {
        TLanguage language;
        TSpellerType type;
        QString displayName; // of an ispell dictionary of language 0
        std::unique_ptr<TAbstractSpeller> speller;
    };
    std::vector<EngineEntry> m_engines;
    TAbstractSpeller *m_speller = nullptr;
    ISpellTarget *m_target = nullptr;
    ISpellDialog *m_dialog = nullptr;
    int m_position = 0;
    int m_flaggedLength = 0;
    int m_rangeEnd = 0;
    int m_paragraphEnd = 0;
    int m_markupEnd = 0;
    int m_lastResult = srNoErrors;
    QString m_errorWord;
};
