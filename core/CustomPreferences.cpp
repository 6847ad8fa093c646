/*
 * Keeps typed settings under case-insensitive keys. The sorted key list holds a plain pointer to
 * each value object, while a separate vector owns the objects in order of creation, so an index
 * into one does not fit the other. Setters share setValue, which fixes a key's type on first use;
 * typed getters share valueOf and fall back to a default.
 */
#include "core/CustomPreferences.h"

QString OpenLinkTypeToText(TOpenLinkType value)
{
    switch (value) {
    case TOpenLinkType::NewTab:
        return QStringLiteral("newtab");
    case TOpenLinkType::DefaultBrowser:
        return QStringLiteral("defaultbrowser");
    case TOpenLinkType::CurrentTab:
        return QStringLiteral("currenttab");
    }
    // Reached only by a number outside the enumerators, which is then written as a new tab.
    return QStringLiteral("newtab");
}

bool TextToOpenLinkType(const QString &text, TOpenLinkType &value)
{
    // Matching against OpenLinkTypeToText keeps both directions on one spelling. A new enumerator
    // must join this list too, or its text will not be read back.
    for (TOpenLinkType candidate : {TOpenLinkType::NewTab, TOpenLinkType::DefaultBrowser, TOpenLinkType::CurrentTab}) {
        if (text == OpenLinkTypeToText(candidate)) {
            value = candidate;
            return true;
        }
    }
    return false;
}

TCustomPreferences::TCustomPreferences()
{
    m_keys.SetCaseSensitive(false);
    m_keys.SetDuplicates(TDuplicates::dupIgnore);
    m_keys.SetSorted(true);
}

TCustomPreferences::~TCustomPreferences() { ClearPreferences(); }

void TCustomPreferences::ClearPreferences()
{
    // Keys go first, so that no entry is left pointing at a destroyed value object.
    m_keys.Clear();
    m_values.clear();
}

template <class T, class V>
void TCustomPreferences::setValue(const QString &key, const V &value)
{
    const int index = m_keys.IndexOf(key);
    if (index >= 0) {
        // The cast yields null when the key holds another type; the exception then leaves the
        // stored value untouched.
        auto *existing = dynamic_cast<T *>(m_keys.ObjectAs<TCustomPreferenceType>(index));
        if (!existing)
            throw EPreferenceTypeError(QStringLiteral("The setting \"%1\" is of type %2")
                                           .arg(m_keys.Strings(index), Values(index)->TypeText()));
        existing->Value = value;
        return;
    }
    auto created = std::make_unique<T>();
    created->Value = value;
    m_keys.AddObject(key, created.get());
    // Moving the unique_ptr does not move the object, so the pointer just stored with the key
    // stays valid, even when the vector grows.
    m_values.push_back(std::move(created));
}

template <class T>
const T *TCustomPreferences::valueOf(const QString &key) const
{
    // Null means either an absent key or another type; callers that must tell these apart use
    // GetPreference.
    return dynamic_cast<const T *>(GetPreference(key));
}

void TCustomPreferences::SetInteger(const QString &key, int32_t value) { setValue<TIntegerPreferenceType>(key, value); }
void TCustomPreferences::SetBoolean(const QString &key, bool value) { setValue<TBooleanPreferenceType>(key, value); }
void TCustomPreferences::SetString(const QString &key, const QString &value) { setValue<TStringPreferenceType>(key, value); }
void TCustomPreferences::SetLinkType(const QString &key, TOpenLinkType value)
{
    setValue<TOpenLinkTypePreferenceType>(key, value);
}

int32_t TCustomPreferences::GetInteger(const QString &key) const
{
    const auto *v = valueOf<TIntegerPreferenceType>(key);
    return v ? v->Value : 0;
}

bool TCustomPreferences::GetBoolean(const QString &key) const
{
    const auto *v = valueOf<TBooleanPreferenceType>(key);
    return v ? v->Value : false;
}

QString TCustomPreferences::GetString(const QString &key) const
{
    const auto *v = valueOf<TStringPreferenceType>(key);
    return v ? v->Value : QString();
}

TOpenLinkType TCustomPreferences::GetLinkType(const QString &key) const
{
    const auto *v = valueOf<TOpenLinkTypePreferenceType>(key);
    return v ? v->Value : TOpenLinkType::NewTab;
}

const TCustomPreferenceType *TCustomPreferences::GetPreference(const QString &key) const
{
    const int index = m_keys.IndexOf(key);
    return index >= 0 ? Values(index) : nullptr;
}

bool TCustomPreferences::HasPreference(const QString &key) const { return m_keys.IndexOf(key) >= 0; }

QString TCustomPreferences::RegisteredKey(const QString &key) const
{
    const int index = m_keys.IndexOf(key);
    // A key first set as "FontSize" and asked for as "fontsize" returns "FontSize".
    return index >= 0 ? m_keys.Strings(index) : QString();
}
