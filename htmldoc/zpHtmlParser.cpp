/*
 * Turns HTML text into a flat element list in one forward pass, and offers a lighter pass that
 * hands texts and tags to overridable steps. Both peek at one character, put it back and let a
 * text, tag or variable reader take the whole token. Replacements for variables and unknown tags
 * are not appended directly: they go in front of the unread input and come round again as ordinary
 * tokens, within limits on depth and number. A stack of document states decides whether a token is
 * treated as head or body.
 */
#include "htmldoc/zpHtmlParser.h"

#include "htmldoc/zpLookupLists.h"
#include "htmldoc/zpSlotPool.h"

#include <QHash>
#include <QIODevice>

#include <algorithm>

namespace {

const QString kIncompleteTag = QStringLiteral(
    "Tag could not be parsed completely because the parser reached the end of the input stream");
const QString kInvalidTag = QStringLiteral("Tag is not valid in current context");

QString parsingError(const QString &reason, const QString &recentInput)
{
    // Both values go in through one arg call, which fills the places in a single pass. With two
    // chained calls a "%1" or "%2" in the quoted input would itself be replaced, and "%" is common
    // in this input.
    return QStringLiteral("Parsing error: \"%1\" near \"%2\".").arg(reason, recentInput);
}

// Of a stream, as many bytes as it holds (a character of text is at least one).
void reserveHeapFor(QIODevice &stream)
{
    const qint64 bytes = stream.isSequential() ? stream.bytesAvailable() : stream.size();
    if (bytes > 0)
        zpSlots::ReserveHeap(size_t(bytes) * zpSlots::HeapBytesPerCharacter);
}

QString readWholeStream(QIODevice &stream)
{
    // A device that can seek is read from its start wherever its position was; a sequential one
    // gives only what is left in it.
    if (!stream.isSequential())
        stream.seek(0);
    return QString::fromUtf8(stream.readAll());
}

// A decoded reference as text: one character, two beyond U+FFFF; empty for a number that is no
// character.
QString codeToText(int32_t code)
{
    // Surrogate halves are refused along with numbers outside Unicode, since alone they are no
    // character. The empty result tells decodeBodyText to leave the reference as written.
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return QString();
    const char32_t c = char32_t(code);
    return QString::fromUcs4(&c, 1);
}

// Body text: "&" up to the next ";" becomes its character when the entity table knows it (names
// with regard to case, numeric references by their full value), or when it names a character
// of HTML 4; anything else stays as written.
QString decodeBodyText(const QString &text)
{
    const qsizetype first = text.indexOf(u'&');
    if (first < 0)
        return text;
    // No reference is longer than this; a longer stretch up to a ";" is plain text.
    constexpr qsizetype longestReference = 32;
    const TzpHtmlCodeTable &table = HtmlCodeTable();
    QString out = text.left(first);
    const qsizetype n = text.size();
    // Position of the ";" last found, or -1 once none is left. It starts at the first "&", so the
    // first pass searches. It is searched again only when i has reached it, which keeps text with
    // many "&" and few ";" from being scanned to its end each time.
    qsizetype semi = first;
    for (qsizetype i = first; i < n;) {
        const QChar c = text[i];
        if (c == u'&') {
            if (semi >= 0 && semi <= i)
                semi = text.indexOf(u';', i + 1);
            // In "a & b &lt; c" the "&" at 2 finds the ";" at 9 and tries "& b &lt;". If that is
            // no reference, only the "&" is copied, and the "&" at 6 uses the same ";" for "&lt;".
            if (semi > 0 && semi - i < longestReference) {
                const QString reference = text.mid(i, semi - i + 1);
                int32_t code = -1;
                QString decoded;
                if (table.DecodeEntity(reference, code)) {
                    decoded = codeToText(code);
                } else if (const char32_t named = HtmlNamedCharacter(QStringView(reference).mid(1, reference.size() - 2))) {
                    decoded = QString::fromUcs4(&named, 1);
                }
                if (!decoded.isEmpty()) {
                    out += decoded;
                    // Goes on behind the ";", so a decoded character is not looked at again:
                    // "&amp;lt;" becomes the text "&lt;", not "<".
                    i = semi + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

bool isComment(const QString &tagText)
{
    return tagText.startsWith(QLatin1String("<!--"));
}

} // namespace

// ---- TzpParsingStateStack ----

void TzpParsingStateStack::Pop()
{
    if (!m_states.empty())
        m_states.pop_back();
}

// ---- plat::MarkupInput ----

namespace plat {

void MarkupInput::SetInput(const QString &text)
{
    m_input = text;
    m_position = 0;
    m_highWater = 0;
    m_expansionEnds.clear();
    // The budget grows with the input, so a long document may hold many variables while a short
    // one that keeps expanding still ends: 1000 characters allow 5096 expansions.
    m_expansionBudget = ExpansionBudgetBase + text.size();
}

void MarkupInput::FreeInput()
{
    m_input.clear();
    m_input.squeeze();
    m_position = 0;
    m_highWater = 0;
}

void MarkupInput::Insert(const QString &text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        m_pendingReversed.push_back(text[i]);
}

// Only for input with nothing pending, and count must not exceed what PlainInput returned, because
// the characters are fetched by position without a check.
void MarkupInput::Skip(qsizetype count)
{
    if (count <= 0)
        return;
    // Characters below the high-water mark were already recorded by a look-ahead and must not
    // enter the recent input twice. With position 0, mark 0 and count 200, just 150 to 199 are
    // added.
    const qsizetype end = m_position + count;
    // The recent input keeps the last 50 characters: of a long run only those can remain.
    const qsizetype firstNew = std::max(m_position, m_highWater);
    for (qsizetype i = std::max(firstNew, end - 50); i < end; ++i)
        m_recent.Add(m_input.at(i));
    m_highWater = std::max(m_highWater, end);
    // Kept as Read would keep it, so that a PushBack after a skipped run returns the right
    // character.
    m_lastChar = m_input.at(end - 1);
    m_position = end;
}

// The first ">" ends a tag even inside a quoted attribute value. For a comment the dashes of its
// opening may serve as those of its end, so "<!-->" is complete. tagEnd must find the same end, or
// FindClosingTag would cut the input differently from the main loop.
bool MarkupInput::ReadTagText(QString &tagText)
{
    tagText.clear();
    QChar c;
    while (Read(c)) {
        tagText += c;
        if (c == u'>') {
            if (!tagText.startsWith(QLatin1String("<!--")) ||
                (tagText.size() >= 5 && tagText.endsWith(QLatin1String("-->"))))
                return true;
        }
    }
    return false;
}

// Index 0 is the next character Read would give. Pending text is stored back to front, so index k
// lies at pending - 1 - k; behind it the index continues in the input. Past the end the result is
// a null character.
QChar MarkupInput::at(qsizetype k) const
{
    const qsizetype pending = qsizetype(m_pendingReversed.size());
    if (k < pending)
        return m_pendingReversed[size_t(pending - 1 - k)];
    const qsizetype i = m_position + k - pending;
    return i < m_input.size() ? m_input[i] : QChar();
}

qsizetype MarkupInput::tagEnd(qsizetype k) const
{
    const qsizetype pending = qsizetype(m_pendingReversed.size());
    const qsizetype total = Remaining();
    // The next ">" from j on, or -1.
    const auto find = [&](qsizetype j) -> qsizetype {
        for (; j < pending; ++j)
            if (at(j) == u'>')
                return j;
        const qsizetype i = m_input.indexOf(u'>', m_position + j - pending);
        return i < 0 ? -1 : i - m_position + pending;
    };
    const bool comment =
        k + 3 < total && at(k + 1) == u'!' && at(k + 2) == u'-' && at(k + 3) == u'-';
    if (!comment) {
        const qsizetype g = find(k + 1);
        return g < 0 ? -1 : g + 1;
    }
    // Starting at k + 4 lets the ">" of "<!-->" count: the two characters before it are the
    // opening dashes, as in ReadTagText.
    for (qsizetype j = k + 4;;) {
        const qsizetype g = find(j);
        if (g < 0)
            return -1;
        if (at(g - 1) == u'-' && at(g - 2) == u'-')
            return g + 1;
        j = g + 1;
    }
}

// Goes through Read instead of moving the position, so pending text is used up first and the last
// character and recent input stay right.
void MarkupInput::consume(qsizetype count)
{
    QChar c;
    for (qsizetype i = 0; i < count; ++i)
        Read(c);
}

// After a failed look-ahead an error message quotes the end of the input. Raising the mark keeps
// later reads of the same characters from adding them again.
void MarkupInput::markInputRead()
{
    const qsizetype end = m_input.size();
    for (qsizetype i = std::max(m_highWater, end - 50); i < end; ++i)
        m_recent.Add(m_input.at(i));
    m_highWater = std::max(m_highWater, end);
}

QString MarkupInput::text(qsizetype from, qsizetype to) const
{
    const qsizetype pending = qsizetype(m_pendingReversed.size());
    if (from >= pending)
        return m_input.mid(m_position + from - pending, to - from);
    QString out;
    out.reserve(to - from);
    for (qsizetype k = from; k < to; ++k)
        out += at(k);
    return out;
}

bool MarkupInput::nameIs(qsizetype from, qsizetype to, const QString &name) const
{
    // Plain ASCII names compare by length and letters; anything else as the tag reader folds.
    bool ascii = true;
    for (qsizetype k = from; k < to && ascii; ++k)
        ascii = at(k).unicode() < 128;
    // The length test below cannot be used here, since lowering may change the length: U+0130
    // becomes two characters.
    if (!ascii)
        return text(from, to).toLower() == name;
    if (to - from != name.size())
        return false;
    for (qsizetype k = from; k < to; ++k)
        if (at(k).toLower() != name[k - from])
            return false;
    return true;
}

// Works on indexes into the unread characters and takes nothing until the match is certain. For
// the name x, "a<x>b</x>c</x>" goes to depth 1, back to 0 and matches the second closing tag,
// giving "a<x>b</x>c". Empty tags of the name leave the depth alone, and comments are passed over
// whole, so a closing tag inside one does not match.
bool MarkupInput::FindClosingTag(const QString &name, QString &innerText)
{
    const qsizetype pending = qsizetype(m_pendingReversed.size());
    const qsizetype total = Remaining();
    int depth = 0;
    qsizetype k = 0;
    while (k < total) {
        // In the plain input the next "<" is found by a search; only pending text is walked
        // character by character.
        if (k >= pending) {
            const qsizetype i = m_input.indexOf(u'<', m_position + k - pending);
            if (i < 0)
                break;
            k = i - m_position + pending;
        } else if (at(k) != u'<') {
            ++k;
            continue;
        }
        const qsizetype end = tagEnd(k);
        if (end < 0)
            break;
        // The tag's name as the tag reader takes it: after blanks, up to a blank, the end of
        // the tag or a "/" that is not its first character; a leading "/" makes it closing.
        qsizetype j = k + 1;
        while (j < end - 1 && IsMarkupWhitespace(at(j)))
            ++j;
        qsizetype nameStart = j;
        for (; j < end - 1; ++j) {
            const QChar c = at(j);
            if (c == u'>' || IsMarkupWhitespace(c) || (c == u'/' && j > nameStart))
                break;
        }
        if (nameStart < j && at(nameStart) == u'/')
            ++nameStart;
        // The name is compared first so that a tag object, needed for the kind, is built just for
        // tags of this name.
        if (nameIs(nameStart, j, name)) {
            const TzpMarkupTag tag(text(k, end), false, true, true);
            if (tag.GetTagKind() == zpTagOpening) {
                ++depth;
            } else if (tag.GetTagKind() == zpTagClosing) {
                if (depth == 0) {
                    innerText = text(0, k);
                    consume(end);
                    return true;
                }
                --depth;
            }
        }
        k = end;
    }
    markInputRead();
    return false;
}

// An expansion is over once no more characters remain than when it was inserted. If 100 remained
// then, a token starting at 120 lies inside it and one starting at 100 behind it. The ends still
// kept are therefore the expansions around this token, and their number is its nesting depth.
bool MarkupInput::MayExpand(qsizetype tokenStart)
{
    std::erase_if(m_expansionEnds, [&](qsizetype end) { return end >= tokenStart; });
    return int(m_expansionEnds.size()) < MaxExpansionDepth && m_expansionBudget > 0;
}

void MarkupInput::InsertExpansion(const QString &text)
{
    // Measured after the token was consumed and before the text goes in, so it marks where the
    // expansion will end. Ends at or above it belong to expansions the token has read past, for
    // instance a custom tag whose closing tag lay behind them.
    const qsizetype here = Remaining();
    std::erase_if(m_expansionEnds, [&](qsizetype end) { return end >= here; });
    m_expansionEnds.push_back(here);
    // The depth limit alone would still let each level hold several expansions and multiply; the
    // budget bounds their total.
    --m_expansionBudget;
    Insert(text);
}

bool MarkupInput::ReadRuntimeVariable(QString &name, QString &rawText)
{
    QChar c;
    Read(c); // the "%"
    rawText = QStringLiteral("%");
    name.clear();
    while (Read(c)) {
        rawText += c;
        // The "<" is already in rawText, so a caller that puts rawText back restores the tag start
        // too. "%%" succeeds with an empty name.
        if (c == u'<')
            return false;
        if (c == u'%')
            return true;
        name += c;
    }
    return false;
}

} // namespace plat

// ---- TzpHtmlParser ----

TzpHtmlParser::TzpHtmlParser(const QString &editingPositionComment)
    : EditingPositionComment(editingPositionComment)
{
}

std::unique_ptr<TzpDataChunk> TzpHtmlParser::Parse(QIODevice &stream, bool checkSyntax)
{
    // Before reading: the text read and its decoded copy come from the heap too.
    reserveHeapFor(stream);
    return Parse(readWholeStream(stream), checkSyntax);
}

std::unique_ptr<TzpDataChunk> TzpHtmlParser::Parse(const QString &text, bool checkSyntax)
{
    // Also reached through the stream overload, which has reserved by byte count before; here the
    // count is of characters.
    zpSlots::ReserveHeap(size_t(text.size()) * zpSlots::HeapBytesPerCharacter);
    m_caretFound = false;
    m_states.Clear();
    m_in.SetInput(text);
    if (checkSyntax)
        m_checker = std::make_unique<TzpHtmlSyntaxChecker>();
    m_content = std::make_unique<TzpDataChunk>();
    // Runs on each way out, so the next Parse finds no old checker: without this a parse with
    // checkSyntax false would go on using it.
    const auto cleanUp = [this] {
        m_checker.reset();
        m_in.FreeInput();
    };
    try {
        // True after a "%" that led to no replacement. Its text was put back and begins with that
        // same "%", so the next round must take it as text or it would try the variable again
        // without end. "50% off" gives the text "50", a failed variable, then the text "% off".
        bool variableText = false;
        int tokens = 0;
        QChar c;
        while (m_in.Read(c)) {
            m_in.PushBack(); // each token starts by reading its first character again
            // Taken after the push-back so that the token's first character is counted; the
            // expansion tracking compares against this value.
            m_tokenStart = m_in.Remaining();
            if (c == u'%') {
                if (variableText) {
                    textToken();
                    variableText = false;
                } else {
                    variableText = !runtimeVariable();
                }
            } else if (c == u'<') {
                tagToken();
            } else {
                textToken();
            }
            if (tokens == 100) {
                bool abort = false;
                if (OnQueryAbort)
                    OnQueryAbort(this, abort);
                if (abort) {
                    m_content.reset();
                    cleanUp();
                    return nullptr;
                }
                tokens = 0;
            } else {
                ++tokens;
            }
        }
    } catch (...) {
        m_content.reset();
        cleanUp();
        throw;
    }
    cleanUp();
    return std::move(m_content);
}

void TzpHtmlParser::raiseIncompleteTag() const
{
    throw EzpHtmlEditParserError(parsingError(kIncompleteTag, m_in.RecentInput()));
}

void TzpHtmlParser::textToken()
{
    const TzpParsingState state = m_states.Top();
    // With no html, head or body tag open the text counts as body, so a bare fragment is decoded
    // like a full document.
    const bool body = state == zpNone || state == zpBody;
    // A tab stands for TabStops no-break spaces in the body; head text is taken as written
    // (it is never decoded, so entity text there would stay text).
    const QString tab(std::max(TabStops, int32_t(1)), HtmlCodeTable().GetNbspChar());
    QString run;
    QChar c;
    for (;;) {
        if (m_in.HasPending()) {
            if (!m_in.Read(c))
                break;
            // A "%" ends body text except as its first character: there it comes from a failed
            // variable and must be taken, or the token would be empty and the loop would not
            // advance.
            if (c == u'<' || (body && c == u'%' && !run.isEmpty())) {
                m_in.PushBack();
                break;
            }
            if (c == u'\t' && body)
                run += tab;
            else
                run += c;
            continue;
        }
        // The rest of the input, taken in one run up to the character that ends the text.
        const QStringView rest = m_in.PlainInput();
        // Nothing is pending at this point, so an empty rest means the input has ended.
        if (rest.isEmpty())
            break;
        qsizetype k = 0;
        bool stop = false;
        for (; k < rest.size(); ++k) {
            const QChar d = rest[k];
            if (d == u'<' || (body && d == u'%' && (k > 0 || !run.isEmpty()))) {
                stop = true;
                break;
            }
        }
        const QStringView taken = rest.left(k);
        if (body && taken.contains(u'\t')) {
            for (const QChar d : taken) {
                if (d == u'\t')
                    run += tab;
                else
                    run += d;
            }
        } else {
            run += taken;
        }
        m_in.Skip(k);
        if (stop)
            break;
    }
    // Decoding comes after the run has been cut, so a "<" or "%" written as a reference stays text
    // and cannot start a tag or a variable.
    m_content->AppendText(body ? decodeBodyText(run) : run);
}

bool TzpHtmlParser::runtimeVariable()
{
    const qsizetype start = m_tokenStart;
    QString name, raw;
    // Reading must come first, because raw is put back whenever there is no expansion, also when
    // the limits refuse one. A refused variable does not reach the handler.
    if (m_in.ReadRuntimeVariable(name, raw) && m_in.MayExpand(start)) {
        QString replacement;
        if (OnParseDocumentRuntimeVariable)
            OnParseDocumentRuntimeVariable(this, name, replacement);
        if (!replacement.isEmpty()) {
            // The value is parsed as markup, so it may contain tags and further variables. The
            // closing "@drv" behind it keeps a variable at the very end of the value inside this
            // expansion for the depth count.
            m_in.InsertExpansion(QStringLiteral("<@drv name=\"") + name + QStringLiteral("\">") +
                                 replacement + QStringLiteral("</@drv>"));
            return true;
        }
    }
    m_in.Insert(raw);
    return false;
}

std::unique_ptr<TzpHtmlTag> TzpHtmlParser::makeTag(const QString &tagText) const
{
    std::unique_ptr<TzpHtmlTag> tag = TzpHtmlTag::CreateFromText(TagCallbacks, tagText);
    // "<!--x-->" reads as a tag named "!--x--": a comment is recognised by its start.
    if (isComment(tagText) && tag->GetTagId() != zpTag::Comment)
        tag = TzpHtmlTag::CreateFromTagId(TagCallbacks, std::min<uint8_t>(tag->GetTagKind(), 2),
                                          zpTag::Comment);
    return tag;
}

void TzpHtmlParser::tagToken()
{
    QString tagText;
    if (!m_in.ReadTagText(tagText))
        raiseIncompleteTag();

    // The element's tag, made now for its name and kind; body handlers may ask for another.
    std::unique_ptr<TzpHtmlTag> tag = makeTag(tagText);
    const QString name = tag->GetTagName();
    const uint8_t kind = tag->GetTagKind();

    // An opening tag is handled in the state it starts and a closing tag in the state it ends,
    // which is why the pop waits until after the switch. Thus both "<head>" and "</head>" go to
    // headTag.
    TzpParsingState state = m_states.Top();
    bool pop = false;
    if (name == QLatin1String("html") || name == QLatin1String("head") ||
        name == QLatin1String("body")) {
        if (kind == zpTagOpening) {
            state = name == QLatin1String("html") ? zpHtml
                    : name == QLatin1String("head") ? zpHead
                                                      : zpBody;
            m_states.Push(state);
        } else if (kind == zpTagClosing) {
            pop = true;
        }
    }

    switch (state) {
    case zpHtml:
        m_content->AppendTag(std::move(tag));
        break;
    case zpHead:
        headTag(tagText, std::move(tag));
        break;
    default:
        bodyTag(tagText, std::move(tag));
        break;
    }
    if (pop)
        m_states.Pop();
}

void TzpHtmlParser::headTag(const QString &tagText, std::unique_ptr<TzpHtmlTag> tag)
{
    const uint8_t id = tag->GetTagId();
    if ((id == zpTag::Meta && OnParseMetaTag) || (id == zpTag::Link && OnParseLinkTag)) {
        // The handler gets a separate tag object. Whether it keeps, changes or drops that one, the
        // content still receives its own.
        auto markup = std::make_unique<TzpMarkupTag>(tagText);
        if (id == zpTag::Meta)
            OnParseMetaTag(this, markup);
        else
            OnParseLinkTag(this, markup);
    }
    m_content->AppendTag(std::move(tag));
}

void TzpHtmlParser::bodyTag(QString tagText, std::unique_ptr<TzpHtmlTag> tag)
{
    // Handlers work on the text, so it is compared at the end to see whether the tag made by
    // tagToken still fits or must be made again with a new name, kind or id.
    const QString original = tagText;
    if (OnParseTag) {
        TzpMarkupTag tag(tagText, false, true, false);
        const QString before = tag.GetTagText();
        OnParseTag(this, tag);
        const QString after = tag.GetTagText();
        // The tag reader keeps no text of comments and declarations: those keep their own text
        // unless the handler changed them.
        if (!tagText.startsWith(QLatin1String("<!")) || after != before)
            tagText = after;
    }
    // A cheap test that spares most tags a second tag object; the name decides afterwards. It sees
    // the result of OnParseTag, so a tag renamed to img there is handled as an image.
    if (OnParseImageTag && tagText.toLower().contains(QLatin1String("img"))) {
        TzpMarkupTag tag(tagText, false, true, false);
        if (tag.GetTagName() == QLatin1String("img")) {
            OnParseImageTag(this, tag);
            tagText = tag.GetTagText();
        }
    }

    if (tagText != original)
        tag = makeTag(tagText);
    const uint8_t id = tag->GetTagId();
    switch (id) {
    case zpTag::Unknown:
        // Nothing is appended here: customTag puts a "@cust" pair in front of the input, and its
        // opening tag is the next token to arrive.
        customTag(tagText);
        return;
    case zpTag::Img:
        if (tag->GetTagKind() != zpTagEmpty)
            tag->SetTagKind(zpTagEmpty);
        break;
    case zpTag::Cust:
    case zpTag::Drv:
        // These members were filled by customTag just before its opening "@cust" tag came back.
        tag->CustomTagText = m_customTagText;
        tag->CustomInnerText = m_customInnerText;
        tag->CustomHasEndTag = m_customHasEndTag ? 1 : 0;
        break;
    case zpTag::Comment:
        // The first match alone sets the caret; a later copy of the comment is kept as an ordinary
        // comment with its text.
        if (!m_caretFound &&
            QString::compare(tagText, EditingPositionComment, Qt::CaseInsensitive) == 0) {
            m_content->AppendCaret();
            m_caretFound = true;
        } else {
            tag->SetTagKind(zpTagEmpty);
            tag->CommentText = tagText;
        }
        break;
    default:
        break;
    }
    // Checks the tag as the handlers left it, with img already made empty, and before it enters
    // the content.
    if (m_checker && !m_checker->CheckTag(tag->GetTagKind(), id))
        throw EzpHtmlEditParserSyntaxError(parsingError(kInvalidTag, m_in.RecentInput()));
    TzpChunkElement *element = m_content->AppendTag(std::move(tag));
    // The local tag has been moved from, so the handler is given the one now owned by the element.
    if (id == zpTag::Img && OnImageTagAdded)
        OnImageTagAdded(this, *element->Tag);
}

void TzpHtmlParser::customTag(const QString &tagText)
{
    const qsizetype start = m_tokenStart;
    m_customTagText = tagText;
    // Becomes false only when a closing tag was looked for and not found; a tag written as empty
    // leaves it true.
    m_customHasEndTag = true;
    m_customInnerText.clear();
    TzpMarkupTag tag(tagText, false, true, true);
    if (tag.GetTagKind() != zpTagEmpty &&
        !m_in.FindClosingTag(tag.GetTagName(), m_customInnerText)) {
        m_customInnerText.clear();
        // Without a closing tag the tag is treated as empty, so the text behind it stays in the
        // document instead of being swallowed. The stored source text is rewritten to match.
        tag.SetTagKind(zpTagEmpty);
        m_customTagText = tag.GetTagText();
        m_customHasEndTag = false;
    }

    const bool expand = m_in.MayExpand(start);
    QString replacement;
    if (tag.GetTagKind() == zpTagEmpty) {
        if (expand && OnParseCustomTag)
            OnParseCustomTag(this, tag, replacement);
    } else if (expand) {
        try {
            tag.SetInnerText(m_customInnerText);
            // The enclosed text is the starting answer: with no handler, or one that leaves it
            // alone, the markup inside stays and is parsed. An empty tag starts with an empty
            // answer.
            replacement = m_customInnerText;
            if (OnParseCustomTag)
                OnParseCustomTag(this, tag, replacement);
        } catch (...) {
            // Any exception here, the handler's included, leaves as the incomplete-tag error; one
            // raised for an empty tag passes on as it is.
            raiseIncompleteTag();
        }
    }
    const QString pair = QStringLiteral("<@cust>") + replacement + QStringLiteral("</@cust>");
    // A refused expansion still yields a "@cust" pair, but an empty one, so there is nothing in it
    // to expand further and it needs no tracking.
    if (expand)
        m_in.InsertExpansion(pair);
    else
        m_in.Insert(pair);
}

// ---- TzpMarkupParser ----

void TzpMarkupParser::Parse(QIODevice &stream)
{
    ParseText(readWholeStream(stream));
}

void TzpMarkupParser::ParseText(const QString &text)
{
    m_in.SetInput(text);
    bool variableText = false;
    int tokens = 0;
    QChar c;
    try {
        while (m_in.Read(c)) {
            m_in.PushBack();
            m_tokenStart = m_in.Remaining();
            // The same rule as in TzpHtmlParser: after a failed variable the "%" put back opens a
            // text run. There are no document states here, so head and body text are cut alike,
            // and references and tabs reach TextStep unchanged.
            if ((c == u'%' && variableText) || (c != u'<' && c != u'%')) {
                if (c == u'%')
                    variableText = false;
                QString run;
                while (m_in.Read(c)) {
                    if (c == u'<' || (c == u'%' && !run.isEmpty())) {
                        m_in.PushBack();
                        break;
                    }
                    run += c;
                }
                TextStep(run);
            } else if (c == u'%') {
                variableText = !runtimeVariable();
            } else {
                QString tagText;
                if (!m_in.ReadTagText(tagText))
                    throw EzpHtmlEditParserError(parsingError(kIncompleteTag, m_in.RecentInput()));
                TagStep(tagText);
            }
            if (tokens == 100) {
                bool abort = false;
                if (OnQueryAbort)
                    OnQueryAbort(this, abort);
                if (abort) {
                    AbortStep();
                    // Leaves by the normal end, so the input is freed and the caller sees no
                    // exception; only AbortStep tells a subclass that the parse was cut short.
                    break;
                }
                tokens = 0;
            } else {
                ++tokens;
            }
        }
    } catch (...) {
        m_in.FreeInput();
        throw;
    }
    m_in.FreeInput();
}

bool TzpMarkupParser::runtimeVariable()
{
    const qsizetype start = m_tokenStart;
    QString name, raw;
    if (m_in.ReadRuntimeVariable(name, raw) && m_in.MayExpand(start)) {
        QString replacement;
        if (OnParseDocumentRuntimeVariable)
            OnParseDocumentRuntimeVariable(this, name, replacement);
        if (!replacement.isEmpty()) {
            // The pair arrives through TagStep and the value between them through the steps its
            // tokens call for, so a subclass that copies its input also copies the "@drv" tags.
            m_in.InsertExpansion(QStringLiteral("<@drv name=\"") + name + QStringLiteral("\">") +
                                 replacement + QStringLiteral("</@drv>"));
            return true;
        }
    }
    m_in.Insert(raw);
    return false;
}

// ---- TzpDocumentImageTagProcessor ----

QString TzpDocumentImageTagProcessor::Process(const QString &html)
{
    // Needed on each call: a parse that raised leaves partial output behind, and a returned string
    // was moved out.
    m_output.clear();
    ParseText(html);
    return std::move(m_output);
}

void TzpDocumentImageTagProcessor::TextStep(const QString &text)
{
    m_output += text;
}

void TzpDocumentImageTagProcessor::TagStep(const QString &tagText)
{
    if (tagText.toLower().contains(QLatin1String("img"))) {
        TzpMarkupTag tag(tagText, false, false, false);
        if (tag.GetTagName() == QLatin1String("img")) {
            // Compared with the tag object's own text, not with tagText, since the two may differ
            // in form. An img is thus written as the tag object renders it even when no handler is
            // set.
            const QString original = tag.GetTagText();
            QString replacement = original;
            if (OnImageTag)
                OnImageTag(this, tag, replacement);
            m_output += replacement != original ? replacement : tag.GetTagText();
            return;
        }
    }
    m_output += tagText;
}
