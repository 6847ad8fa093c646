/*
 * Moves a read list's words between the list's comma text and the dialog's edits by swapping
 * commas and blanks. FromSource reads a source into the fields and ApplyTo writes them back, so
 * "a,b" is shown as "a b" and stored as "a,b" again.
 */
#include "reader/ReadListWords.h"

#include "core/qxSmartFeeds.h"
#include "platform/rtl/StringList.h"

QString ReadListWordsText(const TStringList &words)
{
    return words.CommaText().replace(u',', u' ');
}

void SetReadListWords(TStringList &words, const QString &editText)
{
    words.SetCommaText(editText.trimmed().replace(u' ', u','));
}

TReadListFields TReadListFields::FromSource(const TqxSmartFeedSource &source)
{
    TReadListFields fields;
    fields.title = source.title;
    // A source without a read list leaves the three word fields empty.
    if (source.smartfeed) {
        fields.andWords = ReadListWordsText(source.smartfeed->andwords);
        fields.orWords = ReadListWordsText(source.smartfeed->orwords);
        fields.notWords = ReadListWordsText(source.smartfeed->notwords);
    }
    return fields;
}

void TReadListFields::ApplyTo(TqxSmartFeedSource &source) const
{
    // The word lists belong to the smartfeed, so one must exist before they are filled.
    if (!source.smartfeed)
        source.smartfeed = std::make_unique<TqxSmartFeed>();
    SetReadListWords(source.smartfeed->andwords, andWords);
    SetReadListWords(source.smartfeed->orwords, orWords);
    SetReadListWords(source.smartfeed->notwords, notWords);
    source.title = title.trimmed();
    source.smartfeed->name = title;
}
