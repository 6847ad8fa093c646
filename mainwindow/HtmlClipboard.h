#pragma once
// What a copy of some HTML puts on the clipboard: the HTML fragment between
// "<!--StartFragment-->" and "<!--EndFragment-->" as text/html (editors that paste HTML take the
// part between the markers), and the text as plain text when there is any.
#include <QString>

class QMimeData;

// A new clipboard data object; the caller hands it to the clipboard, which owns it from then on.
QMimeData *HtmlClipboardData(const QString &text, const QString &html);
