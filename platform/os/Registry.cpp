/*
 * Keeps a tree of keys with typed values in one INI file per root, through QSettings. A key path
 * is resolved level by level against the stored groups, regardless of letter case, and the group
 * found becomes the current key for the value calls. Values pass through one pair of functions,
 * findValue and writeValue, which turn a type prefix and text into a typed value and back. With no
 * key open, the value calls work on the top level of the file. New keys and values reach the file
 * at once, or in a batch when it ends or the object is destroyed.
 */
#include "platform/os/Registry.h"

#include <QDir>
#include <QSettings>

#include <algorithm>
#include <cstring>
#include <mutex>

// Layout inside the INI file. A registry key is a QSettings group; each part of its name is escaped
// so that "/", "\" and "%" survive and so that it never starts with "." (a key may be called ".txt").
// A value is a QSettings key "." + escaped name (the unnamed value is ".%default"), so values and
// sub-keys never collide. "%key" marks a key that exists even while it holds nothing. Each value is
// stored with its type: "sz:text", "dword:123", "hex:0a0b0c".

namespace {

// One lock for every registry object of the process. QSettings objects on one file share a cache
// inside Qt; serialising them here keeps that sharing visible to ThreadSanitizer, and registry calls
// are few and short.
std::recursive_mutex &registryMutex()
{
    // Created on first use, so it is ready even for registry objects built during static
    // initialisation. It is recursive because locked methods call each other, as OpenKeyReadOnly
    // does with OpenKey.
    static std::recursive_mutex mutex;
    return mutex;
}

struct Lock {
    std::lock_guard<std::recursive_mutex> guard{registryMutex()};
};

// Neither marker can clash with a real name, because escapePart turns every "%" into "%25": a
// value called "%default" is stored as ".%25default".
const QString kKeyMarker = QStringLiteral("%key");
const QString kDefaultValue = QStringLiteral("%default");

// For example ".txt" becomes "%2Etxt" and "a/b" becomes "a%2Fb". A dot further in stays, since
// only the first character tells values from keys.
QString escapePart(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // The percent sign must be escaped too, or a name that really contains "%2F" would come
        // back with a slash.
        if (c == u'%')
            out += QStringLiteral("%25");
        else if (c == u'/')
            out += QStringLiteral("%2F");
        else if (c == u'\\')
            out += QStringLiteral("%5C");
        else if (c == u'.' && i == 0)
            out += QStringLiteral("%2E");
        else
            out += c;
    }
    return out;
}

// Undoes escapePart in a single pass, so "%252F" gives "%2F" and is not decoded again to a slash.
// A percent sign without one of the four known codes is kept as it is.
QString unescapePart(const QString &stored)
{
    QString out;
    out.reserve(stored.size());
    for (int i = 0; i < stored.size(); ++i) {
        if (stored[i] == u'%' && i + 2 < stored.size()) {
            const QStringView code = QStringView(stored).mid(i + 1, 2);
            const char *map[][2] = {{"25", "%"}, {"2F", "/"}, {"5C", "\\"}, {"2E", "."}};
            bool matched = false;
            for (const auto &m : map) {
                if (code == QLatin1String(m[0])) {
                    out += QLatin1String(m[1]);
                    // Skips the two code characters; the loop's own step passes the percent sign.
                    i += 2;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        out += stored[i];
    }
    return out;
}

// "Path" is stored as ".Path" and the unnamed value as ".%default".
QString valueKey(const QString &name) { return u'.' + (name.isEmpty() ? kDefaultValue : escapePart(name)); }

// Expects a stored key with its leading dot. The marker is compared before unescaping, which keeps
// the unnamed value apart from one called "%default".
QString valueName(const QString &storedKey)
{
    const QString rest = storedKey.mid(1);
    return rest == kDefaultValue ? QString() : unescapePart(rest);
}

// Empty parts are dropped, so "\Software\\App\" gives "Software" and "App". An empty key or a lone
// "\" gives an empty list.
QStringList splitKey(const QString &key)
{
    QStringList parts;
    for (const QString &part : key.split(u'\\'))
        if (!part.isEmpty())
            parts << part;
    return parts;
}

QString configFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative path is ignored, because the file would then depend on the working directory.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

ERegistryException getFailed(const QString &name)
{
    return ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
}
ERegistryException setFailed(const QString &name)
{
    return ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}
ERegistryException invalidType(const QString &name)
{
    return ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}

// Child groups or keys of a group, with the group stack left as it was.
QStringList children(QSettings &settings, const QString &group, bool groups)
{
    if (!group.isEmpty())
        settings.beginGroup(group);
    // QSettings lists only the direct children of its current group, which is why the group is
    // entered and left around this call.
    const QStringList result = groups ? settings.childGroups() : settings.childKeys();
    if (!group.isEmpty())
        settings.endGroup();
    return result;
}

} // namespace

// An unknown root gives an empty path. SetRootKey then creates no settings object, and the other
// calls fail or return nothing.
QString TRegistry::StorageFile(HKEY root)
{
    if (root == HKEY_CURRENT_USER)
        return configFolder() + QStringLiteral("/orlith/registry.ini");
    if (root == HKEY_LOCAL_MACHINE)
        return configFolder() + QStringLiteral("/orlith/registry-machine.ini");
    return QString();
}

TRegistry::TRegistry() { SetRootKey(HKEY_CURRENT_USER); }

TRegistry::~TRegistry()
{
    Lock lock;
    // Without this reset the member would be destroyed after the body, when the lock is already
    // released.
    m_settings.reset(); // writes what a batch left
}

void TRegistry::BeginBatch()
{
    Lock lock;
    // A flag and not a counter: batches do not nest, and the first EndBatch ends them all.
    m_batch = true;
}

bool TRegistry::EndBatch()
{
    Lock lock;
    m_batch = false;
    if (!m_settings)
        return false;
    // The batch's write errors show up here, since writeValue returns before its status check
    // during a batch.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

HKEY TRegistry::RootKey() const
{
    Lock lock;
    return m_root;
}

void TRegistry::SetRootKey(HKEY root)
{
    Lock lock;
    // The current key names groups of the old file, so it must be closed before the file changes.
    CloseKey();
    m_root = root;
    // Destroying the old settings object writes its pending changes to the old file.
    m_settings.reset();
    const QString file = StorageFile(root);
    if (!file.isEmpty())
        m_settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

// Gives the names in the letter case in which they are stored, which may differ from what OpenKey
// was given.
QString TRegistry::CurrentPath() const
{
    Lock lock;
    QStringList names;
    for (const QString &group : m_current)
        names << unescapePart(group);
    return names.join(u'\\');
}

// Joining with "/" is unambiguous because escapePart leaves no slash inside a part. An empty
// result stands for the top level of the file.
QString TRegistry::currentGroup() const { return m_open ? m_current.join(u'/') : QString(); }

// Walks the key part by part and collects the stored group names, creating missing ones if asked.
// With "Software\App" open, "Sub" leads to Software/App/Sub and "\Sub" to Sub. When it fails,
// groups may hold part of the path, so callers use it only after true.
bool TRegistry::resolve(const QString &key, bool create, QStringList &groups)
{
    if (!m_settings)
        return false;
    const bool relative = !key.startsWith(u'\\');
    groups = (relative && m_open) ? m_current : QStringList();
    bool created = false;
    for (const QString &part : splitKey(key)) {
        const QStringList existing = children(*m_settings, groups.join(u'/'), true);
        // Matching ignores case, but the stored spelling goes into the path, because QSettings
        // tells "App" from "app" in an INI file here.
        const auto match = std::find_if(existing.begin(), existing.end(), [&](const QString &stored) {
            return unescapePart(stored).compare(part, Qt::CaseInsensitive) == 0;
        });
        if (match != existing.end()) {
            groups << *match;
            continue;
        }
        if (!create)
            return false;
        groups << escapePart(part);
        // QSettings has no empty groups. Without the marker a new key would not be listed and the
        // next lookup would miss it.
        m_settings->setValue(groups.join(u'/') + u'/' + kKeyMarker, QString());
        created = true;
    }
    // One sync covers all levels created above; in a batch it is left to EndBatch.
    if (created && !m_batch) {
        m_settings->sync();
        if (m_settings->status() != QSettings::NoError)
            return false;
    }
    return true;
}

bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    Lock lock;
    if (!m_settings)
        return false;
    // A sync would also write out pending changes, so it is skipped during a batch.
    if (!m_batch)
        m_settings->sync(); // take in what other programs wrote
    QStringList groups;
    if (!resolve(key, canCreate, groups))
        return false;
    // The current key changes only after a successful lookup; a failed OpenKey leaves the earlier
    // key open.
    m_current = groups;
    m_open = true;
    m_readOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &key)
{
    Lock lock;
    if (!OpenKey(key, false))
        return false;
    // Has to follow OpenKey, which clears the flag. writeValue and DeleteValue check it.
    m_readOnly = true;
    return true;
}

// Succeeds for a key that exists already, and leaves the current key as it was.
bool TRegistry::CreateKey(const QString &key)
{
    Lock lock;
    QStringList groups;
    return resolve(key, true, groups);
}

void TRegistry::CloseKey()
{
    Lock lock;
    m_open = false;
    m_readOnly = false;
    m_current.clear();
}

// Looks the key up without opening it. An empty name resolves to the current key itself and gives
// true.
bool TRegistry::KeyExists(const QString &key)
{
    Lock lock;
    QStringList groups;
    return resolve(key, false, groups);
}

bool TRegistry::DeleteKey(const QString &key)
{
    Lock lock;
    QStringList groups;
    // An empty list means the top level, and QSettings::remove with an empty name would delete
    // everything in the file.
    if (!resolve(key, false, groups) || groups.isEmpty())
        return false;
    // Removes the group with its values and all keys below it.
    m_settings->remove(groups.join(u'/'));
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

bool TRegistry::HasSubKeys()
{
    Lock lock;
    return m_settings && !children(*m_settings, currentGroup(), true).isEmpty();
}

void TRegistry::GetKeyNames(TStringList &strings)
{
    Lock lock;
    strings.Clear();
    if (!m_settings)
        return;
    QStringList names;
    for (const QString &stored : children(*m_settings, currentGroup(), true))
        names << unescapePart(stored);
    // The names are sorted here after unescaping, so that the escape codes do not affect the
    // order.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    strings.AddStrings(names);
}

void TRegistry::GetValueNames(TStringList &strings)
{
    Lock lock;
    strings.Clear();
    if (!m_settings)
        return;
    // The dot test leaves out the "%key" marker. The unnamed value appears as an empty string.
    for (const QString &stored : children(*m_settings, currentGroup(), false))
        if (stored.startsWith(u'.'))
            strings.Add(valueName(stored));
}

// Searches the current key for the name, regardless of case. On success storedKey is the full path
// for QSettings, group included, and value is decoded; on false both are left untouched.
bool TRegistry::findValue(const QString &name, QString &storedKey, Value &value)
{
    if (!m_settings)
        return false;
    const QString group = currentGroup();
    for (const QString &stored : children(*m_settings, group, false)) {
        if (!stored.startsWith(u'.') || valueName(stored).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        storedKey = group.isEmpty() ? stored : group + u'/' + stored;
        const QString raw = m_settings->value(storedKey).toString();
        value = Value();
        // Only the prefix is cut off, so "sz:a:b" gives the text "a:b".
        if (raw.startsWith(QLatin1String("sz:"))) {
            value.type = TRegDataType::rdString;
            value.text = raw.mid(3);
        } else if (raw.startsWith(QLatin1String("dword:"))) {
            bool ok = false;
            // Text that is not a number or does not fit an int, such as "dword:4294967295", makes
            // the value rdUnknown instead of a false 0.
            value.integer = raw.mid(6).toInt(&ok);
            value.type = ok ? TRegDataType::rdInteger : TRegDataType::rdUnknown;
        } else if (raw.startsWith(QLatin1String("hex:"))) {
            value.type = TRegDataType::rdBinary;
            value.bytes = QByteArray::fromHex(raw.mid(4).toLatin1());
        }
        return true;
    }
    return false;
}

// Shared by the Write methods, which take the lock and add the type prefix. Throws when there is
// no settings object or the key was opened read-only.
void TRegistry::writeValue(const QString &name, const QString &encoded)
{
    if (!m_settings || m_readOnly)
        throw setFailed(name);
    QString storedKey;
    Value old;
    if (!findValue(name, storedKey, old)) { // keep the letter case of an existing value
        const QString group = currentGroup();
        storedKey = group.isEmpty() ? valueKey(name) : group + u'/' + valueKey(name);
    }
    // A value that is there already costs no write of the file.
    if (m_settings->value(storedKey).toString() == encoded)
        return;
    m_settings->setValue(storedKey, encoded);
    if (m_batch)
        return;
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw setFailed(name);
}

bool TRegistry::ValueExists(const QString &name)
{
    Lock lock;
    QString stored;
    Value value;
    return findValue(name, stored, value);
}

bool TRegistry::DeleteValue(const QString &name)
{
    Lock lock;
    QString stored;
    Value value;
    // False covers both a read-only key and a value that is not there.
    if (m_readOnly || !findValue(name, stored, value))
        return false;
    m_settings->remove(stored);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

TRegDataType TRegistry::GetDataType(const QString &name)
{
    Lock lock;
    QString stored;
    Value value;
    return findValue(name, stored, value) ? value.type : TRegDataType::rdUnknown;
}

// Text counts as UTF-16 with a terminating zero, so "abc" takes (3 + 1) * 2 = 8 bytes. A missing
// value gives -1, one of unknown type 0.
int TRegistry::GetDataSize(const QString &name)
{
    Lock lock;
    QString stored;
    Value value;
    if (!findValue(name, stored, value))
        return -1;
    switch (value.type) {
    case TRegDataType::rdString:
    case TRegDataType::rdExpandString:
        return static_cast<int>((value.text.size() + 1) * 2);
    case TRegDataType::rdInteger:
        return 4;
    case TRegDataType::rdBinary:
        return static_cast<int>(value.bytes.size());
    case TRegDataType::rdUnknown:
        break;
    }
    return 0;
}

// A missing value gives a null string, while one of another type throws; numbers are not converted
// to text.
QString TRegistry::ReadString(const QString &name)
{
    Lock lock;
    QString stored;
    Value value;
    if (!findValue(name, stored, value))
        return QString();
    if (value.type == TRegDataType::rdString)
        return value.text;
    if (value.type == TRegDataType::rdBinary && value.bytes.isEmpty())
        return QString(); // nothing to convert
    throw invalidType(name);
}

void TRegistry::WriteString(const QString &name, const QString &value)
{
    Lock lock;
    writeValue(name, QStringLiteral("sz:") + value);
}

// Unlike ReadString it throws for a missing value, since any int could be a real one.
int TRegistry::ReadInteger(const QString &name)
{
    Lock lock;
    QString stored;
    Value value;
    if (!findValue(name, stored, value))
        throw getFailed(name);
    if (value.type != TRegDataType::rdInteger)
        throw invalidType(name);
    return value.integer;
}

void TRegistry::WriteInteger(const QString &name, int value)
{
    Lock lock;
    // Written as a signed decimal: -1 becomes "dword:-1", which toInt reads back.
    writeValue(name, QStringLiteral("dword:") + QString::number(value));
}

// Any number but 0 is true. A missing value or another type throws, as in ReadInteger, which also
// takes the lock.
bool TRegistry::ReadBool(const QString &name) { return ReadInteger(name) != 0; }

void TRegistry::WriteBool(const QString &name, bool value) { WriteInteger(name, value ? 1 : 0); }

QByteArray TRegistry::ReadBinaryData(const QString &name)
{
    Lock lock;
    QString stored;
    Value value;
    if (!findValue(name, stored, value))
        return QByteArray();
    // rdUnknown is let through as well; findValue fills bytes only for "hex:" values.
    if (value.type != TRegDataType::rdBinary && value.type != TRegDataType::rdUnknown)
        throw invalidType(name);
    return value.bytes;
}

int TRegistry::ReadBinaryData(const QString &name, void *buffer, int bufSize)
{
    Lock lock;
    QString stored;
    Value value;
    if (!findValue(name, stored, value))
        return 0;
    // Data larger than the buffer throws before anything is copied: 5 bytes do not go into a
    // bufSize of 4, not even in part.
    if ((value.type != TRegDataType::rdBinary && value.type != TRegDataType::rdUnknown)
        || value.bytes.size() > bufSize)
        throw invalidType(name);
    // With no data the buffer is not touched, so it may be null then. The result 0 does not tell
    // an empty value from a missing one.
    if (!value.bytes.isEmpty())
        std::memcpy(buffer, value.bytes.constData(), static_cast<size_t>(value.bytes.size()));
    return static_cast<int>(value.bytes.size());
}

void TRegistry::WriteBinaryData(const QString &name, const QByteArray &data)
{
    Lock lock;
    // Two hex digits per byte: the bytes 0a 0b are stored as "hex:0a0b", and empty data as "hex:"
    // alone.
    writeValue(name, QStringLiteral("hex:") + QString::fromLatin1(data.toHex()));
}

void TRegistry::WriteBinaryData(const QString &name, const void *buffer, int size)
{
    // A negative size would make QByteArray look for a terminating zero in the buffer, so it is
    // raised to 0 and stores an empty value.
    WriteBinaryData(name, QByteArray(static_cast<const char *>(buffer), qMax(0, size)));
}
