#pragma once
// Skins of the main window, without widgets. A skin is a folder below the data folder's "skins/";
// its "main.skn" (the main window) and "dialogs.skn" (every other window) are small INI files of
// our own with the skin's colour set:
//   [colours]
//   colour1=#rrggbb   ... colour10=#rrggbb   face, 2..3, selection (4), 5..7, title (8),
//   captiontext=#rrggbb                       title text (9), window (10), caption text
// The window applies them as palettes (mainwindow/ui/Form1Skins.cpp).
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace plat {

// The data folder's "skins/<name>/".
QString SkinFolder(const QString &dataFolder, const QString &skinName);

// Every "main.skn" in the folder or below it (sorted), and the last "dialogs.skn" found.
struct SkinFiles {
    QStringList mainSkins;
    QString dialogSkin;
};
SkinFiles ReadSkins(const QString &skinFolder);

struct SkinColours {
    bool loaded = false;
    std::array<uint32_t, 10> colour{}; // 0xRRGGBB, colour1 at [0]
    uint32_t captionText = 0;
    uint32_t Colour(int number) const { return colour.at(number - 1); }
};
// The colour set of a skin file; loaded false when the file cannot be read or lacks a colour.
SkinColours LoadSkinColours(const QString &skinFile);

// Row and header height of a list: |h| plus |h * factor| truncated, h the font's height in pixels.
int RowHeight(int fontHeightPixels, double factor);

// The tree buttons' glyph files: "<base>_normal.bmp", "_down.bmp", "_hot.bmp" in "leds/" where
// base is the button's name without its first "tb" (letter case ignored).
QString ButtonGlyphBase(const QString &buttonName);

} // namespace plat
