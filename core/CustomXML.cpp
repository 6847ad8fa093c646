/*
 * Builds and loads XML documents, with RSS on top. Constructors either start an empty document or
 * lay down the declaration and then the rss element; AddChannel fills in below that. LoadFromUrl
 * reports its outcome through the error fields instead of throwing on a failed load.
 */
#include "core/CustomXML.h"

void TCustomXML::AddXmlDeclaration(plat::XmlDocument &document)
{
    document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral(" version = \"1.0\"")));
}

TCustomXML::TCustomXML() : TCustomXML(true) {}

TCustomXML::TCustomXML(bool withHeader)
{
    if (withHeader)
        AddXmlDeclaration(Document);
}

QString TCustomXML::GetXml() const { return Document.xml(); }

void TCustomXML::SaveToFile(const QString &fileName) { Document.save(fileName); }

TCustomRSS::TCustomRSS() : TCustomRSS(true) {}

// The one flag governs both parts: the base constructor has already appended the declaration, so
// the root element follows it as XML requires.
TCustomRSS::TCustomRSS(bool withRoot) : TCustomXML(withRoot)
{
    if (withRoot)
        AddRssRoot();
}

void TCustomRSS::AddRssRoot()
{
    plat::XmlNode rss = Document.createElement(QStringLiteral("rss"));
    rss.setAttribute(QStringLiteral("version"), QStringLiteral("2"));
    Root = Document.appendChild(rss);
}

void TCustomRSS::LoadFromUrl(const QString &address, plat::HttpClient *http)
{
    try {
        if (Document.load(address, http)) {
            ErrorCode = 0;
        } else {
            const plat::XmlParseError &e = Document.parseError();
            ErrorReason = e.reason;
            ErrorSourceText = e.srcText;
            ErrorLine = e.line;
            // A failure without a code of its own becomes -1, so that zero keeps meaning success.
            ErrorCode = e.errorCode != 0 ? e.errorCode : -1;
        }
    } catch (...) {
        ErrorCode = -1;
    }
    // Also runs after a failed load, so ErrorCode has to be checked before Channel is relied on.
    Channel = Document.getElementsByTagName(QStringLiteral("channel")).item(0);
}

void TCustomRSS::AddChannel(const QString &title, const QString &link, const QString &description)
{
    Channel = Root.appendChild(Document.createElement(QStringLiteral("channel")));
    // From here on, whatever is appended to Root lands inside the channel.
    Root = Channel;
    const std::pair<const char *, const QString *> parts[] = {{"title", &title}, {"link", &link}, {"description", &description}};
    for (const auto &[name, text] : parts) {
        plat::XmlNode element = Document.createElement(QString::fromLatin1(name));
        element.setText(*text);
        Channel.appendChild(element);
    }
}
