#pragma once
// One tag of markup as an object: read from the text of a single tag, kept as name, kind and
// attributes, and rendered back. The reader is tolerant: it never raises, takes unquoted values
// and stops quietly at what it cannot read.
#include "htmldoc/zpGlobals.h"

#include <QStringList>
#include <memory>
#include <vector>

class TzpMarkupTag;

// Called at the end of rendering with the tag and the text, which it may change.
using TzpTagRenderEvent = TzpMethod<const TzpMarkupTag *, QString &>;

class TzpMarkupTagParser {
public:
    TzpMarkupTagParser(bool caseSensitive, bool emptyValueDeletes, bool quotedValuesOnly);
    virtual ~TzpMarkupTagParser() = default;

    void SetTagName(const QString &name);
    const QString &GetTagName() const { return m_name; }
    void SetTagKind(uint8_t kind);
    uint8_t GetTagKind() const { return m_kind; }
    // Reads a tag text (kind 0 and no name first, without notification). Attributes already
    // there are kept.
    void ParseTagText(const QString &text);
    void Changed();

    bool FoldsCase() const { return m_foldCase; }
    bool EmptyValueDeletes() const { return m_emptyValueDeletes; }
    bool QuotedValuesOnly() const { return m_quotedValuesOnly; }

    // Stores one attribute; the parser base stores nothing.
    virtual void SetAttribute(const QString &name, const QString &value);

    TNotifyEvent OnChange;

protected:
    // A copy of flags, kind, name and OnChange.
    TzpMarkupTagParser(const TzpMarkupTagParser &other) = default;
    TzpMarkupTagParser &operator=(const TzpMarkupTagParser &) = delete;

    virtual void NameChanged(const QString &name) {}
    virtual void KindChanged(uint8_t kind) {}
    virtual void BeforeAttributeRead(const QString &name) const {}
    virtual void AttributeChanged(const QString &name, const QString &value) {}
    virtual void AttributeRemoved(const QString &name) {}

    QString foldName(const QString &name) const { return m_foldCase ? name.toLower() : name; }

private:
    void readAttributes(QStringView text);
    bool readValue(QStringView text, int &pos, QString &value) const;

    bool m_emptyValueDeletes;
    bool m_foldCase;
    bool m_quotedValuesOnly;
    uint8_t m_kind = 0;
    QString m_name;
};

class TzpMarkupTag : public TzpMarkupTagParser {
public:
    // With a non-empty text the tag is read from it.
    explicit TzpMarkupTag(const QString &tagText = QString(), bool caseSensitive = false,
                          bool emptyValueDeletes = false, bool quotedValuesOnly = false);
    // CreateCopy: flags, kind, name, OnChange, attributes, inner text and render hook; no
    // notification.
    TzpMarkupTag(const TzpMarkupTag &other) = default;
    ~TzpMarkupTag() override = default;

    void SetTagText(const QString &text);
    void SetAttribute(const QString &name, const QString &value) override;
    QString GetAttribute(const QString &name) const; // empty when absent
    bool HasAttribute(const QString &name) const;
    bool GetIntegerAttribute(const QString &name, int32_t &value) const; // false and -1
    void RemoveAttribute(const QString &name);
    void ClearAttributes();
    int GetAttributeCount() const { return int(m_attrNames.size()); }
    QString GetAttributeNameAt(int index) const;
    QString GetAttributeValueAt(int index) const;
    void SetAttributeValueAt(int index, const QString &value);

    // "<name attr="value">", "</name>" or "<name />"; empty for an unnamed tag. A value that
    // holds a double quote is written in apostrophes, or with &quot; when it holds both quotes,
    // so that the text reads back to the same value.
    virtual QString GetTagText() const;
    // GetTagText appended to out, without a text of its own when no render hook is set.
    void AppendTagText(QString &out) const;

    void SetInnerText(const QString &text);
    const QString &GetInnerText() const { return m_innerText; }

    TzpTagRenderEvent OnRender;

private:
    int indexOfAttribute(const QString &foldedName) const;
    void appendTagText(QString &text) const;

    QStringList m_attrNames;
    QStringList m_attrValues;
    QString m_innerText;
};

// A list of tags that owns them.
class TzpMarkupTagList {
public:
    int Add(std::unique_ptr<TzpMarkupTag> tag);
    TzpMarkupTag *GetTag(int index) const { return m_tags[index].get(); }
    int Count() const { return int(m_tags.size()); }
    void Clear() { m_tags.clear(); }

private:
    std::vector<std::unique_ptr<TzpMarkupTag>> m_tags;
};

bool IsMarkupWhitespace(QChar c);
// The text between the first "<" and the first ">" after it; false when either is missing.
bool ExtractTagBody(const QString &text, QString &body);
