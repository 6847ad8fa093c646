#pragma once
// What the XML-backed collections (e-mail accounts, friends, read lists) share when they write
// their file.
#include "platform/xml/XmlDocument.h"

#include <QString>

namespace plat {

// Makes the document ready for a new list of items and returns its root: a root that holds
// children is replaced by an empty one of the given name, an empty root is reused, a missing
// one is created. A document without the "xml" declaration (one whose file did not parse) gets
// it in front.
XmlNode ResetCollectionRoot(XmlDocument &document, const QString &rootName);

// Saves the document to the file, creating its folder when missing; errors of the XML layer
// are raised.
void SaveCollectionFile(const XmlDocument &document, const QString &fileName);

} // namespace plat
