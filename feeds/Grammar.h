#pragma once
// TGrammar: the analysed sentences of one text as an XML document:
//   <?xml version="1.0"?>
//   <sentences><sentence><words><word wordtype="noun">cat</word>...</words></sentence>...</sentences>
#include "platform/xml/XmlDocument.h"

#include <QString>

class TGrammar {
public:
    TGrammar();

    // Appends a sentence with its (empty) list of words.
    void StartSentence();
    // Appends the word to the current sentence's words, with its class's name (ClassName).
    void AddWord(const QString &word, int wordClass);
    // Raises plat::EXmlError when the file cannot be written.
    void SaveToFile(const QString &fileName) const;
    QString Xml() const;

    // The name of a word class 0..16 as the document writes it; "" for 14 and unknown numbers.
    static QString ClassName(int wordClass);

private:
    plat::XmlDocument m_document;
    plat::XmlNode m_root;
    plat::XmlNode m_words;
};
