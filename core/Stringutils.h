#pragma once
// TStringutils: the text, HTML, URL and splitting routines every part of the program uses.
// Each user makes its own instance; an instance is never shared between threads (the regular
// expression it keeps makes even reading operations unsafe to share).
//
// Position contract: PosFrom takes and returns character positions counted from 1, with
// "start - 1" (0 for a search from position 1) meaning "not found".
//
// Operations that need no state of the instance are static, so they can be called with or
// without one.
#include "platform/rtl/StringList.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TPerlRegEx;
class QComboBox;
class QTableWidget;

// Raised by LoadResourceText with the system's text for the failure.
class EResourceError : public Exception {
public:
    using Exception::Exception;
};

// One field of a comma-separated record.
class TTextField {
public:
    QString Text;
};

// A string list whose lines each carry a TTextField (ParseCsvFields); the list owns the fields.
class TTextFieldList : public TStringList {
public:
    TTextField *Field(int index) const { return ObjectAs<TTextField>(index); }
    QString Value(int index) const { return Field(index)->Text; }

private:
    friend class TStringutils;
    std::vector<std::unique_ptr<TTextField>> m_fields;
};

class TStringutils {
public:
    TStringutils();
    ~TStringutils();
    TStringutils(const TStringutils &) = delete;
    TStringutils &operator=(const TStringutils &) = delete;

    // --- Text cleanup ---
    QString StripSpaces(const QString &text);                     // runs of 2+ blanks -> one blank
    static QString LineBreaksToSpaces(const QString &text);       // LF -> blank, CR dropped
    QString RemoveLineBreaks(const QString &text) const { return LineBreaksToSpaces(text); }
    static QString LineBreaksToHtml(const QString &text);         // CR LF -> "<br>"
    QString ReduceToWords(const QString &text, bool markSentenceEnds);
    static QString StripQuotes(const QString &text);
    static int PosFrom(const QString &find, const QString &text, int start); // 1-based, see above
    // "#RRGGBB" of a colour 0x00BBGGRR. System colours (0xFF0000nn) have no RGB value without the
    // GUI's palette: callers convert them to RGB first; here only the low 24 bits are used.
    static QString ColorToHtml(int color);
    // Sentences of at least three words ending in ".", "!" or "?": the first (trimmed, or one empty
    // entry when there is none), then up to 1000 more. Never raises.
    TStringList ExtractSentences(const QString &text);

    // --- HTML ---
    QString StripHtmlTags(const QString &html);
    // The same, without the content of script and style elements: the plain text a reader sees.
    QString StripHtmlTagsAndScripts(const QString &html);
    QString StripHtml(const QString &html, const QStringList &tagNames);
    QString RemoveElements(const QStringList &tagNames, const QString &html);
    QString RemoveElement(const QString &tagName, const QString &html);
    TStringList GetElementContents(const QString &tagName, const QString &html);
    QString HtmlDecode(const QString &text);
    static QString HtmlEncode(const QString &text);
    static bool IsHtml(const QString &text);
    static QString RemoveCDataSections(const QString &text);
    static QString StripCDataMarkers(const QString &text);
    bool HasEndTag(const QString &tagName);
    void BuildTagNameList();
    void BuildEntityTable();

    // --- URLs and links ---
    static bool IsUrl(const QString &text);
    static QString GetUrlScheme(const QString &address);
    static QString ExtractDomain(const QString &address, bool withScheme);
    static QString GetUrlFolder(const QString &address);
    static QString GetUrlFileName(const QString &address);
    static QString RemoveTrailingSlash(const QString &text);
    static QString UrlEncode(const QString &text, bool blankAsPlus); // over the UTF-8 bytes
    // Harvests. Lists called sorted are sorted without regard to case and drop duplicates.
    static TStringList ExtractLinks(const QString &html, const QString &base);
    TStringList FindFeedLinks(const QString &html, const QString &siteRoot, const QString &pageBase);
    static TStringList ExtractImageUrls(const QString &html);
    TStringList ExtractFileLinks(const QString &html);                // sorted; one empty entry when none
    static TStringList ExtractLocalFilePaths(const QString &text);    // sorted

    // --- Splitting, number checks, CSV fields ---
    // Pieces between any of the delimiter characters; inner pieces keep their blanks, the last piece
    // is trimmed and only added when not empty. Never raises.
    static TStringList SplitString(const QString &text, const QString &delimiters, bool lineBreaksToSpaces,
                                   bool keepEmptyPieces);
    static TStringList SplitOnCommaOrSemicolon(const QString &text);
    static bool HasRepeatedWord(const QString &text);
    static bool IsNumber(const QString &text);
    static bool IsLettersOnly(const QString &text);
    static bool IsAlphaNumeric(QChar c);
    static int StrToIntDef(const QString &text, int defaultValue);
    static QString IntToStrSafe(int value);
    static QString BoolToText(bool value);
    static void ParseCsvFields(const QString &text, TTextFieldList &list);
    // One entry per message of an mbox file: a message starts at a line beginning with "From ",
    // which itself belongs to no message; the lines of a message end in CR LF. Raises when the file
    // cannot be read.
    static TStringList SplitMailbox(const QString &fileName);

    // --- System: folders, instances, installed programs, resources ---
    // The user's folder for a shell folder number (plat::CSIDL_...), ending in "/": a current folder
    // whose path contains "wizard" stands for its sibling "desktop client"; when that folder holds a
    // "__personal" folder, it takes the place of every folder but 28 and 40. Otherwise the desktop's
    // folder (platform/os/SpecialFolders.h), "/" for a number it does not know. Nothing is cached.
    static QString GetSpecialFolder(int csidl);
    static QString GetParentFolder(const QString &path); // as TFileUtils::GetParentFolder
    // True when a top-level window of the program with that class and title runs (there are no
    // window handles here: hand a text over with plat::SendCopyData by class and title).
    static bool FindWindowByClass(const QString &title, const QString &className);
    static bool WindowExists(const QString &title);
    // False for the first call with a name in the user's session (the name is then held for the
    // life of the process), true while another holder lives.
    static bool IsAlreadyRunning(const QString &mutexName);
    // True when an installed program's name contains the text (without regard to case): the Name of
    // a desktop entry in the XDG application folders, else the file name of an executable on PATH.
    static bool IsMailClientInstalled(const QString &programName);
    // Resources are files installed with the program: the resource of a type and name in a module is
    // the file <module>/<type>/<name>, a relative module taken from the program's folder. The file's
    // bytes as text (UTF-8, else Windows-1252). Raises EResourceError when it is missing, empty or
    // unreadable.
    static QString LoadResourceText(const QString &module, const QString &resourceName,
                                    const QString &resourceType);

    // --- Grids and combo boxes (built in the widget library core_ui) ---
    // Row 0 of a grid is its header row. Every cell below it is emptied (text and the object kept
    // in its Qt::UserRole), then the grid gets 2 rows.
    static void ClearGrid(QTableWidget *grid);
    // Selects the default index, then the first item whose object (Qt::UserRole, a void* in a
    // QVariant) is the given object.
    static void SelectComboItemByObject(QComboBox *combo, const void *object, int defaultIndex);

private:
    TPerlRegEx &regex();
    QString stripTags(const QString &html, bool dropScripts);

    std::unique_ptr<TPerlRegEx> m_regex;    // the shared expression, made on first use
    std::unique_ptr<TStringList> m_tagNames; // sorted, case-insensitive; object = end-tag flag
    std::unique_ptr<TStringList> m_entities; // name=value lines
};
