#pragma once
// The editor's CSS object model: the 41 property ids, one value class per kind of value, the
// attribute list of one style, styles and the style sheet, and the context tree that resolves a
// path of style ids to cascaded values.
#include "htmldoc/zpFontTarget.h"
#include "htmldoc/zpNotificationEventHandlerList.h"

#include "platform/rtl/StringList.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

// Property ids: positions in the id list.
namespace zpCss {
constexpr int BackgroundColor = 0, Margin = 1, MarginTop = 2, MarginBottom = 3, MarginLeft = 4,
              MarginRight = 5, Border = 6, BorderLeft = 7, BorderTop = 8, BorderRight = 9,
              BorderBottom = 10, BorderWidth = 11, BorderTopWidth = 12, BorderBottomWidth = 13,
              BorderLeftWidth = 14, BorderRightWidth = 15, BorderColor = 16, BorderStyle = 17,
              BorderCollapse = 18, Padding = 19, PaddingTop = 20, PaddingBottom = 21,
              PaddingLeft = 22, PaddingRight = 23, FontFamily = 24, FontSize = 25, FontStyle = 26,
              FontWeight = 27, TextDecoration = 28, TextAlign = 29, TextTransform = 30,
              LetterSpacing = 31, WordSpacing = 32, Width = 33, Height = 34, Color = 35,
              ListStyleType = 36, Float = 37, Clear = 38, VAlign = 39, BackgroundImage = 40,
              Count = 41;
}

class TzpCSSAttributeIdList {
public:
    TzpCSSAttributeIdList();
    int IndexOf(const QString &name) const; // lower-cased; -1 when unknown
    QString GetName(int id) const;
    int Count() const { return int(m_names.size()); }

private:
    QStringList m_names;
};
const TzpCSSAttributeIdList &CSSAttributeIdList();

// ---- values ----

class TzpCSSAttribute {
public:
    explicit TzpCSSAttribute(int32_t id) : m_id(id) {}
    virtual ~TzpCSSAttribute() = default;

    int32_t GetId() const { return m_id; }
    QString GetName() const;

    virtual QString GetValueText() const = 0;
    virtual std::unique_ptr<TzpCSSAttribute> Clone() const = 0;
    // Copies id and value from an attribute of the same class.
    virtual void Assign(const TzpCSSAttribute &other) = 0;
    virtual bool Equals(const TzpCSSAttribute &other) const = 0;
    virtual void ApplyToCanvas(IzpFontTarget &canvas) const {}
    // The stored number of enumerations, flags, colours and font sizes; 0 for the others.
    virtual int32_t GetValue() const { return 0; }
    virtual void SetValue(int32_t value) {}

protected:
    TzpCSSAttribute(const TzpCSSAttribute &) = default;
    TzpCSSAttribute &operator=(const TzpCSSAttribute &) = default;
    int32_t m_id;
};

class TzpCSSStringAttribute : public TzpCSSAttribute {
public:
    TzpCSSStringAttribute(int32_t id, const QString &text) : TzpCSSAttribute(id), Text(text) {}
    QString GetValueText() const override { return Text; }
    std::unique_ptr<TzpCSSAttribute> Clone() const override;
    void Assign(const TzpCSSAttribute &other) override;
    bool Equals(const TzpCSSAttribute &other) const override;
    QString Text;
};

class TzpCSSFontFamilyAttribute : public TzpCSSStringAttribute {
public:
    explicit TzpCSSFontFamilyAttribute(const QString &text)
        : TzpCSSStringAttribute(zpCss::FontFamily, text) {}
    std::unique_ptr<TzpCSSAttribute> Clone() const override;
    void ApplyToCanvas(IzpFontTarget &canvas) const override;
};

class TzpCSSIntegerAttribute : public TzpCSSAttribute {
public:
    TzpCSSIntegerAttribute(int32_t id, int32_t value) : TzpCSSAttribute(id), Value(value) {}
    QString GetValueText() const override { return QString::number(Value); }
    std::unique_ptr<TzpCSSAttribute> Clone() const override;
    void Assign(const TzpCSSAttribute &other) override;
    bool Equals(const TzpCSSAttribute &other) const override;
    int32_t GetValue() const override { return Value; }
    void SetValue(int32_t value) override { Value = value; }
    int32_t Value;
};

class TzpCSSBooleanAttribute : public TzpCSSAttribute {
public:
    TzpCSSBooleanAttribute(int32_t id, bool value) : TzpCSSAttribute(id), Value(value) {}
    QString GetValueText() const override;
    std::unique_ptr<TzpCSSAttribute> Clone() const override;
    void Assign(const TzpCSSAttribute &other) override;
    bool Equals(const TzpCSSAttribute &other) const override;
    int32_t GetValue() const override { return Value ? 1 : 0; }
    void SetValue(int32_t value) override { Value = value != 0; }
    bool Value;
};

// The classes below copy themselves by writing their value text and reading it back.
class TzpCSSFontStyleAttribute : public TzpCSSBooleanAttribute {
public:
    explicit TzpCSSFontStyleAttribute(const QString &text); // "italic" sets the flag
    QString GetValueText() const override;
    std::unique_ptr<TzpCSSAttribute> Clone() const override;
    void ApplyToCanvas(IzpFontTarget &canvas) const override;
};

class TzpCSSFontWeightAttribute : public TzpCSSBooleanAttribute {
public:
    explicit TzpCSSFontWeightAttribute(const QString &text); // "bold" sets the flag
    QString GetValueText() const override;
    std::unique_ptr<TzpCSSAttribute> Clone() const override;
    void ApplyToCanvas(IzpFontTarget &canvas) const override;
};

// An enumeration read from and written as one of a list of words.
#define ZP_CSS_ENUM_ATTRIBUTE(Class)                                                              \
    class Class : public TzpCSSIntegerAttribute {                                                 \
    public:                                                                                       \
        explicit Class(const QString &text);                                                      \
        QString GetValueText() const override;                                                    \
        std::unique_ptr<TzpCSSAttribute> Clone() const override;                                  \
    }

ZP_CSS_ENUM_ATTRIBUTE(TzpCSSTextDecorationAttribute);  // 0 none, 1 line-through, 2 underline
ZP_CSS_ENUM_ATTRIBUTE(TzpCSSTextTransformAttribute);   // 0 none, 1 upper, 2 lower, 3 capitalize
ZP_CSS_ENUM_ATTRIBUTE(TzpCSSBorderStyleAttribute);     // 1 none .. 9 outset; default 4 solid
ZP_CSS_ENUM_ATTRIBUTE(TzpCSSBorderCollapseAttribute);  // 1 collapse, 2 separate
ZP_CSS_ENUM_ATTRIBUTE(TzpCSSListStyleTypeAttribute);   // 1 disc .. 8 upper-alpha, 0 other
ZP_CSS_ENUM_ATTRIBUTE(TzpCSSFloatAttribute);           // 1 left, 2 right, 3 none
ZP_CSS_ENUM_ATTRIBUTE(TzpCSSClearAttribute);           // 0 none, 1 left, 2 right, 3 both
#undef ZP_CSS_ENUM_ATTRIBUTE

class TzpCSSTextAlignAttribute : public TzpCSSIntegerAttribute { // 1 left .. 4 justify
public:
    explicit TzpCSSTextAlignAttribute(const QString &text);
    static std::unique_ptr<TzpCSSTextAlignAttribute> CreateWithValue(int32_t value);
    QString GetValueText() const override;
    std::unique_ptr<TzpCSSAttribute> Clone() const override;
    int32_t GetAlignment() const { return Value; }
    void SetAlignment(int32_t value) { Value = value; }
};

// A colour value. Text that is no colour is kept as written: the value is then "no colour"
// (0x1FFFFFFF) for drawing and the text is written back unchanged.
class TzpCSSAbstractColorAttribute : public TzpCSSAttribute {
public:
    TzpCSSAbstractColorAttribute(int32_t id, const QString &text); // empty text: white
    QString GetValueText() const override;
    std::unique_ptr<TzpCSSAttribute> Clone() const override; // an exact copy
    void Assign(const TzpCSSAttribute &other) override;
    bool Equals(const TzpCSSAttribute &other) const override;
    int32_t GetValue() const override { return int32_t(Color); }
    void SetValue(int32_t value) override;
    TColor Color;
    QString UnreadText;
};

class TzpCSSColorAttribute : public TzpCSSAbstractColorAttribute {
public:
    explicit TzpCSSColorAttribute(const QString &text)
        : TzpCSSAbstractColorAttribute(zpCss::Color, text) {}
    std::unique_ptr<TzpCSSAttribute> Clone() const override;
    void ApplyToCanvas(IzpFontTarget &canvas) const override;
};

// Font size in px or pt; 12 px by default. A size in any other unit (em, %, a keyword) is
// drawn at 12 px and written back as it was given.
class TzpCSSFontSizeAttribute : public TzpCSSAttribute {
public:
    enum Unit : uint8_t { px = 0, pt = 1, kept = 2 };
    explicit TzpCSSFontSizeAttribute(const QString &text);
    QString GetValueText() const override;
    std::unique_ptr<TzpCSSAttribute> Clone() const override;
    void Assign(const TzpCSSAttribute &other) override;
    bool Equals(const TzpCSSAttribute &other) const override;
    void ApplyToCanvas(IzpFontTarget &canvas) const override;
    int32_t GetValue() const override { return Size; }
    void SetValue(int32_t value) override;
    int32_t Size = 12;
    uint8_t SizeUnit = px;
    QString KeptText;
};

// A length in px or inches; 0 px by default. A length in any other unit ("50%", "1.5em",
// "auto") counts 0 pixels and is written back as it was given.
class TzpCSSLengthAttribute : public TzpCSSAttribute {
public:
    enum Unit : uint8_t { px = 0, in = 1, kept = 2 };
    TzpCSSLengthAttribute(int32_t id, const QString &text);
    QString GetValueText() const override;
    std::unique_ptr<TzpCSSAttribute> Clone() const override;
    void Assign(const TzpCSSAttribute &other) override;
    // Compares value and unit only: the four sides of a margin compare equal.
    bool Equals(const TzpCSSAttribute &other) const override;
    int32_t GetPixels() const;
    double Value = 0;
    uint8_t LengthUnit = px;
    QString KeptText;
};

// Colour and length routines.
TColor ParseCssColor(const QString &text); // 0x1FFFFFFF when the text is no colour
bool IsCssColor(const QString &text);
TColor ParseHexColor(const QString &text);
TColor ParseRgbColor(const QString &text);
bool IsByteValue(int32_t value);
QString ColorToCssColor(TColor color);
void SplitNumberAndUnit(QString &text, QString &unit);
bool ParsePixelLength(const QString &text, int32_t &number);
bool IsBorderStyleWord(const QString &text);

// ---- the attribute list of one style ----

class TzpCSSAttributeList {
public:
    TzpCSSAttributeList() = default;
    TzpCSSAttributeList(const TzpCSSAttributeList &other); // CreateCopy: clones
    TzpCSSAttributeList &operator=(const TzpCSSAttributeList &other);

    // The slot of the attribute's id takes over its value (or a clone of it); the caller keeps
    // the attribute it passed.
    void SetAttribute(const TzpCSSAttribute &attribute);
    void PutAttribute(int32_t id, const TzpCSSAttribute &attribute) { SetAttribute(attribute); }
    TzpCSSAttribute *GetAttribute(int32_t id) const;
    bool HasAttribute(int32_t id) const { return GetAttribute(id) != nullptr; }
    void DeleteAttribute(int32_t id);
    int SlotCount() const { return int(m_slots.size()); }

    bool Equals(const TzpCSSAttributeList &other) const;
    void Merge(const TzpCSSAttributeList &other);
    void RemoveEqual(const TzpCSSAttributeList &other);
    void ApplyToCanvas(IzpFontTarget &canvas) const;
    void ApplyChangesToCanvas(IzpFontTarget &canvas, const TzpCSSAttributeList &other) const;
    QString GetCssText() const;

    // Both require the attribute to exist.
    int32_t GetLengthInPixels(int32_t id) const;
    int32_t GetAttributeValue(int32_t id) const;
    int32_t GetTextAlign() const; // 0 when there is none
    void SetTextAlign(int32_t value);

    bool LineBreak = false; // every declaration but the first on a new line
    bool Indent = false;    // two spaces before each declaration

private:
    std::vector<std::unique_ptr<TzpCSSAttribute>> m_slots;
};

// ---- styles and the style sheet ----

class TzpStyle {
public:
    TzpStyle(int32_t id, const QString &declarations);
    std::unique_ptr<TzpStyle> Clone() const;

    void SetDeclarations(const QString &text);
    // Raises EzpHtmlEditCssParserUnknownAttributeException for a name outside the property
    // list and EzpHtmlEditCssParserInvalidAttributeValueException when the value fails.
    void SetAttributeAsString(const QString &name, const QString &value);
    void SetBorder(int32_t id, const QString &value);
    void SetUnknownAttribute(const QString &name, const QString &value);
    bool SameAttributes(const TzpStyle &other) const;
    void RemoveEqualAttributes(const TzpStyle &other);
    QString GetAttributeText(int32_t id) const;
    int32_t GetAttributeValue(int32_t id) const;
    void SetAttributeValue(int32_t id, int32_t value);
    void SetBackgroundColor(const QString &text);
    int32_t GetTextAlign() const { return Attributes.GetTextAlign(); }
    void SetTextAlign(int32_t value) { Attributes.SetTextAlign(value); }
    QString GetSelectorName() const;
    QString GetCssText() const;
    QString GetUnknownAttributesText(bool lineBreak, bool indent) const;
    QString GetCssRule();

    int32_t Id;
    QString Name;
    bool Output = true;
    bool IsClass = false;
    TzpCSSAttributeList Attributes;
    bool LineBreak = false;       // line break between declarations
    bool MultiLine = false;       // the rule over several lines
    bool BraceOnOwnLine = false;  // the opening brace on a line of its own
    bool IndentUnknown = false;   // indent of the raw declarations
    TStringList UnknownAttributes; // name=value of properties outside the list
};

// (iSender, iStyleName, iAttributeName, ioDelete)
using TUnknownStyleAttributeEvent = TzpMethod<void *, const QString &, const QString &, bool &>;

class TzpStyleSheet {
public:
    TzpStyleSheet();
    ~TzpStyleSheet();
    TzpStyleSheet(const TzpStyleSheet &) = delete;
    TzpStyleSheet &operator=(const TzpStyleSheet &) = delete;

    int32_t AddStyle(const QString &name, bool isClass, bool output, const QString &declarations);
    int32_t AddStyleObject(std::unique_ptr<TzpStyle> style);
    TzpStyle *GetStyle(int32_t id) const;         // none outside 0..count-1
    TzpStyle *GetStyleAt(int index) const { return m_styles[index].get(); }
    TzpStyle *GetStyleByName(const QString &key) const;
    int32_t IndexOfStyle(const QString &key) const; // -1 when absent
    int GetCount() const { return int(m_styles.size()); }
    int32_t GetLastStyleId() const { return GetCount() - 1; }
    int32_t GetEmptyStyleId() const { return m_emptyStyleId; }
    static QString SelectorKey(const QString &name, bool isClass);

    void SetStyleAttribute(const QString &selector, const QString &propertyName,
                           const QString &value, bool isClass,
                           const TUnknownStyleAttributeEvent &onUnknown);
    bool StyleHasAttribute(int32_t styleId, int32_t propertyId) const;
    int GetFloat(int32_t styleId) const; // 0 left, 1 right, 2 otherwise
    QString GetCssText() const;

    TNotifyEvent OnDestroyNotify;
    bool Beautify = false;

private:
    std::vector<std::unique_ptr<TzpStyle>> m_styles;
    std::map<QString, int32_t> m_names; // lower-cased selector key -> id
    int32_t m_emptyStyleId = 0;
};

using TzpStyleIDArray = std::vector<int32_t>;

struct TzpStyleContextTreeNode {
    int32_t StyleId = -1;
    TzpCSSAttributeList Attributes;
    std::vector<std::unique_ptr<TzpStyleContextTreeNode>> Children; // indexed by style id
};

class TzpStyleContextTree {
public:
    explicit TzpStyleContextTree(TzpStyleSheet *sheet);
    ~TzpStyleContextTree();
    TzpStyleContextTree(const TzpStyleContextTree &) = delete;
    TzpStyleContextTree &operator=(const TzpStyleContextTree &) = delete;

    void SetStyleSheet(TzpStyleSheet *sheet);
    void StyleSheetChanged(void *sender);
    void Clear();
    void AddChangeHandler(const TNotifyEvent &handler) { m_handlers.Add(handler); }
    void RemoveChangeHandler(const TNotifyEvent &handler) { m_handlers.Remove(handler); }
    // The values for a path of style ids: "body", then each style of the path, later ones
    // winning. The tree keeps owning the list; none without a sheet or for an id outside it.
    TzpCSSAttributeList *GetAttributesFor(const TzpStyleIDArray &path);
    TzpStyleSheet *GetStyleSheet() const { return m_sheet; }
    // Counts the clearings: a list handed out before the count changed is gone.
    uint64_t Generation() const { return m_generation; }

private:
    std::unique_ptr<TzpStyleContextTreeNode> makeNode(int32_t styleId,
                                                      const TzpCSSAttributeList *parent);

    std::unique_ptr<TzpStyleContextTreeNode> m_root;
    TzpStyleSheet *m_sheet = nullptr;
    TzpNotificationEventHandlerList m_handlers;
    uint64_t m_generation = 0;
};

QString ClassSelectorName(const QString &name);
QString StyleDeclarationsDifference(const QString &first, const QString &second);
// The declarations of the second text for properties the first does not set at all.
QString StyleDeclarationsNotSetBy(const QString &first, const QString &second);
