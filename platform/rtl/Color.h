#pragma once
// TColor: the colour integer of the form files and settings. 0x00BBGGRR for an RGB colour; a system
// colour is 0xFF0000nn with nn the index of the system colour; clNone and clDefault are markers.
// The conversion to QColor lives on the GUI side.
#include "platform/rtl/Exception.h"

#include <QString>
#include <cstdint>

using TColor = int32_t;

namespace plat {
constexpr TColor ColorConst(uint32_t value) { return static_cast<TColor>(value); }
} // namespace plat

constexpr TColor clSystemColor = plat::ColorConst(0xFF000000u);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;

// System colours (index in the low byte).
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clHotLight = clSystemColor | 26;
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// A system colour becomes the RGB value it has in a standard light theme; anything else is returned
// unchanged (clNone and clDefault included).
TColor ColorToRGB(TColor color);

// "clRed" for a colour of the name table, otherwise "$" and eight upper-case hex digits ("$00C08040").
QString ColorToString(TColor color);
// A name of the table (letter case ignored), or a number: decimal, "$hex" or "0xhex" (eight hex
// digits may set the top bit, so "$FF00000F" is clBtnFace). Anything else raises EConvertError.
TColor StringToColor(const QString &text);
bool IdentToColor(const QString &ident, TColor &color);
bool ColorToIdent(TColor color, QString &ident);

constexpr uint8_t GetRValue(TColor rgb) { return static_cast<uint8_t>(rgb & 0xFF); }
constexpr uint8_t GetGValue(TColor rgb) { return static_cast<uint8_t>((rgb >> 8) & 0xFF); }
constexpr uint8_t GetBValue(TColor rgb) { return static_cast<uint8_t>((rgb >> 16) & 0xFF); }
constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<TColor>(r | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16));
}
