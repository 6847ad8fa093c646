#pragma once
// The words of a read list as the "Add/Edit Readlist" dialog shows them: blank-separated in an
// edit, comma text in the list.
#include <QString>

class TStringList;
class TqxSmartFeedSource;

// The list's comma text with every "," as a blank.
QString ReadListWordsText(const TStringList &words);
// The edit's trimmed text with every blank as ",", as the list's comma text (two blanks in a row
// give an empty word between them).
void SetReadListWords(TStringList &words, const QString &editText);

// What the dialog's four edits hold.
struct TReadListFields {
    QString title;
    QString andWords;
    QString orWords;
    QString notWords;

    static TReadListFields FromSource(const TqxSmartFeedSource &source);
    // Writes the fields into the source: title trimmed, the read list's name as typed.
    void ApplyTo(TqxSmartFeedSource &source) const;
};
