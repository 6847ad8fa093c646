#pragma once
// Shared set-up of the engine tests: a private settings folder (the registry lives there), the real
// Debian dictionaries registered in it, and runs of the engines' own command-line tools.
#include "htmledit/proofing/Langs.h"
#include "platform/os/Registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace proofing_test {

class SettingsFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        m_savedHome = qgetenv("HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        QDir().mkpath(m_dir.filePath(QStringLiteral("config")));
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
        qputenv("HOME", m_savedHome);
    }

    static void writeMachineValue(const QString &key, const QString &name, const QString &value)
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.WriteString(name, value);
    }
    static QString readMachineValue(const QString &key, const QString &name)
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKeyReadOnly(key))
            return QStringLiteral("<no key>");
        return reg.ReadString(name);
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QByteArray m_savedConfig;
    QByteArray m_savedHome;
};

// Runs a command-line tool with the words on its standard input, one a line, and returns the words
// it lists on its standard output.
inline QSet<QString> flaggedByTool(const QString &program, const QStringList &args, const QStringList &words,
                                   const QByteArray &encoding, const QString &home)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    process.setProcessEnvironment(env);
    process.start(program, args);
    EXPECT_TRUE(process.waitForStarted(10000)) << program.toStdString();
    process.write(EncodeText(words.join(QLatin1Char('\n')) + QLatin1Char('\n'), encoding));
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000));
    QSet<QString> flagged;
    const QStringList lines = DecodeText(process.readAllStandardOutput(), encoding).split(QLatin1Char('\n'));
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            flagged.insert(line.trimmed());
    return flagged;
}

// About n words of the word file (letters only, first line of each entry, "/flags" cut off), every
// third one misspelled by swapping, dropping or doubling a letter.
inline QStringList wordList(const QString &file, int n, const QByteArray &encoding = "UTF-8",
                            bool asciiOnly = false)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList all;
    const QStringList lines = DecodeText(f.readAll(), encoding).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.section(QLatin1Char('/'), 0, 0).trimmed();
        if (line.size() < 2)
            continue;
        bool letters = true;
        for (const QChar c : line)
            if (!c.isLetter() || c.unicode() > (asciiOnly ? 0x7F : 0xFF))
                letters = false;
        if (letters)
            all << line;
    }
    QStringList words;
    const int step = std::max<int>(1, int(all.size()) / n);
    for (int i = 0; i < all.size() && words.size() < n; i += step) {
        QString w = all[i];
        switch (words.size() % 9) {
        case 2: // swap two letters
            if (w.size() > 3)
                std::swap(w[1], w[2]);
            break;
        case 5: // drop a letter
            w.remove(w.size() / 2, 1);
            break;
        case 8: // double a letter
            w.insert(w.size() / 2, w[w.size() / 2]);
            break;
        default:
            break;
        }
        words << w;
    }
    return words;
}

} // namespace proofing_test
