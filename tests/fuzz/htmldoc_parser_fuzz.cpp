// Feeds arbitrary text to the HTML parser, with and without the syntax check, with handlers
// that answer variables (one of them with its own name) and custom tags (some with their own
// tag), writes the content back and parses that again; and runs the image tag processor over
// the same text. Only the parser's own two errors may leave a parse.
#include "htmldoc/zpHtmlParser.h"

#include <cstddef>
#include <cstdint>

namespace {

// The first byte chooses: bits 0-1 TabStops; bit 2 an OnParseTag handler; bit 3 the syntax
// check; bit 4 images replaced by text; bits 5-7 the custom-tag and abort answers (0-3 leave the
// replacement, 4 clear it, 5 and 7 put markup around it, 6 abort). A custom tag named "self" is
// always answered with itself, and the variable "self" with itself: those expand to the depth
// bound (kept to one name, as every such tag multiplies the work of an input).
struct Owner {
    uint8_t mode = 0;
    bool answersSelf = true;
    int choice() const { return mode >> 5; }
    void variable(void *, const QString &name, QString &value)
    {
        if (name == QLatin1String("self") && answersSelf)
            value = QStringLiteral("%self%");
        else if (name.size() == 1)
            value = name + name;
    }
    void custom(void *, TzpMarkupTag &tag, QString &replacement)
    {
        if (tag.GetTagName() == QLatin1String("self") && answersSelf)
            replacement = tag.GetTagText() + replacement;
        else if (choice() == 7)
            replacement = QStringLiteral("<i>") + replacement + QStringLiteral("</i>");
        else if (choice() == 5)
            replacement = QStringLiteral("<b>%x%</b>") + replacement;
        else if (choice() == 4)
            replacement.clear();
    }
    void parseTag(void *, TzpMarkupTag &tag)
    {
        if (tag.GetTagName() == QLatin1String("b"))
            tag.SetTagName(QStringLiteral("strong"));
    }
    void image(void *, TzpMarkupTag &tag, QString &replacement)
    {
        if (mode & 16)
            replacement = QStringLiteral("<img src=\"x\" />");
        else
            tag.SetAttribute(QStringLiteral("src"), tag.GetAttribute(QStringLiteral("src")) + u'x');
    }
    void abort(void *, bool &answer) { answer = choice() == 6; }
};

std::unique_ptr<TzpDataChunk> parse(const QString &text, Owner &owner, bool check)
{
    TzpHtmlParser parser(QStringLiteral("<!-- EDITING POSITION -->"));
    parser.TabStops = owner.mode & 3;
    parser.OnParseDocumentRuntimeVariable =
        TParseDocumentRuntimeVariableEvent::Of<&Owner::variable>(&owner);
    parser.OnParseCustomTag = TParseCustomTagEvent::Of<&Owner::custom>(&owner);
    parser.OnQueryAbort = TzpQueryAbortEvent::Of<&Owner::abort>(&owner);
    if (owner.mode & 4)
        parser.OnParseTag = TzpParseTagEvent::Of<&Owner::parseTag>(&owner);
    try {
        return parser.Parse(text, check);
    } catch (const EzpHtmlEditParserError &) {
    } catch (const EzpHtmlEditParserSyntaxError &) {
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    Owner owner;
    owner.mode = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));

    if (auto chunk = parse(text, owner, (owner.mode & 8) != 0)) {
        const QString written =
            chunk->GetHtml(nullptr, nullptr, nullptr, QStringLiteral("<!-- EDITING POSITION -->"), false);
        (void)chunk->GetFormattedText();
        // The written text repeats each custom tag's source at both of its tags: read it back
        // without the answers that expand themselves, which would only multiply the work.
        owner.answersSelf = false;
        parse(written, owner, false);
        owner.answersSelf = true;
    }

    TzpDocumentImageTagProcessor processor;
    processor.OnImageTag = TParseCustomTagEvent::Of<&Owner::image>(&owner);
    try {
        (void)processor.Process(text);
    } catch (const EzpHtmlEditParserError &) {
    }
    return 0;
}
