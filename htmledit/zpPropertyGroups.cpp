/*
 * Works out which settings differ from their defaults, as lists of property names. Most groups
 * build a default object of their own class and compare field by field, so the initializers in the
 * header decide what counts as changed. Names are added in the order of the code, and some are
 * added without a comparison. A group that holds another group names it but does not look inside;
 * the inner group answers for its own fields.
 */
#include "htmledit/zpPropertyGroups.h"

namespace {
// Needs only operator== of T, which is why the test is a negated equality. The name has to be
// Latin-1 text.
template <class T>
void storeIfChanged(QStringList &names, const char *name, const T &value, const T &defaultValue)
{
    if (!(value == defaultValue))
        names << QString::fromLatin1(name);
}
} // namespace

QStringList TzpCodeGenerator::StoredProperties() const
{
    // A fresh object supplies the defaults, so changing an initializer also changes which values
    // are reported.
    const TzpCodeGenerator d;
    QStringList names;
    storeIfChanged(names, "BeautifyCode", BeautifyCode, d.BeautifyCode);
    storeIfChanged(names, "IndentationSize", IndentationSize, d.IndentationSize);
    storeIfChanged(names, "LineLength", LineLength, d.LineLength);
    storeIfChanged(names, "GenerateStylesheet", GenerateStylesheet, d.GenerateStylesheet);
    storeIfChanged(names, "PutNBSPIntoEmptyBlocks", PutNBSPIntoEmptyBlocks, d.PutNBSPIntoEmptyBlocks);
    names << QStringLiteral("DocType");
    storeIfChanged(names, "EmptyTitles", EmptyTitles, d.EmptyTitles);
    storeIfChanged(names, "SaveLastEditingPosition", SaveLastEditingPosition,
                   d.SaveLastEditingPosition);
    // Added even while the text still equals its initializer. With only LineLength changed to 100,
    // the result is LineLength, DocType, EditingPositionComment.
    names << QStringLiteral("EditingPositionComment");
    storeIfChanged(names, "NumericCharRefs", NumericCharRefs, d.NumericCharRefs);
    return names;
}

QStringList TShortcuts::StoredProperties() const
{
    const TShortcuts d;
    QStringList names;
    storeIfChanged(names, "Bold", Bold, d.Bold);
    storeIfChanged(names, "Italic", Italic, d.Italic);
    storeIfChanged(names, "Underline", Underline, d.Underline);
    return names;
}

QStringList TzpEditingOptions::StoredProperties() const
{
    const TzpEditingOptions d;
    QStringList names;
    storeIfChanged(names, "AllowMultipleLineBreaks", AllowMultipleLineBreaks,
                   d.AllowMultipleLineBreaks);
    storeIfChanged(names, "AllowMultipleEmptyBlocks", AllowMultipleEmptyBlocks,
                   d.AllowMultipleEmptyBlocks);
    storeIfChanged(names, "AllowMultipleSpaces", AllowMultipleSpaces, d.AllowMultipleSpaces);
    storeIfChanged(names, "TabStops", TabStops, d.TabStops);
    // Named even when no shortcut has changed; TShortcuts::StoredProperties tells which ones have.
    names << QStringLiteral("Shortcuts");
    return names;
}

QStringList TzpScrollBars::StoredProperties() const
{
    QStringList names;
    // Compared with a literal instead of a default object, so this has to be kept equal to the
    // initializer of VertVisible.
    storeIfChanged(names, "VertVisible", VertVisible, true);
    return names;
}

// Has no unconditional names, so an untouched group gives an empty list.
QStringList TImageDragging::StoredProperties() const
{
    const TImageDragging d;
    QStringList names;
    storeIfChanged(names, "ImageDragTreshold", ImageDragTreshold, d.ImageDragTreshold);
    storeIfChanged(names, "ImageDragGrayoutColor", ImageDragGrayoutColor, d.ImageDragGrayoutColor);
    storeIfChanged(names, "ImageDragGrayoutAlpha", ImageDragGrayoutAlpha, d.ImageDragGrayoutAlpha);
    storeIfChanged(names, "ImageDragTargetBarColor", ImageDragTargetBarColor,
                   d.ImageDragTargetBarColor);
    storeIfChanged(names, "ImageDragTargetBarWidth", ImageDragTargetBarWidth,
                   d.ImageDragTargetBarWidth);
    return names;
}

QStringList TImageResizing::StoredProperties() const
{
    const TImageResizing d;
    QStringList names;
    // The limits are not compared, so the name appears even when all four are at their defaults.
    names << QStringLiteral("ImageResizeConstraints");
    storeIfChanged(names, "ImageResizeAlphaBlended", ImageResizeAlphaBlended,
                   d.ImageResizeAlphaBlended);
    storeIfChanged(names, "ImageResizeAlpha", ImageResizeAlpha, d.ImageResizeAlpha);
    storeIfChanged(names, "ImageResizeKeepProportion", ImageResizeKeepProportion,
                   d.ImageResizeKeepProportion);
    return names;
}

QStringList TzpVirtualBorders::StoredProperties() const
{
    const TzpVirtualBorders d;
    QStringList names;
    storeIfChanged(names, "Enabled", Enabled, d.Enabled);
    storeIfChanged(names, "Color", Color, d.Color);
    storeIfChanged(names, "Style", Style, d.Style);
    return names;
}

// The list is the same whatever the borders hold; their changes show up in
// TzpVirtualBorders::StoredProperties.
QStringList TzpTables::StoredProperties() const { return {QStringLiteral("VirtualBorders")}; }
