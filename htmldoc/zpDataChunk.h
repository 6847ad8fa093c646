#pragma once
// The editable document content. So far: the alignment of an image tag through its float
// styles (0 left, 1 right, 2 middle or none, 3 top, 4 bottom, 5 no alignment).
#include "htmldoc/zpHtmlTag.h"
#include "htmldoc/zpStyleSheets.h"

bool IsFloatSide(int alignment);
bool SameFloatSide(int a, int b);
// The inline style's float, else the class style's, else the align attribute.
int GetTagFloat(TzpHtmlTag &tag, const TzpStyleSheet &sheet);
// Makes the tag show the alignment; the resolver finds or adds the style of a declarations
// text and is called with no sender.
void ApplyTagFloat(TzpHtmlTag &tag, int alignment, const TzpStyleSheet &sheet,
                   const TzpResolveInlineStyleEvent &resolver);
// Writes float 0 left, 1 right, 2 none into the inline style, or 3 removes it.
void SetTagStyleFloat(TzpHtmlTag &tag, int floatValue, const TzpStyleSheet &sheet,
                      const TzpResolveInlineStyleEvent &resolver);
