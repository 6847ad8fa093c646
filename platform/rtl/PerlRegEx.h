#pragma once
// TPerlRegEx: a Perl-compatible regular expression with a subject text and a match cursor,
// over Qt's PCRE2 (QRegularExpression). Text stays QString; no UTF-8 copies are made.
//
// Positions: MatchedOffset and GroupOffsets count from 1 (0 when there is no match or the group
// did not take part), as the text routines built on this class expect.
#include "platform/rtl/Exception.h"

#include <QRegularExpression>
#include <QString>

class TStringList;

// Raised when a pattern does not compile; the message is the library's own.
class ERegularExpressionError : public Exception {
public:
    using Exception::Exception;
};

enum TPerlRegExOption : unsigned {
    preCaseLess = 1u << 0,   // letters match without regard to case
    preMultiLine = 1u << 1,  // ^ and $ also match at line breaks
    preSingleLine = 1u << 2, // . matches line breaks too
    preExtended = 1u << 3,   // blanks and #-comments outside character classes are ignored
    preUnGreedy = 1u << 4,   // quantifiers are lazy unless followed by ?
};
using TPerlRegExOptions = unsigned;

class TPerlRegEx {
public:
    TPerlRegEx() = default;

    // Pattern, options and subject. Changing any of them forgets the current match.
    const QString &RegEx() const { return m_pattern; }
    void SetRegEx(const QString &pattern);
    TPerlRegExOptions Options() const { return m_options; }
    void SetOptions(TPerlRegExOptions options);
    const QString &Subject() const { return m_subject; }
    void SetSubject(const QString &subject);

    // Compiles the pattern now (matching compiles on demand); raises ERegularExpressionError.
    void Compile();

    // Match finds the first match in the subject; MatchAgain the next one after the current match
    // (after an empty match the search moves on, so a loop over MatchAgain always ends).
    // Both raise ERegularExpressionError on a bad pattern.
    bool Match();
    bool MatchAgain();
    bool FoundMatch() const { return m_found; }

    QString MatchedText() const;
    int MatchedOffset() const; // 1-based; 0 without a match
    int MatchedLength() const;

    // Capturing groups 1..GroupCount of the current match; group 0 is the whole match.
    int GroupCount() const;
    QString Groups(int index) const;
    int GroupOffsets(int index) const; // 1-based; 0 when the group did not take part
    int GroupLengths(int index) const;

    // Replacement text for Replace and ReplaceAll: "\0" or "\&" is the whole match, "\1".."\9" a
    // group, "\\" one backslash; everything else is literal.
    QString Replacement;

    // Replace puts the replacement in place of the current match of the subject and returns the
    // inserted text; MatchAgain then continues behind it (until then the match data stays that of
    // the replaced match). ReplaceAll replaces every match of the subject and is true when there
    // was at least one; it leaves no current match.
    QString Replace();
    bool ReplaceAll();

    // Clears the list and fills it with the pieces of the subject between matches. A limit above 0
    // gives at most that many pieces, the last one holding the rest of the subject.
    void Split(TStringList &strings, int limit = 0);

private:
    void ensureCompiled();
    void startAt(qsizetype offset, bool skipEmptyAtStart);
    bool takeNext();
    QString expand(const QRegularExpressionMatch &m) const;
    void forgetMatch();

    QString m_pattern;
    TPerlRegExOptions m_options = 0;
    QString m_subject;
    QRegularExpression m_re;
    bool m_compiled = false;
    QRegularExpressionMatchIterator m_it;
    QRegularExpressionMatch m_match;
    bool m_found = false;
    bool m_pendingRestart = false; // set by Replace: MatchAgain searches anew from m_resumeAt
    qsizetype m_resumeAt = 0;
    bool m_resumeSkipsEmpty = false;
};
