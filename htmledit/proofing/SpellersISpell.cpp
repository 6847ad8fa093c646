/*
 * Checks text by talking to an ispell child process over its pipes. The constructor finds the
 * ispell folder in the registry, picks a dictionary from the "ispell.ini" files and starts the
 * child; if a step fails, the speller is unavailable and accepts everything. The scan cuts the
 * text into words and sends them one at a time, reading each answer up to its empty line before
 * the next question, so that questions and replies stay in step. The last reply is kept, and
 * suggestions are parsed from it, so they must be fetched before another word is checked.
 */
#include "htmledit/proofing/SpellersISpell.h"

#include "htmledit/proofing/Langs.h"
#include "platform/os/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {

constexpr int kLineLimit = 512;    // bytes of one line to ispell, line end included
constexpr int kReplyWaitMs = 15000; // ispell answers at once; this only catches a hung child

// The apostrophe is not among them, so "don't" is asked as one word, while the hyphen makes
// "well-known" two.
const QString kDelimiters = QStringLiteral(" <>!.,;:/\\|\"[]{}()+_=`~@&$%^*?#-");

// The iconv name of an "ispell.ini" character set; empty means the system code page.
QByteArray encodingOf(const QString &charset)
{
    if (charset.isEmpty())
        return "CP1252";
    if (charset.compare(QLatin1String("macroman"), Qt::CaseInsensitive) == 0)
        return "MACINTOSH";
    // Other names pass through with only their case changed: "iso-8859-2" becomes "ISO-8859-2".
    return charset.toLatin1().toUpper();
}

// One section with its pairs in file order. Keys compare without case and the first match wins.
// The fallback serves only a missing key: a line "Flag=" yields an empty value, not the fallback.
struct IniSection {
    QString name;
    QList<QPair<QString, QString>> values;
    QString value(const QString &key, const QString &fallback = QString()) const
    {
        for (const auto &pair : values)
            if (pair.first.compare(key, Qt::CaseInsensitive) == 0)
                return pair.second;
        return fallback;
    }
};

// Sections in file order (QSettings would sort them).
QList<IniSection> readIni(const QString &path)
{
    // A file that cannot be opened gives an empty list, so a sub-folder without "ispell.ini"
    // simply adds no dictionaries.
    QList<IniSection> sections;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return sections;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections.append({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        // Splits at the first "=", so a value may hold more of them. Lines with nothing before the
        // "=", and pairs that come before the first section, are dropped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !sections.isEmpty())
            sections.last().values.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return sections;
}

} // namespace

// The result is empty only when the key cannot be opened, which the TISpeller constructor takes as
// no installation.
QString IspellBasePath()
{
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ispell.exe")))
        return QString();
    QString path = reg.ReadString(QStringLiteral("Path"));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

std::vector<TIspellDictionary> ReadIspellDictionaries(const QString &basePath)
{
    std::vector<TIspellDictionary> result;
    const QDir base(basePath.isEmpty() ? QStringLiteral(".") : basePath);
    const QStringList folders = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &folder : folders) {
        const QString dir = base.filePath(folder);
        for (const IniSection &section : readIni(QDir(dir).filePath(QStringLiteral("ispell.ini")))) {
            TIspellDictionary d;
            d.displayName = section.name.isEmpty() ? folder : section.name;
            // Read as a decimal number. A missing or unreadable value becomes 0, and such a
            // dictionary can only be picked by its display name.
            d.language = TLanguage(section.value(QStringLiteral("LangNo"), QStringLiteral("0")).toUInt());
            d.cmd = section.value(QStringLiteral("Cmd"));
            d.charset = section.value(QStringLiteral("Charset"));
            d.surrogate = section.value(QStringLiteral("Surrogate"));
            if (d.surrogate.isEmpty())
                d.surrogate = QStringLiteral("-");
            d.flag = section.value(QStringLiteral("Flag"), folder);
            d.folder = dir;
            result.push_back(d);
        }
    }
    return result;
}

// Example with basePath "/opt/ispell/": the command "%UniRed%ispell\ispell.exe -d
// %UniRed%ispell/en/english" splits into three arguments, the first is dropped as the program's
// name, and the result is -a, -d, /opt/ispell/en/english.
QStringList IspellArguments(const QString &cmd, const QString &basePath)
{
    QString folder = basePath;
    // Stops at one character, so a base path of "/" is kept.
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    // Split before the folder is put in: a folder with a space in its name then stays within one
    // argument.
    QStringList args = QProcess::splitCommand(cmd);
    for (QString &arg : args)
        while (ReplaceTextIgnoreCase(arg, QStringLiteral("%UniRed%ispell"), folder)) {
        }
    if (!args.isEmpty()) {
        QString first = args.first();
        // Only this copy gets forward slashes, so that QFileInfo finds the file name; the
        // arguments passed on keep their backslashes.
        first.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString name = QFileInfo(first).fileName();
        if (name.compare(QLatin1String("ispell"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("ispell.exe"), Qt::CaseInsensitive) == 0)
            args.removeFirst();
    }
    // Without "-a" ispell would not run in the pipe mode that ask() and sendLine() rely on.
    if (!args.contains(QLatin1String("-a")))
        args.prepend(QStringLiteral("-a"));
    return args;
}

TISpeller::TISpeller(TLanguage language, TSpellOptions options, TSpellChecker *checker)
    : TAbstractSpeller(language, options, checker, TSpellerType::sptISpell)
{
    BasePath = IspellBasePath();
    if (BasePath.isEmpty()) {
        Unavailable = true;
        return;
    }
    const QString wantedName = checker ? checker->ISpellDisplayName : QString();
    const std::vector<TIspellDictionary> dictionaries = ReadIspellDictionaries(BasePath);
    // Points into the local vector, which must stay unchanged until start() has returned.
    const TIspellDictionary *found = nullptr;
    for (const TIspellDictionary &d : dictionaries) {
        // A nonzero language is matched by number alone, and language 0 by the checker's display
        // name alone. The first match wins, in the order of folder names and then of sections.
        if ((language != 0 && d.language == language) || (language == 0 && d.displayName == wantedName)) {
            found = &d;
            break;
        }
    }
    if (!found) {
        Unavailable = true;
        return;
    }
    DisplayName = language != 0 ? GetLanguageName(language, checker ? checker->LangOption : TLangOption::loLocalized)
                                : found->displayName;
    // Copied before start(), which reads Cmd and Charset from the members and not from its
    // parameter.
    Cmd = found->cmd;
    Charset = found->charset;
    Surrogate = found->surrogate;
    Flag = found->flag;
    if (!start(*found))
        Unavailable = true;
}

TISpeller::~TISpeller()
{
    stop();
}

bool TISpeller::start(const TIspellDictionary &)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ispell"));
    if (program.isEmpty())
        return false;
    m_encoding = encodingOf(Charset);
    m_process = std::make_unique<QProcess>();
    // ispell keeps its personal dictionaries in HOME: the ispell folder, for the child only.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), BasePath);
    m_process->setProcessEnvironment(env);
    m_process->setWorkingDirectory(BasePath);
    // Keeps ispell's error output out of the stream that is read for replies.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(program, IspellArguments(Cmd, BasePath));
    if (!m_process->waitForStarted(kReplyWaitMs)) {
        m_process.reset();
        return false;
    }
    // The banner is one line; its content is not used.
    while (!m_process->canReadLine()) {
        if (!m_process->waitForReadyRead(kReplyWaitMs)) {
            stop();
            return false;
        }
    }
    // Taken out of the stream here, or the first ask() would read the banner as its answer.
    m_process->readLine();
    sendLine(QStringLiteral("!")); // terse mode: correct words get only the empty line
    return true;
}

// Ends the child and may block for up to two waits of 3 seconds. It does nothing without a
// process, so the destructor can call it after a failed start or a timeout.
void TISpeller::stop()
{
    if (!m_process)
        return;
    // End of input is ispell's signal to finish by itself; it is killed only if that takes too
    // long.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(3000)) {
        m_process->kill();
        m_process->waitForFinished(3000);
    }
    m_process.reset();
}

// Writes one line and does not wait. The commands sent this way ("!", "*", "@", "#") bring no
// reply, so only ask() has to read. The text must not hold a line feed, which would split it into
// two lines for ispell.
void TISpeller::sendLine(const QString &text)
{
    if (!m_process)
        return;
    QByteArray line = EncodeText(ConvertText(text, m_table), m_encoding);
    line += '\n';
    m_process->write(line);
}

QString TISpeller::ask(const QString &word)
{
    // Cleared first, so that an early return cannot leave the previous word's reply for
    // GetSuggestions().
    m_lastReply.clear();
    if (!m_process || m_process->state() != QProcess::Running)
        return QString();
    // "^" makes ispell read the rest of the line as text, never as one of its commands.
    sendLine(QLatin1Char('^') + word);
    // A reply is a line per word ispell found in the line (none for a correct word in terse mode),
    // ended by an empty line; the first line is the answer about the word.
    QString first;
    for (;;) {
        while (!m_process->canReadLine()) {
            // Also fails when the child has ended. stop() destroys the process object, so the loop
            // must be left at once.
            if (!m_process->waitForReadyRead(kReplyWaitMs)) {
                Unavailable = true; // a child that stopped answering: no more questions
                stop();
                return first;
            }
        }
        QString line = DecodeText(m_process->readLine(), m_encoding);
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            break;
        // Later lines are read but not kept; left in the pipe, they would be taken for the answer
        // to the next word.
        if (first.isEmpty())
            first = line;
    }
    m_lastReply = first;
    return first;
}

// Accepts a word when the reply is empty (correct in terse mode, or no child to ask) or starts
// with "*", "+" or "-", ispell's marks for a word found directly, through its root or as a
// compound. Other replies, such as "& teh 3 0: the, tea, ten", mean it is unknown.
bool TISpeller::CheckWord(const QString &word)
{
    m_replacement.clear();
    if (word.isEmpty() || Unavailable)
        return true;
    QString stripped = word;
    // Matters to direct callers only, since check() already splits at these three characters. The
    // error word is the stripped one: "*teh" is remembered as "teh".
    while (!stripped.isEmpty() && (stripped[0] == QLatin1Char('*') || stripped[0] == QLatin1Char('+') ||
                                   stripped[0] == QLatin1Char('-')))
        stripped.remove(0, 1);
    if (stripped.isEmpty())
        return true;
    QString reply;
    // The 2 stands for the "^" in front and the line feed behind: a word of 510 bytes just fits,
    // one of 511 is not sent.
    if (EncodeText(stripped, m_encoding).size() + 2 > kLineLimit) {
        // Longer than a line to ispell may be: no word of any dictionary is that long.
        m_lastReply.clear();
        // Stands in for ispell's "not found" reply, so the word is rejected below; with
        // m_lastReply empty it has no suggestions.
        reply = QStringLiteral("#");
    } else {
        reply = ask(stripped);
    }
    if (reply.isEmpty() || reply[0] == QLatin1Char('*') || reply[0] == QLatin1Char('+') ||
        reply[0] == QLatin1Char('-'))
        return true;
    m_errorWord = stripped;
    return false;
}

int TISpeller::check(const QString &buffer, int length, int &errorLength, int &errorPosition)
{
    if (Unavailable)
        return srNoErrors;
    // Words are found in the text with its tabs expanded (as ispell would see it in a file), but
    // the given length and the reported position are the buffer's own, so that the checker selects
    // the right characters of its control.
    length = std::min<int>(length, int(buffer.size()));
    const QString text = ExpandTabs(buffer.left(length));
    // Maps each character of the expanded text to its index in buffer. For "a", a tab and "teh"
    // the tab is 4 - 1 = 3 wide, giving 0 1 1 1 2 3 4 and the final 5. "teh" lies at 4 to 7 in the
    // text, so position 2 and length 5 - 2 = 3 are reported. The widths here must agree with those
    // of ExpandTabs().
    std::vector<int> origin;
    origin.reserve(size_t(text.size()) + 1);
    for (int i = 0; i < length; ++i) {
        const int width = buffer[i] == QLatin1Char('\t') ? 4 - int(origin.size() % 4) : 1;
        for (int k = 0; k < width; ++k)
            origin.push_back(i);
    }
    // One entry past the end, needed when a word reaches the end of the text and origin[end] is
    // read.
    origin.push_back(length);
    length = int(text.size());
    int pos = 0;
    for (;;) {
        while (pos < text.size() && kDelimiters.contains(text[pos]))
            ++pos;
        int end = pos;
        while (end < text.size() && !kDelimiters.contains(text[end]))
            ++end;
        // An empty word means that only delimiters, or nothing, were left.
        if (end > length || (end == pos && pos >= length) || end == pos)
            return srNoErrors;
        const QString word = text.mid(pos, end - pos);
        if (!CheckWord(word)) {
            const bool allCaps = word == word.toUpper();
            const bool digits = std::any_of(word.begin(), word.end(),
                                            [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
            // The options are looked at only after ispell has rejected the word; a word they
            // excuse is passed over and the scan goes on behind it.
            if (!((Options & spoIgnoreAllCaps) && allCaps) && !((Options & spoIgnoreMixedDigits) && digits)) {
                errorPosition = origin[size_t(pos)];
                errorLength = origin[size_t(end)] - errorPosition;
                // Reached only by rejected words, so a listed word that ispell accepts is not
                // replaced. The first pair for a word wins over later ones.
                for (int i = 0; i + 1 < m_changeList.size(); i += 2) {
                    if (m_changeList[i] == word) {
                        m_replacement = m_changeList[i + 1];
                        return srReturningChangeAlways;
                    }
                }
                return srUnknownInputWord;
            }
        }
        pos = end;
    }
}

int TISpeller::CheckStartingSentence(const QString &buffer, int length, int &errorLength, int &errorPosition)
{
    return check(buffer, length, errorLength, errorPosition);
}

int TISpeller::CheckContinued(const QString &buffer, int length, int &errorLength, int &errorPosition)
{
    return check(buffer, length, errorLength, errorPosition);
}

void TISpeller::AddChangeAlways(const QString &word, const QString &replacement)
{
    if (Unavailable)
        return;
    // Both entries must go in together, as check() steps through the list in twos.
    m_changeList << word << replacement;
}

void TISpeller::AddToUserDictionary(const QString &word)
{
    // A line feed inside the word would end the command early and make ispell read the rest as a
    // line of its own.
    if (Unavailable || word.isEmpty() || word.contains(QLatin1Char('\n')))
        return;
    sendLine(QLatin1Char('*') + word);
    // Saved at once, or the word would be forgotten when ispell ends.
    sendLine(QStringLiteral("#"));
}

void TISpeller::IgnoreAlways(const QString &word)
{
    if (Unavailable || word.isEmpty() || word.contains(QLatin1Char('\n')))
        return;
    // ispell itself keeps the ignored word, for as long as this child runs; unlike an added word
    // it is not saved.
    sendLine(QLatin1Char('@') + word);
}

QStringList TISpeller::ParseSuggestions(const QString &reply)
{
    QStringList list;
    // Only "&" (near misses) and "?" (guesses) carry a list; a "#" reply has none.
    if (!(reply.startsWith(QLatin1Char('&')) || reply.startsWith(QLatin1Char('?'))))
        return list;
    const qsizetype colon = reply.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return list;
    int pos = int(colon) + 1;
    const int n = int(reply.size());
    while (pos < n) {
        while (pos < n && (reply[pos] == QLatin1Char(' ') || reply[pos] == QLatin1Char(',')))
            ++pos;
        if (pos >= n)
            break;
        // Only a comma ends a suggestion, so one with a space inside stays whole. In "& teh 3 0:
        // the, tea, ten" the colon is at 9, the first word starts at 11 and its comma is at 14,
        // which gives "the".
        const qsizetype comma = reply.indexOf(QLatin1Char(','), pos);
        const int end = comma < 0 ? n : int(comma);
        list << reply.mid(pos, end - pos);
        pos = end;
    }
    return list;
}

void TISpeller::GetSuggestions(const QString &, QStringList &list)
{
    list.clear();
    if (Unavailable)
        return;
    // check() stops at the word it reports, so the last reply still belongs to that word here.
    list = ParseSuggestions(m_lastReply);
}
