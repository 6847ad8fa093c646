#pragma once
// Windows language ids turned into names, locales, code pages and font character sets, from a table
// of the languages this program meets (the platform has no locale database keyed by these ids).
#include "htmledit/proofing/Spellers.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

// The name of the language in the chosen form; empty for an id the table does not know.
// loLocalized "English (United States)", loEnglish "English", loNative "Deutsch", loAbbrev "ENU".
QString GetLanguageName(TLanguage language, TLangOption option);
// The language's ANSI code page; the system's (1252) for an unknown id.
int GetLanguageCodePage(TLanguage language);
// The font character set of the language's code page.
int GetLanguageCharset(TLanguage language);
// Text in a Windows code page to wide text; an empty text stays empty, unknown code pages read as
// Windows-1252.
QString AnsiToWideText(const QByteArray &text, int codePage);
// Wide text to a Windows code page; characters the code page lacks become "?".
QByteArray WideToAnsiText(const QString &text, int codePage);
// Wide text to and from a character encoding named as iconv names it ("UTF-8", "ISO8859-1",
// "CP1252"); unknown names fall back to UTF-8. Characters the encoding lacks become "?".
QByteArray EncodeText(const QString &text, const QByteArray &encoding);
QString DecodeText(const QByteArray &text, const QByteArray &encoding);
// The Qt locale of a language id (the C locale for unknown ids).
QLocale LanguageLocale(TLanguage language);
// The id of the user's locale (1033 when the table does not know it).
TLanguage SystemDefaultLanguage();
// The id of a locale name such as "de_DE" or "en-GB"; 0 when unknown.
TLanguage LanguageFromLocaleName(const QString &name);
// Every id the table knows, ascending.
QList<TLanguage> KnownLanguages();
