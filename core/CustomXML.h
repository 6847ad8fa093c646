#pragma once
// Bases of the objects kept as XML documents: a document with its "xml" declaration that can
// be saved (TCustomXML), an RSS 2.0 document with one channel (TCustomRSS), and a collection of
// owned items with a document and a file (TXMLCollection).
#include "platform/xml/XmlDocument.h"

#include <QString>
#include <memory>
#include <vector>

namespace plat {
class HttpClient;
}

class TCustomXML {
public:
    TCustomXML();
    // Without the header flag the document stays empty.
    explicit TCustomXML(bool withHeader);
    virtual ~TCustomXML() = default;
    TCustomXML(const TCustomXML &) = delete;
    TCustomXML &operator=(const TCustomXML &) = delete;

    QString GetXml() const;
    // Replaces the file; errors of the XML layer are raised.
    virtual void SaveToFile(const QString &fileName);

    plat::XmlDocument Document;
    int32_t ErrorLine = 0;
    int32_t ErrorCode = 0; // 0 after a good load, -1 when the load itself failed
    QString ErrorReason;
    QString ErrorSourceText;

    // The "xml" processing instruction every document of the program starts with.
    static void AddXmlDeclaration(plat::XmlDocument &document);
};

class TCustomRSS : public TCustomXML {
public:
    TCustomRSS();
    // Without the root flag the document stays empty (AddXmlDeclaration and AddRssRoot make it).
    explicit TCustomRSS(bool withRoot);

    // Loads a feed from an address (or file) into the document; never raises: ErrorCode tells.
    // The client, when given, makes the request (user agent, proxy, timeouts).
    virtual void LoadFromUrl(const QString &address, plat::HttpClient *http = nullptr);
    // Adds the channel header; later items go into the channel.
    virtual void AddChannel(const QString &title, const QString &link, const QString &description);

    plat::XmlNode Root;    // "rss", or "channel" once there is one
    plat::XmlNode Channel; // the first "channel" element

protected:
    void AddRssRoot();
};

// A collection of owned items of one class, with a document and the file it loads from and
// saves to; each subclass supplies the format.
template <class TItem>
class TXMLCollection {
public:
    TXMLCollection() { TCustomXML::AddXmlDeclaration(Document); }
    virtual ~TXMLCollection() = default;
    TXMLCollection(const TXMLCollection &) = delete;
    TXMLCollection &operator=(const TXMLCollection &) = delete;

    virtual void Load() = 0;
    virtual void Save() = 0;

    TItem *Add()
    {
        m_items.push_back(std::make_unique<TItem>());
        return m_items.back().get();
    }
    TItem *Add(std::unique_ptr<TItem> item)
    {
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }
    int Count() const { return static_cast<int>(m_items.size()); }
    TItem *Items(int index) const { return m_items.at(index).get(); }
    void Delete(int index) { m_items.erase(m_items.begin() + index); }
    std::unique_ptr<TItem> Extract(int index)
    {
        auto item = std::move(m_items.at(index));
        m_items.erase(m_items.begin() + index);
        return item;
    }
    int IndexOf(const TItem *item) const
    {
        for (int i = 0; i < Count(); ++i)
            if (m_items[i].get() == item)
                return i;
        return -1;
    }
    void Clear() { m_items.clear(); }

    plat::XmlDocument Document;
    QString FileName;

protected:
    std::vector<std::unique_ptr<TItem>> m_items;
};
