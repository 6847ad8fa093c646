#pragma once
// TRegistry: the desktop's registry access object over QSettings INI files, for window positions,
// list layouts and a few old values.
//
// Storage: HKEY_CURRENT_USER is "orlith/registry.ini" in the user's config folder ($XDG_CONFIG_HOME,
// else ~/.config/), read again when a key is opened. There is no system hive: HKEY_LOCAL_MACHINE is
// kept per user in "orlith/registry-machine.ini" beside it. Other roots have no storage: opening a
// key there fails.
//
// Key paths are written as on the desktop, "\Software\orlith\quillbox\columns\": a leading "\" starts
// at the root, otherwise the path is relative to the open key; empty parts are skipped. Key and value
// names compare without regard to letter case and keep the case they were created with.
// Values are typed: strings, 32-bit integers (booleans are integers 0/1) and binary data.
//
// Calls of all registry objects of the process are serialised, so one object or several may be used
// from several threads (each thread best with its own object, since the open key is per object).
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class QSettings;

using HKEY = quintptr;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// Messages: "Failed to get data for 'name'", "Failed to set data for 'name'",
// "Invalid data type for 'name'".
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

class TRegistry {
public:
    TRegistry(); // root HKEY_CURRENT_USER, no key open
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    HKEY RootKey() const;
    void SetRootKey(HKEY root); // closes the open key
    // The open key's path below the root with its stored letter case, without leading "\";
    // empty when no key is open.
    QString CurrentPath() const;

    // False when the key is missing (and not to be created) or the root has no storage.
    bool OpenKey(const QString &key, bool canCreate);
    bool OpenKeyReadOnly(const QString &key); // writes then raise ERegistryException
    bool CreateKey(const QString &key);       // creates it without opening it
    void CloseKey();                          // values are written through at once; this only closes
    bool KeyExists(const QString &key);
    bool DeleteKey(const QString &key);       // with everything below it; false when missing
    bool HasSubKeys();
    void GetKeyNames(TStringList &strings);   // sub-keys of the open key, sorted without regard to case
    void GetValueNames(TStringList &strings);

    // Values of the open key (of the root when none is open).
    bool ValueExists(const QString &name);
    bool DeleteValue(const QString &name);
    TRegDataType GetDataType(const QString &name); // rdUnknown when missing
    // Bytes of the value: strings count UTF-16 units with the terminating zero, integers 4;
    // -1 when missing.
    int GetDataSize(const QString &name);

    // A missing string reads as ""; a value of another type raises.
    QString ReadString(const QString &name);
    void WriteString(const QString &name, const QString &value);
    // A missing value raises "Failed to get data for ...", another type "Invalid data type for ...".
    int ReadInteger(const QString &name);
    void WriteInteger(const QString &name, int value);
    bool ReadBool(const QString &name); // ReadInteger(name) != 0
    void WriteBool(const QString &name, bool value);
    // A missing value reads as no bytes; a value of another type raises.
    QByteArray ReadBinaryData(const QString &name);
    // Copies the value into buffer and returns its size; 0 when missing. A value of another type or
    // larger than bufSize raises "Invalid data type for ...".
    int ReadBinaryData(const QString &name, void *buffer, int bufSize);
    void WriteBinaryData(const QString &name, const QByteArray &data);
    void WriteBinaryData(const QString &name, const void *buffer, int size);

    // The file a root is kept in; empty for a root without storage.
    static QString StorageFile(HKEY root);

    // Many values at once: between BeginBatch and EndBatch writes stay in memory and the file is
    // written once, at EndBatch (or when the object goes); each write on its own costs a write of
    // the whole file to disk. EndBatch answers whether the file was written.
    void BeginBatch();
    bool EndBatch();

private:
    struct Value {
        TRegDataType type = TRegDataType::rdUnknown;
        QString text;
        int integer = 0;
        QByteArray bytes;
    };
    bool resolve(const QString &key, bool create, QStringList &groups);
    QString currentGroup() const;
    bool findValue(const QString &name, QString &storedKey, Value &value);
    void writeValue(const QString &name, const QString &encoded);

    HKEY m_root = HKEY_CURRENT_USER;
    std::unique_ptr<QSettings> m_settings;
    bool m_open = false;
    bool m_readOnly = false;
    bool m_batch = false;
    QStringList m_current; // stored group names of the open key
};
