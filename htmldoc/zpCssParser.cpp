/*
 * Scans style-sheet text one character at a time with a three-state machine and reports each
 * finished declaration through a callback. ParseCss keeps the selector, the property name and the
 * start of the current piece, and ApplyCssDeclaration splits the selector at commas and calls back
 * once per part. The context travels along, so that an exception from the callback can be weighed
 * against the tolerance level and given the position reached.
 */
#include "htmldoc/zpCssParser.h"

#include "htmldoc/zpStrings.h"

namespace {

QString messageOf(const std::exception &e)
{
    // Exception keeps its text in Message, so that is read directly; other exceptions offer just
    // what().
    if (auto *own = dynamic_cast<const Exception *>(&e))
        return own->Message;
    return QString::fromUtf8(e.what());
}

} // namespace

EzpHtmlEditCssParserException::EzpHtmlEditCssParserException(const std::exception &cause,
                                                             int32_t line, int32_t column)
    : Exception(QStringLiteral("Error parsing CSS file:\r%1\rin Line %2 Column %3")
                    .arg(messageOf(cause))
                    .arg(line)
                    .arg(column)),
      Line(line), Column(column)
{
}

void ApplyCssDeclaration(const QString &selectorText, const QString &propertyName,
                         const QString &value, TzpCssParserCallback callback,
                         TzpCssParserContext &context)
{
    // "h1, h2" leads to two calls with the same name and value; an error in the first skips the
    // second.
    for (const QString &selector : SplitAndTrim(selectorText, u',')) {
        try {
            callback(selector, propertyName, value, context);
        } catch (const EzpHtmlEditCssParserUnknownAttributeException &e) {
            if (context.ToleranceLevel < 1)
                throw EzpHtmlEditCssParserException(e, context.Line, context.Column);
        } catch (const EzpHtmlEditCssParserInvalidAttributeValueException &e) {
            if (context.ToleranceLevel < 2)
                throw EzpHtmlEditCssParserException(e, context.Line, context.Column);
        } catch (const EzpHtmlEditCssParserException &) {
            // Already carries a position, so it passes through unwrapped; the general handler
            // below would otherwise wrap it a second time.
            throw;
        } catch (const std::exception &e) {
            throw EzpHtmlEditCssParserException(e, context.Line, context.Column);
        }
    }
}

void ParseCss(const QString &text, TzpCssParserCallback callback, QObject *owner,
              uint8_t toleranceLevel)
{
    TzpCssParserContext context;
    context.Owner = owner;
    context.ToleranceLevel = toleranceLevel;
    // 0 reads a selector, 1 a property name, 2 a value.
    int state = 0;
    int start = 0;
    QString selector;
    QString propertyName;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        // A rule whose selector is STOP ends the scan right after its opening brace.
        if (selector == QLatin1String("STOP"))
            break;
        const QChar c = text[i];
        if (c == u'\r') {
            ++context.Line;
            context.Column = 0;
        } else if (c != u'\n') {
            ++context.Column;
        }
        const auto piece = [&] { return NormalizeWhitespace(text.mid(start, i - start)); };
        bool acted = true;
        if (state == 0 && c == u'{') {
            selector = piece();
            state = 1;
        } else if (state == 1 && c == u':') {
            propertyName = piece();
            state = 2;
        } else if (state == 1 && c == u'}') {
            state = 0;
        } else if (state == 2 && (c == u';' || c == u'}')) {
            const QString value = piece();
            state = c == u';' ? 1 : 0;
            // A closing brace also ends the last value, so the final semicolon of a rule may be
            // missing.
            start = i + 1;
            ApplyCssDeclaration(selector, propertyName, value, callback, context);
            continue;
        } else {
            acted = false;
        }
        if (acted)
            start = i + 1;
    }
}
