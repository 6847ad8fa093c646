/*
 * Stores highlight words as text lines of the form word=colour=T or F, reads them back, and turns
 * colours into HTML notation. LineOf and ParseLine must agree on that form.
 */
#include "reader/HighlightWords.h"

#include "core/qxPreferences.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

QString THighlightWords::DefaultFileName()
{
    return TqxPreferences::DataFolder() + QStringLiteral("hilitewords.dat");
}

QString THighlightWords::LineOf(const THighlightWord &word)
{
    return word.word + u'=' + ColorToString(word.colour) + u'=' + (word.ticked ? u'T' : u'F');
}

// Leaves word unchanged on failure. Any third piece other than "T" or "t" means not ticked.
bool THighlightWords::ParseLine(const QString &line, THighlightWord &word)
{
    QString text = line;
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    const QStringList pieces = text.split(u'=', Qt::KeepEmptyParts);
    if (pieces.size() < 3)
        return false;
    try {
        word.colour = StringToColor(pieces[1].trimmed());
    } catch (...) {
        return false;
    }
    word.word = pieces[0];
    word.ticked = pieces[2].compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
    return true;
}

bool THighlightWords::LoadWords(const QString &fileName)
{
    QFile file(fileName);
    // No file yet counts as success and adds nothing.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        // The last line break ends the file, not a line.
        if (i == lines.size() - 1 && lines[i].isEmpty())
            break;
        THighlightWord word;
        // One bad line, even an empty one in the middle, ends the load; words read before it stay
        // in the list.
        if (!ParseLine(lines[i], word))
            return false;
        words.append(word);
    }
    return true;
}

bool THighlightWords::SaveWords(const QString &fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QByteArray data;
    for (const THighlightWord &word : words)
        data += LineOf(word).toUtf8() + '\n';
    file.write(data);
    // The old file is replaced only here, and a failed write makes commit answer false.
    return file.commit();
}

QString THighlightWords::HtmlColour(TColor colour)
{
    // Resolves system colours to real ones first. Red 255, green 128, blue 0 gives "#ff8000".
    const TColor rgb = ColorToRGB(colour);
    return QStringLiteral("#%1%2%3")
        .arg(GetRValue(rgb), 2, 16, QLatin1Char('0'))
        .arg(GetGValue(rgb), 2, 16, QLatin1Char('0'))
        .arg(GetBValue(rgb), 2, 16, QLatin1Char('0'));
}
