#pragma once
// TqxForm: a top-level window that reopens where the user left it. A subclass sets RootKey and
// KeyPath, calls RestorePosition when it is created and SavePosition when it closes.
//
// Stored value: below KeyPath + "\" + the form's objectName, the binary value "position" of exactly
// 16 bytes: width, height, left, top, each a 32-bit little-endian integer. Left and top are the
// window frame's position, width and height its inner size.
#include "platform/os/Registry.h"

#include <QWidget>
#include <memory>

class TqxForm : public QWidget {
    Q_OBJECT
public:
    explicit TqxForm(QWidget *owner = nullptr);
    ~TqxForm() override;

    // Any failure (no stored value, a value of another length, an unusable registry) leaves the
    // window as it is.
    void RestorePosition();
    void SavePosition();

    HKEY RootKey = HKEY_CURRENT_USER;
    QString KeyPath; // from the root, with a leading "\", e.g. "\software\orlith\quillbox\mainform\"

private:
    QString positionKey() const;

    std::unique_ptr<TRegistry> m_registry; // null when it could not be made
};
