#pragma once
// HTML text into document content, in one forward pass with a small stack of document states.
// No tree is built: the content is the flat element list, and nesting is the content's own
// business. On the way the parser hands body tags to optional rewriting handlers, turns
// "%name%" run-time variables into "@drv" tag pairs holding the owner's value, turns tags the
// tag table does not know into "@cust" pairs around the owner's replacement text, turns the
// editing-position comment into the caret, reports the head's meta and link tags, optionally
// checks the body's nesting, and asks the owner every 101 tokens whether to give up.
//
// The unit also holds a lighter reader, TzpMarkupParser, and TzpDocumentImageTagProcessor, which
// copies HTML text through unchanged but for its img tags, which go through a handler.
//
// Use: create; set the tag callbacks, TabStops and the handlers; call Parse (or Process) once;
// free.
#include "htmldoc/zpDataChunk.h"
#include "htmldoc/zpHtmlEditHtmlSyntaxChecker.h"
#include "htmldoc/zpStrings.h"
#include "htmldoc/zpTagParser.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

// Both carry "Parsing error: "<reason>" near "<the last up to 50 characters read>"."
class EzpHtmlEditParserError : public Exception {
public:
    using Exception::Exception;
};

class EzpHtmlEditParserSyntaxError : public Exception {
public:
    using Exception::Exception;
};

// Handlers. The first parameter is always the parser or processor that fires.
// (iSender, iCustomTag, oReplaceString in and out)
using TParseCustomTagEvent = TzpMethod<void *, TzpMarkupTag &, QString &>;
// (iSender, ioTag): the handler may change name, kind and attributes.
using TzpParseTagEvent = TzpMethod<void *, TzpMarkupTag &>;
// (iSender, ioImageTag)
using TParseImageTagEvent = TzpMethod<void *, TzpMarkupTag &>;
// (iSender, ioOriginalCustomTag, iReplacedBy): fired by the editing control, not by the parser.
using TRecreateCustomTagEvent = TzpMethod<void *, TzpMarkupTag &, const QString &>;
// (iSender, iVariableName, oReplaceString in and out)
using TParseDocumentRuntimeVariableEvent = TzpMethod<void *, const QString &, QString &>;
// (iSender, ioTag): a meta or link tag of the head. The handler takes the tag over by moving it
// out; a tag left in place is freed by the parser.
using TzpParseHeadTagEvent = TzpMethod<void *, std::unique_ptr<TzpMarkupTag> &>;
// (iSender, oAbort): starts false.
using TzpQueryAbortEvent = TzpMethod<void *, bool &>;
// (iSender, iTag): the img tag of the element just appended.
using TzpImageTagAddedEvent = TzpMethod<void *, TzpHtmlTag &>;

enum TzpParsingState : uint8_t { zpNone, zpHtml, zpHead, zpStyle, zpTitle, zpBody };

class TzpParsingStateStack {
public:
    void Clear() { m_states.clear(); }
    void Push(TzpParsingState state) { m_states.push_back(state); }
    void Pop(); // nothing on an empty stack
    TzpParsingState Top() const { return m_states.empty() ? zpNone : m_states.back(); }
    int Count() const { return int(m_states.size()); }

private:
    std::vector<TzpParsingState> m_states;
};

namespace plat {

// The character source of the two parsers: a private copy of the input, text pushed back or
// inserted in front of it (always read first), the last character read, and the recent input:
// the last 50 characters taken from the input itself, for error messages.
//
// Text the parser inserts as the expansion of a variable or a custom tag is tracked, so that an
// expansion found inside another one can be refused beyond a fixed nesting depth (a variable
// whose value holds itself, a custom-tag handler that answers with its own tag) or beyond a
// budget of expansions per input.
class MarkupInput {
public:
    static constexpr int MaxExpansionDepth = 32;
    static constexpr int ExpansionBudgetBase = 4096; // plus one per input character

    MarkupInput() : m_recent(50) {}

    // A new input, read from its start; pending text and recent input stay.
    void SetInput(const QString &text);
    void FreeInput();

    bool Read(QChar &c)
    {
        if (!m_pendingReversed.empty()) {
            c = m_pendingReversed.back();
            m_pendingReversed.pop_back();
        } else if (m_position < m_input.size()) {
            c = m_input.at(m_position++);
            if (m_position > m_highWater) {
                m_recent.Add(c);
                m_highWater = m_position;
            }
        } else {
            return false;
        }
        m_lastChar = c;
        return true;
    }
    // Puts the last character read back in front.
    void PushBack() { m_pendingReversed.push_back(m_lastChar); }
    // The input not read yet, when nothing was pushed back or inserted in front of it (else
    // empty), to be taken in runs with Skip: the same as reading those characters one by one.
    QStringView PlainInput() const
    {
        return m_pendingReversed.empty() ? QStringView(m_input).mid(m_position) : QStringView();
    }
    bool HasPending() const { return !m_pendingReversed.empty(); }
    void Skip(qsizetype count);
    // Puts the text in front of everything not read yet.
    void Insert(const QString &text);
    QChar LastChar() const { return m_lastChar; }
    QString RecentInput() const { return m_recent.GetText(); }

    // A tag text from "<" up to and including the first ">"; a comment ("<!--" first) up to
    // the first ">" that follows "--". False when the input ends first (the text read so far
    // is in tagText).
    bool ReadTagText(QString &tagText);

    // Looks ahead for the closing tag of the given (lower-case) name: opening tags of the name
    // count up, closing ones down, the closing one at depth 0 matches. On a match everything
    // up to and including it is consumed and innerText holds what lay before it. Without one
    // nothing is consumed (the input counts as read through to its end for the recent input).
    bool FindClosingTag(const QString &name, QString &innerText);

    // Characters not read yet; the token-start measure of the expansion tracking.
    qsizetype Remaining() const
    {
        return qsizetype(m_pendingReversed.size()) + (m_input.size() - m_position);
    }
    // Whether an expansion may be made for a token that started at the given Remaining().
    bool MayExpand(qsizetype tokenStart);
    // Inserts the text as an expansion.
    void InsertExpansion(const QString &text);

    // Reads a run-time variable from its "%": true with the name when the next "%" closes it;
    // false when a "<" or the end of the input comes first. rawText is everything read.
    bool ReadRuntimeVariable(QString &name, QString &rawText);

private:
    QChar at(qsizetype k) const; // k-th character not read yet
    qsizetype tagEnd(qsizetype k) const; // index after the tag starting at k; -1 at the end
    QString text(qsizetype from, qsizetype to) const; // characters from..to-1 not read yet
    bool nameIs(qsizetype from, qsizetype to, const QString &name) const;
    void consume(qsizetype count);
    void markInputRead();

    QString m_input; // shares the caller's text: only read it through const access (which copies nothing)
    qsizetype m_position = 0;
    qsizetype m_highWater = 0; // input read up to here (through look-ahead too)
    std::vector<QChar> m_pendingReversed;
    QChar m_lastChar;
    TzpStringRingBuffer m_recent;
    std::vector<qsizetype> m_expansionEnds; // Remaining() at the end of each open expansion
    qsizetype m_expansionBudget = ExpansionBudgetBase;
};

} // namespace plat

class TzpHtmlParser {
public:
    // The exact comment text that marks the caret (the editor's default is
    // "<!-- EDITING POSITION -->").
    explicit TzpHtmlParser(const QString &editingPositionComment);

    // A new content that the caller owns, or nil when OnQueryAbort stopped the parse. Raises
    // EzpHtmlEditParserError (input ending inside a tag) and, with checking,
    // EzpHtmlEditParserSyntaxError; a handler's exception passes on. On any exception the
    // partial content is freed.
    std::unique_ptr<TzpDataChunk> Parse(const QString &text, bool checkSyntax);
    // The whole stream (from its start when it can seek) read as UTF-8.
    std::unique_ptr<TzpDataChunk> Parse(QIODevice &stream, bool checkSyntax);

    TzpHtmlTagCallbacks TagCallbacks; // given to every tag the parser makes
    TParseCustomTagEvent OnParseCustomTag;
    TzpParseTagEvent OnParseTag;
    TParseImageTagEvent OnParseImageTag;
    TzpParseHeadTagEvent OnParseMetaTag;
    TzpParseHeadTagEvent OnParseLinkTag;
    TParseDocumentRuntimeVariableEvent OnParseDocumentRuntimeVariable;
    TzpQueryAbortEvent OnQueryAbort;
    TzpImageTagAddedEvent OnImageTagAdded;
    // A tab in body text becomes this many no-break spaces (at least one).
    int32_t TabStops = 2;
    QString EditingPositionComment;

private:
    void textToken();
    bool runtimeVariable();
    void tagToken();
    void headTag(const QString &tagText, std::unique_ptr<TzpHtmlTag> tag);
    void bodyTag(QString tagText, std::unique_ptr<TzpHtmlTag> tag);
    void customTag(const QString &tagText);
    std::unique_ptr<TzpHtmlTag> makeTag(const QString &tagText) const;
    [[noreturn]] void raiseIncompleteTag() const;

    bool m_caretFound = false;
    plat::MarkupInput m_in;
    std::unique_ptr<TzpDataChunk> m_content;
    std::unique_ptr<TzpHtmlSyntaxChecker> m_checker;
    qsizetype m_tokenStart = 0;
    // The last custom tag: its source text, what it enclosed, whether its closing tag was found.
    QString m_customTagText;
    QString m_customInnerText;
    bool m_customHasEndTag = false;
    TzpParsingStateStack m_states;
};

// Runs over markup text token by token and gives texts and tags to overridable steps; the
// base steps do nothing. Run-time variables are read as by TzpHtmlParser.
class TzpMarkupParser {
public:
    TzpMarkupParser() = default;
    virtual ~TzpMarkupParser() = default;

    // Raises EzpHtmlEditParserError when the input ends inside a tag.
    void Parse(QIODevice &stream);
    void ParseText(const QString &text);

    TParseDocumentRuntimeVariableEvent OnParseDocumentRuntimeVariable;
    TzpQueryAbortEvent OnQueryAbort;

protected:
    // A run of text up to "<" or a later "%", as it stood.
    virtual void TextStep(const QString &text) {}
    // OnQueryAbort answered true; the parse ends after this step.
    virtual void AbortStep() {}
    virtual void TagStep(const QString &tagText) {}

private:
    bool runtimeVariable();

    plat::MarkupInput m_in;
    qsizetype m_tokenStart = 0;
};

// Copies HTML text through, each img tag through OnImageTag. The handler gets the tag and the
// tag's text as the replacement: a changed replacement is written, otherwise the tag object as
// the handler left it.
class TzpDocumentImageTagProcessor : public TzpMarkupParser {
public:
    TzpDocumentImageTagProcessor() = default;
    QString Process(const QString &html);

    TParseCustomTagEvent OnImageTag;

protected:
    void TextStep(const QString &text) override;
    void TagStep(const QString &tagText) override;

private:
    QString m_output;
};
