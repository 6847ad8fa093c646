#pragma once
// What the post editor decides about a post's text without a window: the fingerprint that tells
// whether the editor holds unsaved changes, the title as it is stored, the clean-up of stored
// content before the editor loads it, and the media elements a post carries.
//
// Media: the posts carry HTML5 <video> and <audio> elements (with controls) that a reader's
// browser plays by itself; they need no script, so the editor's clean-up keeps them.
#include <QString>

namespace post_content {

// MD5 of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
QString Fingerprint(const QString &text);

// The title without "." and without the characters a file name may not hold
// ("*/:<>?\| and the double quote); letter case and blanks stay.
QString CleanTitle(const QString &title);

// Stored content made ready for the editor: the escaped CDATA markers of stored scripts
// ("/*<![CDATA[*/", "/*]]>*/") back to plain ones. Percent escapes are left alone: they stand only
// in addresses, where they belong, and a "%41" the user typed is text.
QString CleanContent(const QString &html);

// The address of a local file as a post refers to it ("file:///home/me/a%20b.mp3"); every
// character a URL path may not hold is escaped ("#" included, so it cannot start a fragment).
QString FileAddress(const QString &path);

// The player elements of a post (width and height of the video in pixels).
QString VideoElement(const QString &address, int width, int height);
QString AudioElement(const QString &address);

// The page an FTP blog's site keeps for a post: dataFolder + "publish/<blog>/<yyyy>/<mm>/<title>.htm".
// Empty when the blog name or the title would lead out of the blog's folder ("..", "/", "\\") or
// the title is empty: such a page is never touched.
QString PublishedPagePath(const QString &dataFolder, const QString &blogName, int year, int month,
                          const QString &title);

} // namespace post_content
