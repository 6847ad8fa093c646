#pragma once
// The tag object of the document content: a markup tag that knows its tag id, the three style
// ids that apply to it (tag name, class, inline style), percentage widths of tables and cells,
// alignment, and the raw source of comments and custom tags. It asks its owner for styles
// through callbacks and caches the answers.
#include "htmldoc/zpTagParser.h"

#include <memory>

class TzpHtmlTag;

// (sender tag, CSS declarations text, var style id)
using TzpResolveInlineStyleEvent = TzpMethod<TzpHtmlTag *, const QString &, int32_t &>;
// (sender tag, selector text: a tag name or "." and a class name, var style id)
using TzpResolveSelectorEvent = TzpMethod<TzpHtmlTag *, const QString &, int32_t &>;
// (sender tag, style id, var CSS declarations text)
using TzpGetInlineStyleTextEvent = TzpMethod<TzpHtmlTag *, int32_t, QString &>;
// (sender tag, style id, var class name)
using TzpGetClassNameOfStyleEvent = TzpMethod<TzpHtmlTag *, int32_t, QString &>;

struct TzpHtmlTagCallbacks {
    TzpResolveInlineStyleEvent ResolveInlineStyle;
    TzpResolveSelectorEvent ResolveSelector;
    TzpGetInlineStyleTextEvent GetInlineStyleText;
    TzpGetClassNameOfStyleEvent GetClassNameOfStyle;
};

// Style id caches: -2 not resolved yet, -1 no style.
constexpr int32_t zpStyleUnresolved = -2;
constexpr int32_t zpNoStyle = -1;

class TzpHtmlTag : public TzpMarkupTag {
public:
    // "<name>", "</name>" or "<name />" for kinds 0, 1, 2 (the name from the tag table);
    // another kind gives an empty tag.
    static std::unique_ptr<TzpHtmlTag> CreateFromTagId(const TzpHtmlTagCallbacks &callbacks,
                                                       uint8_t kind, uint8_t tagId);
    // Names folded to lower case, empty values kept, unquoted values allowed.
    static std::unique_ptr<TzpHtmlTag> CreateFromText(const TzpHtmlTagCallbacks &callbacks,
                                                      const QString &tagText);
    // An independent copy, caches included; no notification.
    TzpHtmlTag(const TzpHtmlTag &other) = default;
    // Tags come from a pool of slots, as elements do: a document holds tens of thousands.
    static void *operator new(size_t size);
    static void operator delete(void *p, size_t size);
    std::unique_ptr<TzpHtmlTag> CreateCopy() const { return std::make_unique<TzpHtmlTag>(*this); }

    uint8_t GetTagId() const;
    // A tag made without owner callbacks resolves no style: its style getters answer -1.
    int32_t GetTagStyleId();
    int32_t GetClassStyleId();
    void SetClassStyleId(int32_t styleId);
    void RemoveClass();
    int32_t GetInlineStyleId();
    void SetInlineStyleId(int32_t styleId);
    void ResetStyleIds();

    // Widths and heights: pixels, or on table, td and th a percentage as its negative ("50%"
    // gives -50); img takes whole numbers only; other tags have none.
    bool HasValidWidth() const;
    bool HasValidHeight() const;
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    void SetWidth(int32_t value);
    void SetHeight(int32_t value);
    int32_t GetCellSpacing() const; // -1 when absent or no integer
    int32_t GetCellPadding() const;
    // align: "left" 0, "right" 1, "middle" 2, "top" 3, "bottom" 4; absent or other 2.
    uint8_t GetAlignKind() const;
    // Kinds 0-4 set align; 5 removes it; others do nothing.
    void SetAlign(uint8_t kind);

    TzpHtmlTagCallbacks Callbacks;
    mutable uint8_t TagId = 38;
    int32_t TagStyleId = zpStyleUnresolved;
    int32_t ClassStyleId = zpStyleUnresolved;
    int32_t InlineStyleId = zpStyleUnresolved;
    QString CommentText;     // a comment as it stood in the source
    QString CustomTagText;   // the start tag of a custom tag or run-time variable as in the source
    QString CustomInnerText; // what the custom element enclosed in the source
    int32_t CustomHasEndTag = 1;
    std::shared_ptr<void> Reserved; // kept for the owner; nothing is stored here by the engine

protected:
    void NameChanged(const QString &name) override;
    void AttributeChanged(const QString &name, const QString &value) override;

private:
    explicit TzpHtmlTag(const TzpHtmlTagCallbacks &callbacks);
    bool TryGetSize(const QString &name, int32_t &value) const;
    void SetSize(const QString &name, int32_t value);
};

// Sets a tag's name from a tag id through the tag table.
void SetTagNameFromId(TzpHtmlTag &tag, uint8_t tagId);
