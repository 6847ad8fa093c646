/*
 * Builds HTML tag objects and keeps what can be derived from their text, the tag id and three
 * style ids, in lazily filled caches. The owner's callbacks turn a tag name, a class or inline
 * declarations into a style id on the first request, and later requests return the stored number.
 * The text and attributes remain the source: the style setters write an attribute and mark the
 * cache stale, and the change hooks do so for renames and class edits. Sizes and alignment aren't
 * cached but read from the attributes at each call.
 */
#include "htmldoc/zpHtmlTag.h"

#include "htmldoc/zpLookupLists.h"
#include "htmldoc/zpSlotPool.h"
#include "htmldoc/zpStrings.h"

namespace {
using TagPool = zpSlots::TPool<sizeof(TzpHtmlTag), alignof(TzpHtmlTag)>;
}

// Only an object of exactly this size fits a pool slot, so a derived class that adds fields and
// inherits this operator is served by the global heap.
void *TzpHtmlTag::operator new(size_t size)
{
    return size == sizeof(TzpHtmlTag) ? TagPool::Take() : ::operator new(size);
}

void TzpHtmlTag::operator delete(void *p, size_t size)
{
    if (!p)
        return;
    // This test must mirror the one in operator new, since memory has to go back to the allocator
    // it came from.
    if (size == sizeof(TzpHtmlTag))
        TagPool::Give(p);
    else
        ::operator delete(p);
}

TzpHtmlTag::TzpHtmlTag(const TzpHtmlTagCallbacks &callbacks)
    : TzpMarkupTag(QString(), false, false, false), Callbacks(callbacks)
{
}

std::unique_ptr<TzpHtmlTag> TzpHtmlTag::CreateFromTagId(const TzpHtmlTagCallbacks &callbacks,
                                                        uint8_t kind, uint8_t tagId)
{
    std::unique_ptr<TzpHtmlTag> tag(new TzpHtmlTag(callbacks));
    // Kind 1 with id 22, for example, looks up "table" and builds "</table>".
    const QString name = TagIdToName(tagId);
    QString text;
    switch (kind) {
    case 0: text = u'<' + name + u'>'; break;
    case 1: text = QLatin1String("</") + name + u'>'; break;
    case 2: text = u'<' + name + QLatin1String(" />"); break;
    default: break;
    }
    tag->SetTagText(text);
    return tag;
}

std::unique_ptr<TzpHtmlTag> TzpHtmlTag::CreateFromText(const TzpHtmlTagCallbacks &callbacks,
                                                       const QString &tagText)
{
    std::unique_ptr<TzpHtmlTag> tag(new TzpHtmlTag(callbacks));
    if (!tagText.isEmpty())
        tag->SetTagText(tagText);
    return tag;
}

void TzpHtmlTag::NameChanged(const QString &name)
{
    TzpMarkupTag::NameChanged(name);
    // Table ids run from 0 to 37, so 38 marks the id as not looked up; GetTagId does the search
    // when it's next asked.
    TagId = 38;
    TagStyleId = zpStyleUnresolved;
}

void TzpHtmlTag::AttributeChanged(const QString &name, const QString &value)
{
    TzpMarkupTag::AttributeChanged(name, value);
    // The name is folded first so that "CLASS" drops the cached id as well.
    if (name.toLower() == QLatin1String("class"))
        ClassStyleId = zpStyleUnresolved;
}

uint8_t TzpHtmlTag::GetTagId() const
{
    if (TagId == 38)
        TagId = TagNameToId(GetTagName());
    return TagId;
}

int32_t TzpHtmlTag::GetTagStyleId()
{
    if (TagStyleId == zpStyleUnresolved) {
        // Returning before the store leaves the cache unresolved, so a callback assigned later
        // still gets asked.
        if (!Callbacks.ResolveSelector)
            return zpNoStyle;
        // Starting from no style means a callback that leaves the variable alone yields -1, which
        // is then cached like any other answer.
        int32_t id = zpNoStyle;
        Callbacks.ResolveSelector(this, GetTagName(), id);
        TagStyleId = id;
    }
    return TagStyleId;
}

int32_t TzpHtmlTag::GetClassStyleId()
{
    if (ClassStyleId == zpStyleUnresolved) {
        if (!Callbacks.ResolveSelector)
            return zpNoStyle;
        int32_t id = zpNoStyle;
        Callbacks.ResolveSelector(this, u'.' + GetAttribute(QStringLiteral("class")), id);
        ClassStyleId = id;
    }
    return ClassStyleId;
}

void TzpHtmlTag::SetClassStyleId(int32_t styleId)
{
    ClassStyleId = zpStyleUnresolved;
    if (styleId == zpNoStyle || !Callbacks.GetClassNameOfStyle)
        return;
    QString name;
    // The id isn't cached here; the next GetClassStyleId resolves it again from the attribute
    // written below.
    Callbacks.GetClassNameOfStyle(this, styleId, name);
    SetAttribute(QStringLiteral("class"), name);
}

void TzpHtmlTag::RemoveClass()
{
    RemoveAttribute(QStringLiteral("class"));
    ClassStyleId = zpStyleUnresolved;
}

int32_t TzpHtmlTag::GetInlineStyleId()
{
    if (InlineStyleId == zpStyleUnresolved) {
        const QString style = GetAttribute(QStringLiteral("style"));
        if (style.isEmpty()) {
            // Empty declarations need no callback, so this answer is cached even when the tag has
            // no owner to ask.
            InlineStyleId = zpNoStyle;
        } else {
            if (!Callbacks.ResolveInlineStyle)
                return zpNoStyle;
            int32_t id = zpNoStyle;
            Callbacks.ResolveInlineStyle(this, style, id);
            InlineStyleId = id;
        }
    }
    return InlineStyleId;
}

void TzpHtmlTag::SetInlineStyleId(int32_t styleId)
{
    // Marked stale before anything else, so that the early returns too make the next getter read
    // the attribute again.
    InlineStyleId = zpStyleUnresolved;
    if (styleId == zpNoStyle) {
        RemoveAttribute(QStringLiteral("style"));
        return;
    }
    if (!Callbacks.GetInlineStyleText)
        return;
    QString text;
    Callbacks.GetInlineStyleText(this, styleId, text);
    SetAttribute(QStringLiteral("style"), text);
}

void TzpHtmlTag::ResetStyleIds()
{
    TagStyleId = ClassStyleId = InlineStyleId = zpStyleUnresolved;
}

bool TzpHtmlTag::TryGetSize(const QString &name, int32_t &value) const
{
    value = 0;
    const uint8_t id = GetTagId();
    if (id == zpTag::Table || id == zpTag::Td || id == zpTag::Th) {
        const QString text = GetAttribute(name);
        const int percent = text.indexOf(u'%');
        int32_t n = 0;
        // "75%" is cut at position 2 and its 75 stored as -75; text after the sign is ignored.
        if (percent >= 0) {
            if (!TryStrToIntValue(text.left(percent), n))
                return false;
            value = -n;
            return true;
        }
        if (!TryStrToIntValue(text, n))
            return false;
        value = n;
        return true;
    }
    if (id == zpTag::Img) {
        int32_t n = 0;
        if (!HasAttribute(name) || !TryStrToIntValue(GetAttribute(name), n))
            return false;
        value = n;
        return true;
    }
    return false;
}

void TzpHtmlTag::SetSize(const QString &name, int32_t value)
{
    const uint8_t id = GetTagId();
    const bool percentages = id == zpTag::Table || id == zpTag::Td || id == zpTag::Th;
    // Widening to 64 bits before the negation keeps the lowest int32_t value from overflowing; -75
    // is written as "75%".
    if (percentages && value < 0)
        SetAttribute(name, QString::number(-int64_t(value)) + u'%');
    else
        SetAttribute(name, QString::number(value));
}

bool TzpHtmlTag::HasValidWidth() const
{
    int32_t v;
    return TryGetSize(QStringLiteral("width"), v);
}

bool TzpHtmlTag::HasValidHeight() const
{
    int32_t v;
    return TryGetSize(QStringLiteral("height"), v);
}

int32_t TzpHtmlTag::GetWidth() const
{
    int32_t v;
    return TryGetSize(QStringLiteral("width"), v) ? v : 0;
}

int32_t TzpHtmlTag::GetHeight() const
{
    int32_t v;
    return TryGetSize(QStringLiteral("height"), v) ? v : 0;
}

void TzpHtmlTag::SetWidth(int32_t value)
{
    SetSize(QStringLiteral("width"), value);
}

void TzpHtmlTag::SetHeight(int32_t value)
{
    SetSize(QStringLiteral("height"), value);
}

int32_t TzpHtmlTag::GetCellSpacing() const
{
    int32_t v;
    return GetIntegerAttribute(QStringLiteral("cellspacing"), v) ? v : -1;
}

int32_t TzpHtmlTag::GetCellPadding() const
{
    int32_t v;
    return GetIntegerAttribute(QStringLiteral("cellpadding"), v) ? v : -1;
}

namespace {
// The position in this array is the align kind, used in both directions by GetAlignKind and
// SetAlign, so reordering it changes what callers' numbers mean.
const char *const kAlignWords[5] = {"left", "right", "middle", "top", "bottom"};
}

uint8_t TzpHtmlTag::GetAlignKind() const
{
    const QString align = GetAttribute(QStringLiteral("align")).toLower();
    for (uint8_t k = 0; k < 5; ++k)
        if (align == QLatin1String(kAlignWords[k]))
            return k;
    return 2;
}

void TzpHtmlTag::SetAlign(uint8_t kind)
{
    if (kind < 5)
        SetAttribute(QStringLiteral("align"), QString::fromLatin1(kAlignWords[kind]));
    else if (kind == 5 && HasAttribute(QStringLiteral("align")))
        RemoveAttribute(QStringLiteral("align"));
}

void SetTagNameFromId(TzpHtmlTag &tag, uint8_t tagId)
{
    tag.SetTagName(TagIdToName(tagId));
}
