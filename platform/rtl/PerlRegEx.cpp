/*
 * Runs a pattern over a subject string and edits or cuts the subject by its matches. A search goes
 * through startAt, which compiles on demand and opens a match iterator, and takeNext, which moves
 * the cursor (m_match and m_found) one match on; the accessors read that cursor. Replace changes
 * the subject under the cursor, so it leaves a restart position for MatchAgain. ReplaceAll and
 * Split walk iterators of their own. Changing the pattern, options or subject drops the cursor.
 */
#include "platform/rtl/PerlRegEx.h"

#include "platform/rtl/StringList.h"

#include <QHash>

namespace {

// Compiled patterns of this thread, by pattern and options: the text routines set the same few
// patterns over and over (on fresh objects too), and compiling with JIT costs far more than a
// match. Per thread, so that no compiled pattern is shared between threads. Patterns can come
// from user data: the cache is emptied when it grows past a bound.
constexpr int MaxCachedPatterns = 256;

QRegularExpression compiled(const QString &pattern, QRegularExpression::PatternOptions options)
{
    thread_local QHash<QPair<QString, int>, QRegularExpression> cache;
    const QPair<QString, int> key(pattern, int(options));
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    QRegularExpression re(pattern, options);
    if (!re.isValid())
        return re; // not kept: the caller raises
    re.optimize();
    if (cache.size() >= MaxCachedPatterns)
        cache.clear();
    cache.insert(key, re);
    return re;
}

} // namespace

void TPerlRegEx::forgetMatch()
{
    m_it = QRegularExpressionMatchIterator();
    m_match = QRegularExpressionMatch();
    m_found = false;
    m_pendingRestart = false;
}

void TPerlRegEx::SetRegEx(const QString &pattern)
{
    if (pattern == m_pattern) {
        forgetMatch(); // the compiled pattern stays
        return;
    }
    m_pattern = pattern;
    m_compiled = false;
    forgetMatch();
}

void TPerlRegEx::SetOptions(TPerlRegExOptions options)
{
    m_options = options;
    m_compiled = false;
    forgetMatch();
}

void TPerlRegEx::SetSubject(const QString &subject)
{
    m_subject = subject;
    forgetMatch();
}

void TPerlRegEx::Compile()
{
    QRegularExpression::PatternOptions o = QRegularExpression::NoPatternOption;
    if (m_options & preCaseLess)
        o |= QRegularExpression::CaseInsensitiveOption;
    if (m_options & preMultiLine)
        o |= QRegularExpression::MultilineOption;
    if (m_options & preSingleLine)
        o |= QRegularExpression::DotMatchesEverythingOption;
    if (m_options & preExtended)
        o |= QRegularExpression::ExtendedPatternSyntaxOption;
    if (m_options & preUnGreedy)
        o |= QRegularExpression::InvertedGreedinessOption;
    // m_re takes the result even when it is invalid, because the error text and offset are read
    // from it; m_compiled stays false, so the next search compiles and raises again.
    m_re = compiled(m_pattern, o);
    if (!m_re.isValid()) {
        m_compiled = false;
        throw ERegularExpressionError(QStringLiteral("%1 at offset %2 of the pattern \"%3\"")
                                          .arg(m_re.errorString())
                                          .arg(m_re.patternErrorOffset())
                                          .arg(m_pattern));
    }
    m_compiled = true;
}

void TPerlRegEx::ensureCompiled()
{
    if (!m_compiled)
        Compile();
}

// The offset counts from 0. With pattern "x*", subject "ab" and replacement "-", replacing the
// first empty match gives "-ab" and the search resumes at 1; the empty match at 1 is skipped and
// the one at 2 is taken.
void TPerlRegEx::startAt(qsizetype offset, bool skipEmptyAtStart)
{
    ensureCompiled();
    // Searching from an offset instead of in a cut-off tail keeps the earlier text visible to ^
    // and to lookbehind.
    m_it = m_re.globalMatch(m_subject, offset);
    takeNext();
    // After replacing an empty match, an empty match right behind the inserted text is the same
    // place of the original subject: skip it, or a replace loop would never end.
    if (skipEmptyAtStart && m_found && m_match.capturedLength() == 0 && m_match.capturedStart() == offset)
        takeNext();
}

bool TPerlRegEx::takeNext()
{
    if (m_it.isValid() && m_it.hasNext()) {
        m_match = m_it.next();
        m_found = m_match.hasMatch();
    } else {
        m_match = QRegularExpressionMatch();
        m_found = false;
    }
    return m_found;
}

bool TPerlRegEx::Match()
{
    startAt(0, false);
    return m_found;
}

bool TPerlRegEx::MatchAgain()
{
    if (!m_found)
        return false;
    // After Replace the old iterator still walks the text from before the change, so its offsets
    // no longer fit m_subject and a fresh one is started.
    if (m_pendingRestart) {
        m_pendingRestart = false;
        startAt(m_resumeAt, m_resumeSkipsEmpty);
        return m_found;
    }
    return takeNext();
}

QString TPerlRegEx::MatchedText() const { return m_found ? m_match.captured(0) : QString(); }

int TPerlRegEx::MatchedOffset() const { return m_found ? int(m_match.capturedStart(0)) + 1 : 0; }

int TPerlRegEx::MatchedLength() const { return m_found ? int(m_match.capturedLength(0)) : 0; }

// With a match this is the highest group that took part, not the number in the pattern: (a)|(b)
// gives 1 for "a" and 2 for "b". Without a match it is the compiled pattern's own count, or 0
// before compiling.
int TPerlRegEx::GroupCount() const
{
    if (m_found)
        return m_match.lastCapturedIndex();
    return m_compiled ? m_re.captureCount() : 0;
}

QString TPerlRegEx::Groups(int index) const { return m_found ? m_match.captured(index) : QString(); }

int TPerlRegEx::GroupOffsets(int index) const
{
    if (!m_found || m_match.capturedStart(index) < 0)
        return 0;
    return int(m_match.capturedStart(index)) + 1;
}

int TPerlRegEx::GroupLengths(int index) const { return m_found ? int(m_match.capturedLength(index)) : 0; }

// A group number is a single digit, so "\12" is group 1 followed by "2". A backslash before
// another character, or at the very end, is copied as it stands.
QString TPerlRegEx::expand(const QRegularExpressionMatch &m) const
{
    QString out;
    out.reserve(Replacement.size());
    for (qsizetype i = 0; i < Replacement.size(); ++i) {
        const QChar c = Replacement[i];
        if (c == u'\\' && i + 1 < Replacement.size()) {
            const QChar n = Replacement[i + 1];
            // isDigit also accepts digits of other scripts, for which subtracting '0' would give
            // no group number.
            if (n.isDigit() && n.unicode() < 128) {
                out += m.captured(n.unicode() - u'0');
                ++i;
                continue;
            }
            if (n == u'&') {
                out += m.captured(0);
                ++i;
                continue;
            }
            if (n == u'\\') {
                out += u'\\';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString TPerlRegEx::Replace()
{
    if (!m_found)
        return QString();
    const QString inserted = expand(m_match);
    const qsizetype start = m_match.capturedStart(0);
    m_subject.replace(start, m_match.capturedLength(0), inserted);
    // The next MatchAgain searches behind the inserted text.
    m_pendingRestart = true;
    // Replacing the "b" of "abc" by "xy" gives "axyc" and resumes at 1 + 2 = 3, so the inserted
    // text is not searched.
    m_resumeAt = start + inserted.size();
    m_resumeSkipsEmpty = m_match.capturedLength(0) == 0;
    return inserted;
}

bool TPerlRegEx::ReplaceAll()
{
    ensureCompiled();
    QString out;
    qsizetype last = 0;
    bool any = false;
    // The iterator works on the subject as it was, and m_subject is replaced only after the loop,
    // so offsets stay right and inserted text is not matched again.
    for (auto it = m_re.globalMatch(m_subject); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(m_subject).mid(last, m.capturedStart(0) - last);
        out += expand(m);
        last = m.capturedEnd(0);
        any = true;
    }
    if (any) {
        out += QStringView(m_subject).mid(last);
        m_subject = out;
    }
    forgetMatch();
    return any;
}

void TPerlRegEx::Split(TStringList &strings, int limit)
{
    ensureCompiled();
    strings.Clear();
    if (limit == 1) {
        strings.Add(m_subject);
        return;
    }
    qsizetype last = 0;
    // With pattern "," and limit 2, "a,b,c" gives "a" and, after the break, the rest "b,c". An
    // empty pattern on "abc" matches at 0, 1, 2 and 3; both ends are passed over and the pieces
    // are "a", "b" and "c".
    for (auto it = m_re.globalMatch(m_subject); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A zero-width match at either end does not cut off an empty piece.
        if (m.capturedLength(0) == 0 && (m.capturedStart(0) == 0 || m.capturedStart(0) == m_subject.size()))
            continue;
        strings.Add(m_subject.mid(last, m.capturedStart(0) - last));
        last = m.capturedEnd(0);
        if (limit > 0 && strings.Count() == limit - 1)
            break;
    }
    strings.Add(m_subject.mid(last));
    forgetMatch();
}
