#include "core/model/qxFlags.h"

TqxFlag *TqxFlags::Add(const QString &flagName, int32_t colour, int32_t flagNumber)
{
    m_flags.push_back(std::make_unique<TqxFlag>(flagName, flagNumber, colour));
    return m_flags.back().get();
}

TqxFlag *TqxFlags::FindFlag(int32_t flagNumber)
{
    for (const auto &f : m_flags)
        if (f->flagID == flagNumber)
            return f.get();
    // Callers may have changed the default; hand it back as it was made.
    m_default = TqxFlag(QString(), -1, 0xFFFFFF);
    return &m_default;
}
