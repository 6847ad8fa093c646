#pragma once
// The RSS 2.0 writer, the snippets file built on it, and the small text constructs of Atom
// documents that the Atom publishing code fills.
#include "feeds/qxRDF.h"

struct TGrabData;

class TqxRSS : public TCustomRSSFeeds {
public:
    // A document with the declaration and the root rss element of version "2.0".
    TqxRSS();

    // Appends the channel with title, link, description, generator, copyright and language.
    void WriteChannel(const QString &title, const QString &link, const QString &description,
                      const QString &copyright, const QString &language);
    // Appends an item to the channel. Raises EXmlError when there is no channel yet.
    void AddItem(const TRDFItem &item);

    static const QString Generator; // "Quillbox 0.99"

    plat::XmlNode rssNode;

protected:
    plat::XmlNode appendText(plat::XmlNode &parent, const QString &name, const QString &text);
    plat::XmlNode newItem();
};

// "snippets.xml": one item per snippet, the snippet's own data in a marlo:snippet element.
class TqxMarloRSS : public TqxRSS {
public:
    static const QString MarloNamespace; // the program's own namespace name

    void AddSnippet(const TGrabData &snippet);
    // Removes the item of the first snippet with that id; nothing when there is none. Raises
    // EConvertError when a marlo:id holds text that is not a whole number.
    void DeleteSnippet(int32_t id);
    void ClearItems();
};

// A text of an Atom document: its type ("text" when new) and the text.
class TqxAtomText {
public:
    virtual ~TqxAtomText() = default;
    QString Type = QStringLiteral("text");
    QString Text;
};

// The content of an Atom entry: a text with a reference to its content.
class TqxAtomContent : public TqxAtomText {
public:
    QString Src;
};
