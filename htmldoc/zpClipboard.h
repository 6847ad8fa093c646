#pragma once
// The clipboard's "HTML Format" text (a header of byte offsets followed by the HTML, the
// convention other programs exchange HTML by) and the splitting of pasted plain text into
// paragraphs. Pure functions: putting the bytes on the clipboard and reading them back is the
// editor control's clipboard adapter.
#include "platform/rtl/StringList.h"

#include <QByteArray>
#include <QString>
#include <memory>

// The clipboard format the text below is exchanged under.
inline const QString zpHtmlClipboardFormatName = QStringLiteral("HTML Format");

// The whole "HTML Format" text for an HTML text, as UTF-8 bytes (without the closing zero
// byte). fragmentStart and fragmentEnd are the 1-based positions of the fragment's first and
// last character in html (fragmentEnd = fragmentStart - 1 for an empty fragment); the header
// gives them as byte offsets. A fragment outside the text raises EzpHtmlEditException.
QByteArray BuildHtmlFormatText(const QString &html, int fragmentStart, int fragmentEnd);

// The fragment that the header's StartFragment and EndFragment offsets enclose; empty when
// either is missing, no number, or not within the text.
QByteArray ExtractHtmlFragment(const QByteArray &clipboardText);

// One entry per paragraph: complete lines end in a carriage return, each empty line of the
// input is an entry of a lone carriage return; runs of blanks become one, blanks at line ends
// go. The caller owns the list.
std::unique_ptr<TStringList> SplitPlainTextIntoParagraphs(const QString &text);
