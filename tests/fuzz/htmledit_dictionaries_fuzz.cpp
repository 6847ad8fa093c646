// Reads any bytes as a hunspell dictionary the spelling settings name, and as the user's own
// dictionary beside it (one word a line), as the checker opens them: the engine made over them,
// words checked and a word's suggestions taken. A line "----" splits the input into the affix
// file and the word list; without it the affix file is a fixed UTF-8 one.
#include "FuzzFiles.h"
#include "htmledit/proofing/Spellers.h"
#include "platform/os/Registry.h"

#include <QDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder = [] {
        const QString f = qbfuzz::Scratch() + QStringLiteral("/dicts/");
        QDir().mkpath(f);
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(QStringLiteral("\\SOFTWARE\\Microsoft\\Shared Tools\\Proofing Tools\\Spelling\\1033\\Normal"), true))
            qFatal("no settings key for the dictionary");
        reg.WriteString(QStringLiteral("Dictionary"), f + QStringLiteral("xx_XX.dic"));
        reg.WriteString(QStringLiteral("Engine"), f + QStringLiteral("xx_XX.aff"));
        return f;
    }();
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = raw.indexOf("\n----\n");
    const QByteArray affix = split < 0 ? QByteArrayLiteral("SET UTF-8\nTRY esianrtolcdugmphbyfvkwzESIANRTOLCDUGMPHBYFVKWZ'\n")
                                       : raw.left(split + 1);
    const QByteArray words = split < 0 ? raw : raw.mid(split + 6);
    qbfuzz::WriteInput(QStringLiteral("dicts/xx_XX.aff"), reinterpret_cast<const uint8_t *>(affix.constData()),
                       size_t(affix.size()));
    qbfuzz::WriteInput(QStringLiteral("dicts/xx_XX.dic"), reinterpret_cast<const uint8_t *>(words.constData()),
                       size_t(words.size()));
    qbfuzz::WriteInput(QStringLiteral("dicts/CUSTOM.DIC"), reinterpret_cast<const uint8_t *>(words.constData()),
                       size_t(words.size()));

    TSpellChecker checker;
    checker.Options = 0;
    checker.CustomDict = folder + QStringLiteral("CUSTOM.DIC");
    try {
        TAbstractSpeller *speller = checker.GetSpeller(1033, TSpellerType::sptMSOffice);
        if (!speller || speller->Unavailable)
            return 0;
        const QString text = QStringLiteral("The quick brwn fox ") + QString::fromUtf8(words.left(200)).simplified();
        int length = 0;
        int position = 0;
        (void)speller->CheckContinued(text, int(text.size()), length, position);
        QStringList list;
        speller->GetSuggestions(QStringLiteral("brwn"), list);
    } catch (const std::exception &) {
        // A dictionary the engine cannot open.
    }
    return 0;
}
