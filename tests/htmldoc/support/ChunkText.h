#pragma once
// A compact text notation for document content, for tests: one line builds a chunk, and a chunk
// dumps back to the same line, so that a test reads as input, operation, expected output.
//
//   <...>         a tag element, read with TzpHtmlTag::CreateFromText ("<p>", "</b>", "<br />",
//                 "<a href=\"x\">", "<@cust>"); "<!-- ... -->" is a comment whose CommentText is
//                 the whole text
//   |             the caret
//   [n]           a marker with id n
//   {name}        an object element; its payload is the address ObjectNamed(name) gives
//   « »           the elements between are selected (a caret never is)
//   &nbsp; &amp; &lt; &gt; &#N;
//                 a character: no-break space, "&", "<", ">", any code
//   anything else one character element
//
// Dump writes tags as their rendered text (comments as their CommentText), escapes the
// characters that would read as notation (& < | [ { « » and control characters, as &#N;),
// writes a no-break space as &nbsp;, and checks the list's links on the way.
#include "htmldoc/zpDataChunk.h"

#include <QString>
#include <memory>

namespace chunktext {

std::unique_ptr<TzpDataChunk> Parse(const QString &text,
                                    const TzpHtmlTagCallbacks &callbacks = {});
inline std::unique_ptr<TzpDataChunk> Parse(const char *text,
                                           const TzpHtmlTagCallbacks &callbacks = {})
{
    return Parse(QString::fromUtf8(text), callbacks);
}

// Raises std::logic_error when the links are broken (a Prev that does not point back, a Last
// that is not the end of the walk).
QString Dump(const TzpDataChunk &chunk);
// A detached range or any list, from the element along Next.
QString DumpList(const TzpChunkElement *first);
// One element in the notation, without selection marks.
QString DumpElement(const TzpChunkElement *element);

// The occurrence-th (from 1) element whose notation is the text; raises std::out_of_range
// when there is none.
TzpChunkElement *Find(const TzpDataChunk &chunk, const QString &notation, int occurrence = 1);
inline TzpChunkElement *Find(const TzpDataChunk &chunk, const char *notation, int occurrence = 1)
{
    return Find(chunk, QString::fromUtf8(notation), occurrence);
}
// "nil", or the element's notation, "@" and its position from 0 ("@?" outside the chunk).
QString Describe(const TzpDataChunk &chunk, const TzpChunkElement *element);

// A stable address per name, for object payloads.
void *ObjectNamed(const QString &name);
QString ObjectName(const void *object); // "?" for an address no name gave

// An owner for tags: a real style sheet, resolving selectors, class names and inline styles;
// one inline style per distinct declarations text.
class StyleOwner {
public:
    StyleOwner();
    TzpHtmlTagCallbacks Callbacks();
    TzpResolveInlineStyleEvent Resolver();
    std::unique_ptr<TzpDataChunk> Parse(const char *text) { return chunktext::Parse(text, Callbacks()); }

    TzpStyleSheet sheet;

private:
    void resolveInline(TzpHtmlTag *, const QString &declarations, int32_t &id);
    void resolveSelector(TzpHtmlTag *, const QString &selector, int32_t &id);
    void inlineText(TzpHtmlTag *, int32_t id, QString &text);
    void className(TzpHtmlTag *, int32_t id, QString &name);
};

} // namespace chunktext
