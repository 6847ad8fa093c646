#pragma once
// Spelling as a smart tag: the handler checks every word of an analysed block with a spelling
// engine on the analysis thread and marks the words the engine rejects; right-clicking a mark
// opens the control's popup with the engine's suggestions, "Add" and "Ignore".
//
// TzpHtmlEditSpellTarget lets the spell checker (and its dialog) walk the control's text: the
// words of its lines, selecting a word, replacing it as one undoable edit.
#include "htmledit/proofing/Spellers.h"
#include "htmledit/zpSmartTags.h"

#include <mutex>

class TzpHTMLEditBase;

// One popup entry.
struct TzpSpellingMenuItem {
    enum Kind { Replace, NoSuggestions, Add, Ignore };
    Kind Action = Replace;
    QString Caption;
    QString Text; // the replacement
};

class TzpSpellingSmartTagHandler : public TzpSmartTagHandler {
public:
    static constexpr int32_t HandlerId = 1;
    static constexpr int32_t MarkGroup = 1;
    static constexpr int MaxSuggestions = 8;

    // The engine comes from the handler's own checker (hunspell for the language); without a
    // dictionary for it nothing is marked.
    TzpSpellingSmartTagHandler(TzpHTMLEditBase *editor, TLanguage language);
    ~TzpSpellingSmartTagHandler() override;

    void AnalyseBlock(TzpSmartTagAnalysisBlock &block) override;
    void DeliverResult(TzpSmartTagAnalysisBlock &block, TzpSmartTagResult &result) override;
    // Opens the control's popup for the mark.
    void Execute(const TzpSmartTagInfo &info, const TPoint &point, const TRect &markRect) override;

    // Whether the engine accepts the word (true without an engine).
    bool IsCorrect(const QString &word);
    QStringList Suggestions(const QString &word);
    // The popup of a marked word: up to MaxSuggestions replacements (or one disabled line
    // saying there are none), then "Add" and "Ignore".
    std::vector<TzpSpellingMenuItem> MenuItems(const QString &word);
    // Carries out a popup entry for the mark (TzpSmartTags::LastMark for the open popup).
    void RunMenuItem(const TzpSpellingMenuItem &item, const TzpSmartTagMark &mark);

    TSpellChecker Checker;
    TLanguage Language;

private:
    TAbstractSpeller *speller();

    TzpHTMLEditBase *m_editor;
    std::mutex m_engineLock; // the analysis thread and the main thread share the engine
};

// Registers the spelling handler with the control's smart tags; returns it (owned there).
TzpSpellingSmartTagHandler *InstallSpellingSmartTags(TzpHTMLEditBase &editor, TLanguage language);

class TzpHtmlEditSpellTarget : public ISpellTarget {
public:
    explicit TzpHtmlEditSpellTarget(TzpHTMLEditBase &editor) : m_editor(editor) {}

    QString Name() const override { return QStringLiteral("TzpHTMLEdit"); }
    // Checked as a plain-text memo: its text, a line per block, no markup.
    QStringList ClassChain() const override;
    QString Text() const override;
    int SelStart() const override;
    int SelLength() const override;
    void SetSelection(int start, int length) override;
    void ReplaceSelection(const QString &text) override;

private:
    // The text with the element id of each character (0 for a line end the map adds).
    void build(QString &text, std::vector<int32_t> &ids, int &selStart, int &selLength) const;

    TzpHTMLEditBase &m_editor;
};
