#pragma once
// The user's highlight words: each with its background colour and a tick; the ticked ones are
// marked in the page the browser shows. Kept in "hilitewords.dat" in the data folder, one line
// per word: word "=" colour (a colour name such as "clYellow", or "$00BBGGRR") "=" "T" or "F".
#include "platform/rtl/Color.h"

#include <QList>
#include <QString>

struct THighlightWord {
    QString word;
    TColor colour = 0x00FFFF; // yellow
    bool ticked = false;
};

class THighlightWords {
public:
    QList<THighlightWord> words;

    static QString DefaultFileName(); // the data folder's "hilitewords.dat"
    // Appends the file's words after the present ones; a missing file adds none. A line of
    // fewer than three fields (or an unreadable colour) ends the loading there: the words read
    // before it stay, and false is answered.
    bool LoadWords(const QString &fileName);
    // Writes every word, replacing the file; false when it cannot be written.
    bool SaveWords(const QString &fileName) const;

    // One line of the file, and back (false for a line that stops the loading).
    static QString LineOf(const THighlightWord &word);
    static bool ParseLine(const QString &line, THighlightWord &word);
    // The colour as the page wants it: "#rrggbb".
    static QString HtmlColour(TColor colour);
};
