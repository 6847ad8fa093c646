/*
 * Builds the analysed text as an XML tree in memory while its words arrive. The constructor lays
 * down the declaration and the root, StartSentence hangs a new sentence below the root and points
 * m_words at its word list, and AddWord appends there. Xml and SaveToFile can be called at any
 * point, since they write out the tree as it stands.
 */
#include "feeds/Grammar.h"

#include "core/CustomXML.h"

#include <iterator>

TGrammar::TGrammar()
{
    TCustomXML::AddXmlDeclaration(m_document);
    m_root = m_document.appendChild(m_document.createElement(QStringLiteral("sentences")));
}

QString TGrammar::ClassName(int wordClass)
{
    static const char *const names[] = {"noun",       "adjective",   "preposition", "pronoun",  "unknown",
                                        "adverb",     "verb",        "male",        "female",   "acronym",
                                        "definate",   "indefinate",  "auxiliary",   "conjunction", "",
                                        "proper noun", "exclude"};
    // A name's position is its class number, so the order is fixed: 0 gives "noun", 16 "exclude".
    if (wordClass < 0 || wordClass >= int(std::size(names)))
        return QString();
    return QString::fromLatin1(names[wordClass]);
}

void TGrammar::StartSentence()
{
    plat::XmlNode sentence = m_root.appendChild(m_document.createElement(QStringLiteral("sentence")));
    m_words = sentence.appendChild(m_document.createElement(QStringLiteral("words")));
}

void TGrammar::AddWord(const QString &word, int wordClass)
{
    // m_words is null until the first StartSentence, so a word that comes first opens its own
    // sentence.
    if (m_words.isNull())
        StartSentence();
    plat::XmlNode element = m_document.createElement(QStringLiteral("word"));
    element.setAttribute(QStringLiteral("wordtype"), ClassName(wordClass));
    element.setText(word);
    m_words.appendChild(element);
}

QString TGrammar::Xml() const
{
    return QString::fromUtf8(m_document.toUtf8());
}

void TGrammar::SaveToFile(const QString &fileName) const
{
    m_document.save(fileName);
}
