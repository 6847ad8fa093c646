// Reads any file as the "ispell.ini" of a dictionary folder: its sections become dictionaries,
// each with the arguments its command gives the ispell program.
#include "FuzzFiles.h"
#include "htmledit/proofing/SpellersISpell.h"

#include <QDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString base = qbfuzz::Scratch() + QStringLiteral("/ispell");
    QDir().mkpath(base + QStringLiteral("/english"));
    qbfuzz::WriteInput(QStringLiteral("ispell/english/ispell.ini"), data, size);
    for (const TIspellDictionary &dictionary : ReadIspellDictionaries(base))
        (void)IspellArguments(dictionary.cmd, base);
    return 0;
}
