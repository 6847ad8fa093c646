/*
 * Writes a window's geometry to the registry as one fixed-length block and applies it again on
 * request. Both directions use the registry object made in the constructor and the same key, so
 * RootKey, KeyPath and the object name must be the same at saving and restoring.
 */
#include "core/ui/qxForm.h"

#include <QtEndian>

namespace {
constexpr int kPositionSize = 16;
} // namespace

TqxForm::TqxForm(QWidget *owner) : QWidget(owner, Qt::Window)
{
    try {
        m_registry = std::make_unique<TRegistry>();
    } catch (...) {
        m_registry.reset(); // the form then neither restores nor saves
    }
}

TqxForm::~TqxForm() = default;

QString TqxForm::positionKey() const { return KeyPath + u'\\' + objectName(); }

void TqxForm::RestorePosition()
{
    if (!m_registry)
        return;
    try {
        m_registry->SetRootKey(RootKey);
        if (!m_registry->OpenKey(positionKey(), false))
            return;
        const QByteArray data = m_registry->ReadBinaryData(QStringLiteral("position"));
        m_registry->CloseKey();
        // The reads below reach byte 12 + 4 = 16 without a check of their own, so another length
        // must stop here.
        if (data.size() != kPositionSize)
            return;
        const auto *p = reinterpret_cast<const uchar *>(data.constData());
        const qint32 width = qFromLittleEndian<qint32>(p);
        const qint32 height = qFromLittleEndian<qint32>(p + 4);
        const qint32 left = qFromLittleEndian<qint32>(p + 8);
        const qint32 top = qFromLittleEndian<qint32>(p + 12);
        resize(width, height);
        move(left, top);
    } catch (...) {
        // a broken value leaves the window where it is
    }
}

void TqxForm::SavePosition()
{
    if (!m_registry)
        return;
    QByteArray data(kPositionSize, '\0');
    auto *p = reinterpret_cast<uchar *>(data.data());
    // width and height pair with resize, x and y with move; mixing inner and frame geometry would
    // shift the window at each reopening.
    qToLittleEndian<qint32>(width(), p);
    qToLittleEndian<qint32>(height(), p + 4);
    qToLittleEndian<qint32>(x(), p + 8);
    qToLittleEndian<qint32>(y(), p + 12);
    try {
        m_registry->SetRootKey(RootKey);
        if (!m_registry->OpenKey(positionKey(), true))
            return;
        m_registry->WriteBinaryData(QStringLiteral("position"), data);
        m_registry->CloseKey();
    } catch (...) {
        // the position is a convenience; failing to keep it is not worth an error
    }
}
