#pragma once
// Fixtures of the vocabulary window tests: a folder of their own that is also the current folder
// (the text import writes its files there), a vocabulary base file in it, and mail and page files.
#include "tests/feeds/AnalysisTestSupport.h"

#include "feeds/VocaBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vocabtest {

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One message of an mbox file.
inline QByteArray MboxMessage(int n, const QByteArray &body)
{
    return "From sender@example.org Mon Jan  1 00:00:00 2024\r\n"
           "From: Sender <sender@example.org>\r\n"
           "Subject: Subject number " +
           QByteArray::number(n) + "\r\n\r\n" + body + "\r\n\r\n";
}

// A concept to merge into a base.
inline TConcept Concept(const QString &word, int frequency, double weight = 100)
{
    TConcept c;
    c.Concept = word;
    c.Frequency = frequency;
    c.Weight = weight;
    return c;
}

class VocabFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_old = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    }
    void TearDown() override { QDir::setCurrent(m_old); }
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    QString BaseFile() const { return Path(QStringLiteral("vocabase.txt")); }

    // A base whose file holds the given concepts (none marked new, none touched this session).
    std::unique_ptr<TVocaBase> StoredBase(const QList<TConcept> &concepts)
    {
        {
            TVocaBase base(BaseFile());
            for (const TConcept &c : concepts)
                base.AddConcept(c, 0, 0);
            base.SaveToFile();
        }
        return std::make_unique<TVocaBase>(BaseFile());
    }

private:
    QTemporaryDir m_dir;
    QString m_old;
};

} // namespace vocabtest
