#pragma once
// The reader of style-sheet text: cuts rules into single declarations and hands each one, with
// its selector, to a callback. Whether a name or a value is acceptable is the callback's verdict,
// signalled by the two exceptions below; the tolerance level turns verdicts into errors or
// silence. No comments, no at-rules, no nesting.
#include "platform/rtl/Exception.h"

#include <QObject>
#include <QString>
#include <exception>

// One scan: the caller's owner object, the position reached and the tolerance level
// (0: every failure is an error; 1: unknown property names are skipped; 2: invalid values too).
struct TzpCssParserContext {
    QObject *Owner = nullptr;
    int32_t Line = 0;
    int32_t Column = 0;
    uint8_t ToleranceLevel = 0;
};

using TzpCssParserCallback = void (*)(const QString &selector, const QString &propertyName,
                                      const QString &value, TzpCssParserContext &context);

// The only error that leaves the scanner.
class EzpHtmlEditCssParserException : public Exception {
public:
    // "Error parsing CSS file:\r<message of the callback's exception>\rin Line <l> Column <c>"
    EzpHtmlEditCssParserException(const std::exception &cause, int32_t line, int32_t column);
    int32_t Line;
    int32_t Column;
};

// Raised by a callback for a property name it does not know.
class EzpHtmlEditCssParserUnknownAttributeException : public Exception {
public:
    using Exception::Exception;
};

// Raised by a callback for a value it cannot read.
class EzpHtmlEditCssParserInvalidAttributeValueException : public Exception {
public:
    using Exception::Exception;
};

void ParseCss(const QString &text, TzpCssParserCallback callback, QObject *owner,
              uint8_t toleranceLevel);
void ApplyCssDeclaration(const QString &selectorText, const QString &propertyName,
                         const QString &value, TzpCssParserCallback callback,
                         TzpCssParserContext &context);
