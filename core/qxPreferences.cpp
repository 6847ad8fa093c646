/*
 * Binds the settings table to typed accessors and to the settings file on disk. Construction
 * registers each table key with its default and reads no file; Load then overlays the values it
 * finds, and Save writes the whole key list back. Load accepts only keys registered earlier and
 * compares each element's type with the registered one, so registration has to come first. Getters
 * and setters go through the inherited key store, and the sort and style sheet accessors build on
 * the same string and integer keys.
 */
#include "core/qxPreferences.h"

#include "core/CustomXML.h"
#include "core/Stringutils.h"
#include "platform/os/DataProtection.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/Format.h"
#include "platform/xml/XmlDocument.h"

#include <QFileInfo>

namespace {

const QString kPasswordKey = QStringLiteral("password");

// One overload per value type, so the table can give each default as a plain literal. Without this
// one a text literal would convert from pointer to bool and pick the next overload.
QString defaultOf(const char *text) { return QString::fromUtf8(text); }
bool defaultOf(bool value) { return value; }
int32_t defaultOf(int32_t value) { return value; }
TOpenLinkType defaultOf(TOpenLinkType value) { return value; }

// The user's password digest, the service's two account passwords and the messaging account's
// password are kept protected on disk.
bool isPasswordKey(const QString &key)
{
    // Save protects and Load unprotects by this same test, so both must agree on the set of keys.
    // A new secret key has to be added here, or it is written as plain text.
    return key.compare(kPasswordKey, Qt::CaseInsensitive) == 0
           || key.compare(QLatin1String("commentpassword"), Qt::CaseInsensitive) == 0
           || key.compare(QLatin1String("blogcreationpassword"), Qt::CaseInsensitive) == 0
           || key.compare(QLatin1String("xmpppassword"), Qt::CaseInsensitive) == 0;
}

} // namespace

TqxPreferences::TqxPreferences(const QString &folder)
{
    SetDefaults();
    Folder = folder;
}

void TqxPreferences::SetDefaults()
{
// The type column is pasted into the setter's name: the "fontsize" row becomes
// SetInteger("fontsize", 100). This also fixes the type that Load later demands of the element.
#define QX_PREF_REGISTER(Type, Access, Name, Key, Default) Set##Type(QStringLiteral(Key), defaultOf(Default));
    QX_PREFERENCE_KEYS(QX_PREF_REGISTER)
#undef QX_PREF_REGISTER
}

#define QX_PREF_DEFINE_RW(Type, Name, Key)                                                             \
    TPref##Type TqxPreferences::Get##Name() const { return Get##Type(QStringLiteral(Key)); }            \
    void TqxPreferences::Set##Name(const TPref##Type &value) { Set##Type(QStringLiteral(Key), value); }
#define QX_PREF_DEFINE_RO(Type, Name, Key)                                                             \
    TPref##Type TqxPreferences::Get##Name() const { return Get##Type(QStringLiteral(Key)); }
// NONE, SORT and CSS rows expand to nothing here, yet their keys are still registered, loaded and
// saved.
#define QX_PREF_DEFINE_NONE(Type, Name, Key)
#define QX_PREF_DEFINE_SORT(Type, Name, Key)
#define QX_PREF_DEFINE_CSS(Type, Name, Key)
// The access column selects one of the macros above, so an RO row gets a getter and no setter.
#define QX_PREF_DEFINE(Type, Access, Name, Key, Default) QX_PREF_DEFINE_##Access(Type, Name, Key)
QX_PREFERENCE_KEYS(QX_PREF_DEFINE)

QString TqxPreferences::DataFolder()
{
    return TStringutils::GetSpecialFolder(plat::CSIDL_APPDATA) + QStringLiteral("orlith/quillbox/");
}

QString TqxPreferences::FileName() const
{
    // Worked out on each call, so changing Folder between Load and Save moves where the file is
    // written.
    QString folder = Folder.isEmpty() ? DataFolder() : Folder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("setting.xml");
}

bool TqxPreferences::Load()
{
    const QString path = FileName();
    if (!QFileInfo(path).isFile())
        return false;
    plat::XmlDocument document;
    // String values keep their blanks as they were set.
    document.setPreserveWhiteSpace(true);
    if (!document.load(path))
        return false;

    // The search is by the exact tag name, so the root "settings" does not match. A file that
    // parses but has no such element counts as loaded and changes no value.
    const plat::XmlNode setting = document.getElementsByTagName(QStringLiteral("setting")).item(0);
    if (setting.isNull())
        return true;
    for (const plat::XmlNode node : setting.childNodes()) {
        // With white space preserved, the blanks between elements can show up as text nodes; they
        // are passed over here.
        if (node.nodeType() != plat::XmlNodeType::Element)
            continue;
        const QString key = RegisteredKey(node.nodeName());
        if (key.isEmpty())
            continue;
        // A key never changes its type: an element of another type is passed over, as is a value
        // that does not convert, so that one bad element costs only its own value.
        const QString type = node.getAttribute(QStringLiteral("type"));
        if (type != GetPreference(key)->TypeText())
            continue;
        const QString text = node.text();
        if (type == QLatin1String("string")) {
            SetString(key, isPasswordKey(key) ? plat::UnprotectText(text) : text);
        } else if (type == QLatin1String("boolean")) {
            // Any text other than "true" gives false, "True" and "1" included, so a boolean of the
            // right type is always set.
            SetBoolean(key, text.trimmed() == QLatin1String("true"));
        } else if (type == QLatin1String("integer")) {
            int value = 0;
            // White space is kept in the document, so numbers are trimmed before conversion.
            if (plat::TryStrToInt(text.trimmed(), value))
                SetInteger(key, value);
        } else if (type == QLatin1String("linktype")) {
            TOpenLinkType value = TOpenLinkType::NewTab;
            if (TextToOpenLinkType(text.trimmed(), value))
                SetLinkType(key, value);
        }
    }
    return true;
}

void TqxPreferences::Save()
{
    plat::XmlDocument document;
    TCustomXML::AddXmlDeclaration(document);
    plat::XmlNode root = document.appendChild(document.createElement(QStringLiteral("settings")));
    plat::XmlNode setting = root.appendChild(document.createElement(QStringLiteral("setting")));
    // Walks the key list, not the accessors, so keys without a getter are written too.
    for (int i = 0; i < Count(); ++i) {
        const QString key = Keys(i);
        const TCustomPreferenceType *value = Values(i);
        QString text;
        // An empty password stays an empty element and is not passed to the protection.
        if (const auto *s = dynamic_cast<const TStringPreferenceType *>(value))
            text = isPasswordKey(key) && !s->Value.isEmpty() ? plat::ProtectText(s->Value) : s->Value;
        else if (const auto *n = dynamic_cast<const TIntegerPreferenceType *>(value))
            text = QString::number(n->Value);
        else if (const auto *b = dynamic_cast<const TBooleanPreferenceType *>(value))
            text = b->Value ? QStringLiteral("true") : QStringLiteral("false");
        else if (const auto *l = dynamic_cast<const TOpenLinkTypePreferenceType *>(value))
            text = OpenLinkTypeToText(l->Value);
        // The key itself becomes the element name, so each key in the table must be a valid XML
        // name.
        plat::XmlNode element = document.createElement(key);
        element.setAttribute(QStringLiteral("type"), value->TypeText());
        element.setText(text);
        setting.appendChild(element);
    }
    document.save(FileName());
}

QString TqxPreferences::GetDefaultCss() const
{
    // Built on the data folder even when Folder points elsewhere.
    return DataFolder() + QStringLiteral("styles/") + GetString(QStringLiteral("defaultcss"));
}

void TqxPreferences::SetDefaultCss(const QString &path)
{
    // Accepts both separators. For "C:\styles\a.xsl" the last one is at 9, so "a.xsl" is stored;
    // with none the result is -1 and the whole text is kept.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    SetString(QStringLiteral("defaultcss"), path.mid(slash + 1));
}

TSortInfo TqxPreferences::sortInfo(const QString &list) const
{
    TSortInfo info;
    // The key is joined from the list's prefix, "read" giving "readsortinfocolumn", so a prefix
    // must have both of its keys in the table.
    info.Column = GetInteger(list + QStringLiteral("sortinfocolumn"));
    // Only the low byte survives: a stored 257 reads as 1.
    info.SortDirection = static_cast<uint8_t>(GetInteger(list + QStringLiteral("sortinfosortdirection")) & 0xFF);
    return info;
}

void TqxPreferences::setSortInfo(const QString &list, const TSortInfo &info)
{
    SetInteger(list + QStringLiteral("sortinfocolumn"), info.Column);
    SetInteger(list + QStringLiteral("sortinfosortdirection"), info.SortDirection);
}

TSortInfo TqxPreferences::GetReadSortInfo() const { return sortInfo(QStringLiteral("read")); }
void TqxPreferences::SetReadSortInfo(const TSortInfo &info) { setSortInfo(QStringLiteral("read"), info); }
TSortInfo TqxPreferences::GetGrabSortInfo() const { return sortInfo(QStringLiteral("grab")); }
void TqxPreferences::SetGrabSortInfo(const TSortInfo &info) { setSortInfo(QStringLiteral("grab"), info); }
TSortInfo TqxPreferences::GetPublishSortInfo() const { return sortInfo(QStringLiteral("publish")); }
void TqxPreferences::SetPublishSortInfo(const TSortInfo &info) { setSortInfo(QStringLiteral("publish"), info); }
// A pair of its own beside "publish": until changed it gives column 4, descending, where the other
// lists start at column 0, ascending.
TSortInfo TqxPreferences::GetPublishItemsSortInfo() const { return sortInfo(QStringLiteral("publishitems")); }
void TqxPreferences::SetPublishItemsSortInfo(const TSortInfo &info) { setSortInfo(QStringLiteral("publishitems"), info); }
