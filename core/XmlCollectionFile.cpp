/*
 * Prepares an XML document for rewriting a collection and saves it. A caller resets the root,
 * appends its items to the node returned and then saves; until then the file is untouched.
 */
#include "core/XmlCollectionFile.h"

#include "core/CustomXML.h"

#include <QDir>
#include <QFileInfo>

namespace plat {

XmlNode ResetCollectionRoot(XmlDocument &document, const QString &rootName)
{
    const XmlNode first = document.firstChild();
    if (first.isNull() || first.nodeType() != XmlNodeType::ProcessingInstruction || first.nodeName() != QLatin1String("xml")) {
        XmlDocument declared;
        TCustomXML::AddXmlDeclaration(declared);
        document.insertBefore(declared.firstChild(), first);
    }
    XmlNode root = document.documentElement();
    // Old children would be written again beside the new items. The old root goes before the new
    // one is appended, since a document can have one root element only.
    if (!root.isNull() && root.hasChildNodes()) {
        document.removeChild(root);
        root = XmlNode();
    }
    if (root.isNull())
        root = document.appendChild(document.createElement(rootName));
    return root;
}

void SaveCollectionFile(const XmlDocument &document, const QString &fileName)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    document.save(fileName);
}

} // namespace plat
