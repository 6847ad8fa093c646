#pragma once
// The font of a drawing surface as the CSS values change it. The engine draws nothing itself:
// the editor's canvas implements this, and the font properties of a style are applied to it.
#include "htmldoc/zpGlobals.h"

class IzpFontTarget {
public:
    virtual ~IzpFontTarget() = default;

    virtual void SetFontName(const QString &name) = 0;
    // Height in pixels: negative for the character height without internal leading.
    virtual void SetFontHeight(int height) = 0;
    virtual int GetFontSize() const = 0; // points
    virtual void SetFontSize(int points) = 0;
    virtual void SetFontBold(bool bold) = 0;
    virtual void SetFontItalic(bool italic) = 0;
    virtual void SetFontColor(TColor color) = 0;
};
