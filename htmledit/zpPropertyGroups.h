/*
 * Holds plain values that callers read and write directly, with setters beside the fields that
 * have a range. A value outside the range falls back to a fixed default and is not moved to the
 * nearest limit. Assigning the field itself skips that correction. Groups that contain another
 * group create it in their constructor and own it, which also makes them impossible to copy.
 */
#pragma once
// The control's settings, in groups. Each group holds values only; a setter corrects a value
// where a range applies. StoredProperties names the properties a form would write: those that
// differ from their default, and those that have no stored default and are always written.
#include "htmldoc/zpGlobals.h"

#include <QString>
#include <QStringList>
#include <memory>

class TzpCodeGenerator {
public:
    // Zero is kept as a valid indentation; only negative values become 2.
    void SetIndentationSize(int value) { IndentationSize = value < 0 ? 2 : value; }
    // 10 is the smallest length kept, so 9 becomes 80, not 10.
    void SetLineLength(int value) { LineLength = value < 10 ? 80 : value; }
    QStringList StoredProperties() const;

    bool BeautifyCode = true;
    int IndentationSize = 2;
    int LineLength = 80;
    bool GenerateStylesheet = true;
    bool PutNBSPIntoEmptyBlocks = true;
    QString DocType;
    bool EmptyTitles = false;
    bool SaveLastEditingPosition = false;
    QString EditingPositionComment = QStringLiteral("<!-- EDITING POSITION -->");
    bool NumericCharRefs = false;
};

class TShortcuts {
public:
    QStringList StoredProperties() const;
    bool Bold = true;
    bool Italic = true;
    bool Underline = true;
};

class TzpEditingOptions {
public:
    // The inner object exists from the start, so Shortcuts can be used without a null test unless
    // it is moved away or reset.
    TzpEditingOptions() : Shortcuts(std::make_unique<TShortcuts>()) {}
    QStringList StoredProperties() const;

    bool AllowMultipleLineBreaks = true;
    bool AllowMultipleEmptyBlocks = true;
    bool AllowMultipleSpaces = false;
    int TabStops = 0;
    std::unique_ptr<TShortcuts> Shortcuts;
};

class TzpScrollBars {
public:
    QStringList StoredProperties() const;
    bool VertVisible = true;
};

class TImageDragging {
public:
    // Zero is refused as well, so the distance stays at least 1 when set here.
    void SetImageDragTreshold(int value) { ImageDragTreshold = value <= 0 ? 8 : value; }
    void SetImageDragGrayoutAlpha(int value)
    {
        // 0 and 100 are kept, while 101 gives 25.
        ImageDragGrayoutAlpha = value < 0 || value > 100 ? 25 : value;
    }
    void SetImageDragTargetBarWidth(int value)
    {
        // Here the fallback equals the upper limit, so even -1 gives 100.
        ImageDragTargetBarWidth = value < 0 || value > 100 ? 100 : value;
    }
    QStringList StoredProperties() const;

    int ImageDragTreshold = 8;
    TColor ImageDragGrayoutColor = 0;
    int ImageDragGrayoutAlpha = 25;
    TColor ImageDragTargetBarColor = 255;
    int ImageDragTargetBarWidth = 100;
};

// Nothing here keeps a minimum below its maximum; whoever sets them has to.
struct TSizeConstraints {
    int MinWidth = 30;
    int MinHeight = 30;
    int MaxWidth = 1000;
    int MaxHeight = 1000;
};

class TImageResizing {
public:
    TImageResizing() : ImageResizeConstraints(std::make_unique<TSizeConstraints>()) {}
    // Accepts 0 to 100; 120 gives 50.
    void SetImageResizeAlpha(int value) { ImageResizeAlpha = value < 0 || value > 100 ? 50 : value; }
    QStringList StoredProperties() const;

    std::unique_ptr<TSizeConstraints> ImageResizeConstraints;
    bool ImageResizeAlphaBlended = true;
    int ImageResizeAlpha = 50;
    bool ImageResizeKeepProportion = true;
};

class TzpVirtualBorders {
public:
    QStringList StoredProperties() const;
    bool Enabled = true;
    TColor Color = TColor(0x808080);
    TzpBorderStyle Style = bstDashed;
};

class TzpTables {
public:
    TzpTables() : VirtualBorders(std::make_unique<TzpVirtualBorders>()) {}
    QStringList StoredProperties() const;
    std::unique_ptr<TzpVirtualBorders> VirtualBorders;
};
