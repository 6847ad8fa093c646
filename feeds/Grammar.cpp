#include "feeds/Grammar.h"

#include <QSaveFile>
#include <QXmlStreamWriter>

TGrammar::TGrammar() = default;

QString TGrammar::ClassName(int wordClass)
{
    static const char *const names[] = {"noun",       "adjective",   "preposition", "pronoun",  "unknown",
                                        "adverb",     "verb",        "male",        "female",   "acronym",
                                        "definate",   "indefinate",  "auxiliary",   "conjunction", "",
                                        "proper noun", "exclude"};
    if (wordClass < 0 || wordClass >= int(std::size(names)))
        return QString();
    return QString::fromLatin1(names[wordClass]);
}

void TGrammar::StartSentence()
{
    m_sentences.emplace_back();
}

void TGrammar::AddWord(const QString &word, int wordClass)
{
    if (m_sentences.empty())
        StartSentence();
    m_sentences.back().push_back(Word{word, wordClass});
}

QString TGrammar::Xml() const
{
    QString body;
    QXmlStreamWriter w(&body);
    w.writeStartElement(QStringLiteral("sentences"));
    for (const auto &sentence : m_sentences) {
        w.writeStartElement(QStringLiteral("sentence"));
        w.writeStartElement(QStringLiteral("words"));
        for (const Word &word : sentence) {
            w.writeStartElement(QStringLiteral("word"));
            w.writeAttribute(QStringLiteral("wordtype"), ClassName(word.wordClass));
            w.writeCharacters(word.text);
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    return QStringLiteral("<?xml version=\"1.0\"?>\n") + body + u'\n';
}

void TGrammar::SaveToFile(const QString &fileName) const
{
    QSaveFile f(fileName);
    const QByteArray bytes = Xml().toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EGrammarError(QStringLiteral("%1: %2").arg(fileName, f.errorString()));
}
