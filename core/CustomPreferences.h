#pragma once
// TCustomPreferences: a list of keys, each holding one typed value object. Keys are looked up
// without regard to case and kept in case-insensitive alphabetical order; the text of a key is
// the one it was first set with, and so is its type.
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// How a clicked link opens; the texts are the file form.
enum class TOpenLinkType : uint8_t {
    NewTab = 0,         // "newtab"
    DefaultBrowser = 1, // "defaultbrowser"
    CurrentTab = 2,     // "currenttab"
};

QString OpenLinkTypeToText(TOpenLinkType value);
// Compared with case; false for any other text (value unchanged).
bool TextToOpenLinkType(const QString &text, TOpenLinkType &value);

// A setter was called on a key registered with another type.
class EPreferenceTypeError : public Exception {
public:
    using Exception::Exception;
};

class TCustomPreferenceType {
public:
    virtual ~TCustomPreferenceType() = default;
    // "string", "integer", "boolean" or "linktype": the "type" attribute in the file.
    virtual QString TypeText() const = 0;
};

class TStringPreferenceType : public TCustomPreferenceType {
public:
    QString TypeText() const override { return QStringLiteral("string"); }
    QString Value;
};

class TIntegerPreferenceType : public TCustomPreferenceType {
public:
    QString TypeText() const override { return QStringLiteral("integer"); }
    int32_t Value = 0;
};

class TBooleanPreferenceType : public TCustomPreferenceType {
public:
    QString TypeText() const override { return QStringLiteral("boolean"); }
    bool Value = false;
};

class TOpenLinkTypePreferenceType : public TCustomPreferenceType {
public:
    QString TypeText() const override { return QStringLiteral("linktype"); }
    TOpenLinkType Value = TOpenLinkType::NewTab;
};

class TCustomPreferences {
public:
    TCustomPreferences();
    virtual ~TCustomPreferences();
    TCustomPreferences(const TCustomPreferences &) = delete;
    TCustomPreferences &operator=(const TCustomPreferences &) = delete;

    // A present key (any letter case) gets the new value and keeps its text; an absent key is
    // added with the text given. A key of another type raises EPreferenceTypeError.
    void SetInteger(const QString &key, int32_t value);
    void SetBoolean(const QString &key, bool value);
    void SetString(const QString &key, const QString &value);
    void SetLinkType(const QString &key, TOpenLinkType value);

    // The value of the key; the empty value ("", 0, false, new tab) when the key is absent or of
    // another type. Nothing is registered by reading.
    int32_t GetInteger(const QString &key) const;
    bool GetBoolean(const QString &key) const;
    QString GetString(const QString &key) const;
    TOpenLinkType GetLinkType(const QString &key) const;

    // The value object of the key, or null when absent.
    const TCustomPreferenceType *GetPreference(const QString &key) const;
    bool HasPreference(const QString &key) const;

    // The keys in list order (case-insensitive alphabetical), with their registered text.
    int Count() const { return m_keys.Count(); }
    QString Keys(int index) const { return m_keys.Strings(index); }
    const TCustomPreferenceType *Values(int index) const { return m_keys.ObjectAs<TCustomPreferenceType>(index); }

    void ClearPreferences();

protected:
    // The registered text of a key, or "" when absent.
    QString RegisteredKey(const QString &key) const;

private:
    template <class T, class V>
    void setValue(const QString &key, const V &value);
    template <class T>
    const T *valueOf(const QString &key) const;

    TStringList m_keys; // sorted, case-insensitive, duplicates ignored; objects: the value objects
    std::vector<std::unique_ptr<TCustomPreferenceType>> m_values; // owns what m_keys points to
};
