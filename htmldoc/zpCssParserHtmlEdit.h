#pragma once
// Feeds a style-sheet text into the editor: every declaration the CSS scanner finds is set on
// the editor's style sheet through the interface below, which the editor control implements.
#include "htmldoc/zpCssParser.h"

#include <QObject>
#include <QString>

// What the CSS text needs of the editor: one declaration at a time. A style name beginning
// with "." names a class. A property the editor's CSS model does not know raises
// EzpHtmlEditCssParserUnknownAttributeException, a value it cannot read
// EzpHtmlEditCssParserInvalidAttributeValueException, as the scanner's tolerance expects.
class IzpStyleAttributeTarget
{
public:
    virtual ~IzpStyleAttributeTarget() = default;
    virtual void SetStyleAttribute(const QString &styleName, const QString &attributeName,
                                   const QString &value) = 0;
};

// Scans the text with the given tolerance (see ParseCss) and hands each declaration to the
// editor. An editor that does not implement IzpStyleAttributeTarget fails the first
// declaration with std::bad_cast, which the scanner reports as EzpHtmlEditCssParserException.
void ApplyCssTextToEditor(const QString &cssText, QObject *editor, uint8_t toleranceLevel);
