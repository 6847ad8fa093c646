#include "publishing/QuillboxJabber.h"

#include "core/Base64.h"
#include "core/FileUtils.h"
#include "core/qxDateUtils.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

namespace {

using Attributes = QList<QPair<QString, QString>>;

struct ArchiveEntry {
    Attributes attributes;
    QString subject;
    QString body;

    QString attribute(const QString &name) const
    {
        for (const auto &a : attributes)
            if (a.first == name)
                return a.second;
        return QString();
    }
    bool has(const QString &name) const
    {
        for (const auto &a : attributes)
            if (a.first == name)
                return true;
        return false;
    }
    void set(const QString &name, const QString &value)
    {
        for (auto &a : attributes)
            if (a.first == name) {
                a.second = value;
                return;
            }
        attributes.append({name, value});
    }
};

// Reads an archive file; false with the reason when it does not parse.
bool readArchive(const QString &path, std::vector<ArchiveEntry> &entries, QString &reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString() + QLatin1Char(' ') + path;
        return false;
    }
    QXmlStreamReader xml(&file);
    int depth = 0;
    bool root = false;
    ArchiveEntry *current = nullptr;
    QString *text = nullptr;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1) {
                root = xml.name() == QLatin1String("messages");
            } else if (depth == 2 && root && xml.name() == QLatin1String("message")) {
                entries.emplace_back();
                current = &entries.back();
                for (const QXmlStreamAttribute &a : xml.attributes())
                    current->attributes.append({a.qualifiedName().toString(), a.value().toString()});
            } else if (depth == 3 && current) {
                text = xml.name() == QLatin1String("subject") ? &current->subject
                       : xml.name() == QLatin1String("body")  ? &current->body
                                                              : nullptr;
                if (text)
                    text->clear();
            }
            break;
        case QXmlStreamReader::Characters:
            if (text && depth == 3)
                *text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 3)
                text = nullptr;
            if (depth == 2)
                current = nullptr;
            --depth;
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        reason = xml.errorString() + QLatin1Char(' ') + path;
        entries.clear();
        return false;
    }
    return true;
}

QString xmlAttribute(const QString &value)
{
    return value.toHtmlEscaped();
}

QString entryLine(const ArchiveEntry &e)
{
    QString out = QStringLiteral("<message");
    for (const auto &a : e.attributes)
        out += QLatin1Char(' ') + a.first + QStringLiteral("=\"") + xmlAttribute(a.second) + QLatin1Char('"');
    out += QStringLiteral("><subject>") + xmlAttribute(e.subject) + QStringLiteral("</subject><body>") +
           xmlAttribute(e.body) + QStringLiteral("</body></message>\r\n");
    return out;
}

const QByteArray archiveHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<messages>\r\n";
const QByteArray archiveEnd = "</messages>\r\n";

// Writes the file in the archive's line layout, through a temporary file.
bool writeArchive(const QString &path, const std::vector<ArchiveEntry> &entries)
{
    QString out;
    for (const ArchiveEntry &e : entries)
        out += entryLine(e);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(archiveHead + out.toUtf8() + archiveEnd);
    return file.commit();
}

QString numberText(TDateTime value)
{
    return QString::number(value, 'g', 15);
}

// Now, moved on past the last moment given out when both would read the same: messages archived
// in a row keep their order when the archive is read newest first.
TDateTime archiveMoment()
{
    static std::mutex lock;
    static TDateTime last = 0;
    std::lock_guard<std::mutex> g(lock);
    TDateTime moment = std::max(plat::Now(), last);
    while (last != 0 && numberText(moment) == numberText(last))
        moment = std::nextafter(moment + moment * 1e-15, std::numeric_limits<double>::max());
    last = moment;
    return moment;
}

// Written with ".", read with either separator.
bool readNumber(const QString &text, TDateTime &value)
{
    bool ok = false;
    value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok;
}

QString bareOf(const QString &jid)
{
    QString user, domain, resource;
    TqxHelper::SplitJid(jid, user, domain, resource);
    return user.isEmpty() ? domain : user + QLatin1Char('@') + domain;
}

QString archiveFileIn(const QString &folder, const QString &jid)
{
    QString user, domain, resource;
    TqxHelper::SplitJid(jid, user, domain, resource);
    return folder + TFileUtils::RemoveInvalidFileNameChars(user + QLatin1Char('@') + domain + QStringLiteral(".xml"));
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Keeps a file that does not parse for the user to look at; false when it could not be moved.
bool moveAside(const QString &path)
{
    const QString aside = path + QStringLiteral(".unreadable-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    return QFile::rename(path, aside);
}

// Adds the entries (oldest first) at the end of a contact's file: only the new lines and the
// root's end tag are written, however large the file is. A file whose end is not the root's end
// tag, or (checkWhole) that does not parse, is moved aside first and never overwritten. Returns
// the bytes written.
qint64 appendToArchive(const QString &path, const std::vector<ArchiveEntry> &added, bool checkWhole)
{
    QString lines;
    for (const ArchiveEntry &e : added)
        lines += entryLine(e);
    const QByteArray bytes = lines.toUtf8() + archiveEnd;
    if (QFileInfo(path).size() > 0) {
        std::vector<ArchiveEntry> entries;
        QString reason;
        bool sound = !checkWhole || readArchive(path, entries, reason);
        QFile file(path);
        if (sound && file.open(QIODevice::ReadWrite)) {
            const qint64 size = file.size();
            const qint64 tailAt = std::max<qint64>(0, size - 256);
            file.seek(tailAt);
            const QByteArray tail = file.read(size - tailAt);
            const qsizetype end = tail.lastIndexOf("</messages>");
            if (end >= 0 && tail.mid(end + 11).trimmed().isEmpty()) {
                file.seek(tailAt + end);
                const qint64 written = file.write(bytes);
                file.resize(file.pos());
                return std::max<qint64>(0, written);
            }
            sound = false;
        }
        file.close();
        if (!sound && !moveAside(path))
            return 0; // never overwrite what could not be kept aside
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(archiveHead + bytes);
    return file.commit() ? archiveHead.size() + bytes.size() : 0;
}

// The archive's writer: messages are archived as they arrive, but their files are written on a
// thread of its own, several messages of a contact in one go, each appended to the file's end.
// What waits to be written is bounded: a flood of messages makes the one who hands them over
// wait for the writer, so neither memory nor the wait at exit grows with the flood. Every other
// read or write of an archive file first waits until what was handed over is written (Flush) and
// holds Files meanwhile. One writer serves all clients of the process (the reading-log upload
// reads the archive from a thread of its own).
class ArchiveWriter {
public:
    static ArchiveWriter &instance()
    {
        static ArchiveWriter writer;
        return writer;
    }
    ~ArchiveWriter()
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join(); // what was handed over is written first
    }

    static constexpr size_t MaxQueued = 2000;

    void Add(const QString &path, ArchiveEntry entry)
    {
        {
            std::unique_lock<std::mutex> g(m_lock);
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
            m_room.wait(g, [this] { return m_queue.size() < MaxQueued; });
            m_queue.emplace_back(path, std::move(entry));
            MostQueued = std::max(MostQueued.load(), int(m_queue.size()));
        }
        m_wake.notify_all();
    }

    std::atomic<qint64> BytesWritten{0};
    std::atomic<int> MostQueued{0};

    // Returns once every message handed over so far is in its file.
    void Flush()
    {
        std::unique_lock<std::mutex> g(m_lock);
        m_idle.wait(g, [this] { return m_queue.empty() && !m_busy; });
    }

    std::mutex Files; // held around every read and write of an archive file

private:
    void run()
    {
        std::unique_lock<std::mutex> g(m_lock);
        for (;;) {
            m_wake.wait(g, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopping, and nothing left to write
            std::deque<std::pair<QString, ArchiveEntry>> batch;
            batch.swap(m_queue);
            m_busy = true;
            g.unlock();
            m_room.notify_all();
            // Each contact's file once, its messages in the order they came.
            std::vector<QString> paths;
            std::vector<std::vector<ArchiveEntry>> perPath;
            for (auto &item : batch) {
                size_t at = 0;
                while (at < paths.size() && paths[at] != item.first)
                    ++at;
                if (at == paths.size()) {
                    paths.push_back(item.first);
                    perPath.emplace_back();
                }
                perPath[at].push_back(std::move(item.second));
            }
            {
                std::lock_guard<std::mutex> files(Files);
                for (size_t i = 0; i < paths.size(); ++i) {
                    // A file is read whole once a run, before the first message is added to it.
                    const bool first = m_checked.insert(paths[i]).second;
                    BytesWritten += appendToArchive(paths[i], perPath[i], first);
                }
            }
            g.lock();
            m_busy = false;
            if (m_queue.empty())
                m_idle.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::condition_variable m_room;
    std::deque<std::pair<QString, ArchiveEntry>> m_queue;
    std::set<QString> m_checked; // writer thread only
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

// Waits for the writer, then holds the archive's files for the caller.
class ArchiveFiles {
public:
    ArchiveFiles() : m_writer(ArchiveWriter::instance())
    {
        m_writer.Flush();
        m_writer.Files.lock();
    }
    ~ArchiveFiles() { m_writer.Files.unlock(); }
    ArchiveFiles(const ArchiveFiles &) = delete;
    ArchiveFiles &operator=(const ArchiveFiles &) = delete;

private:
    ArchiveWriter &m_writer;
};

} // namespace

namespace xmpp {

TqxMessage *TqxMessages::Add()
{
    m_items.push_back(std::make_unique<TqxMessage>());
    return m_items.back().get();
}

void TqxMessages::AddMessage(const TqxMessage &message)
{
    *Add() = message;
}

QString TqxMessages::folder()
{
    if (ArchiveFolder.isEmpty())
        ArchiveFolder = TqxHelper::GetArchiveFolder();
    return withSlash(ArchiveFolder);
}

QString TqxMessages::ArchiveFileOf(const QString &jid)
{
    return archiveFileIn(folder(), jid);
}

QString TqxMessages::DecodeText(const QString &text)
{
    if (text.isEmpty())
        return QString();
    try {
        return Base64ToStr(text.trimmed());
    } catch (const Exception &) {
        return QString();
    }
}

void TqxMessages::LoadFile(const QString &path, bool unpublishedOnly, TDateTime lower, TDateTime upper)
{
    std::vector<ArchiveEntry> entries;
    {
        const ArchiveFiles files;
        if (!QFile::exists(path))
            return;
        QString reason;
        if (!readArchive(path, entries, reason))
            throw EArchiveError(reason);
    }
    // Newest first, whatever the order in the file: messages are appended at its end, files of
    // earlier versions hold them newest first.
    std::vector<std::pair<TDateTime, const ArchiveEntry *>> ordered;
    ordered.reserve(entries.size());
    for (const ArchiveEntry &e : entries) {
        TDateTime added = 0;
        if (!readNumber(e.attribute(QStringLiteral("added")), added))
            throw EArchiveError(QStringLiteral("\"%1\" is not a valid floating point value").arg(e.attribute(QStringLiteral("added"))));
        ordered.emplace_back(added, &e);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[added, entry] : ordered) {
        const ArchiveEntry &e = *entry;
        if ((lower > 0 && added < lower) || (upper > 0 && added > upper))
            continue;
        const bool published = e.attribute(QStringLiteral("published")) == QLatin1String("true");
        if (unpublishedOnly && published)
            continue;
        TqxMessage *m = Add();
        m->To = TqxHelper::StripResource(e.attribute(QStringLiteral("to")));
        m->From = TqxHelper::StripResource(e.attribute(QStringLiteral("from")));
        m->Uuid = e.has(QStringLiteral("uuid")) ? e.attribute(QStringLiteral("uuid")) : TqxHelper::NewMessageUuid(m->From);
        m->Published = published;
        m->Status = e.has(QStringLiteral("status")) ? (e.attribute(QStringLiteral("status")) == QLatin1String("read") ? 0 : 1) : 0;
        m->Added = added;
        m->Subject = DecodeText(e.subject);
        m->Body = DecodeText(e.body);
    }
}

void TqxMessages::SaveMessage(const TqxMessage &message)
{
    const ArchiveFiles files;
    for (const QString &jid : {message.From, message.To}) {
        const QString path = ArchiveFileOf(jid);
        std::vector<ArchiveEntry> entries;
        QString reason;
        if (!QFile::exists(path) || !readArchive(path, entries, reason))
            continue;
        for (size_t i = 0; i < entries.size(); ++i) {
            ArchiveEntry &e = entries[i];
            if (e.attribute(QStringLiteral("uuid")) != message.Uuid)
                continue;
            if (message.Status == 2) {
                entries.erase(entries.begin() + qsizetype(i));
            } else {
                if (message.Status == 0)
                    e.set(QStringLiteral("status"), QStringLiteral("read"));
                else if (message.Status == 1)
                    e.set(QStringLiteral("status"), QStringLiteral("unread"));
                else if (!e.has(QStringLiteral("status")))
                    e.set(QStringLiteral("status"), QString());
                e.set(QStringLiteral("published"), message.Published ? QStringLiteral("true") : QStringLiteral("false"));
            }
            writeArchive(path, entries);
            return;
        }
    }
}

void TqxMessages::SaveAll(bool markPublished)
{
    for (auto &m : m_items) {
        if (markPublished)
            m->Published = true;
        SaveMessage(*m);
    }
}

QString TqxMessages::ExportXml() const
{
    // Friends' texts are outside input: addresses are escaped, and a "]]>" inside a text is split
    // over two sections so that it cannot end the section early.
    const auto cdata = [](const QString &text) {
        return QStringLiteral("<![CDATA[") + QString(text).replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>")) +
               QStringLiteral("]]>");
    };
    QString out = QStringLiteral("<messages>\r\n");
    for (const auto &m : m_items) {
        out += QStringLiteral("<message to=\"") + xmlAttribute(m->To) + QStringLiteral("\" from=\"") + xmlAttribute(m->From) +
               QStringLiteral("\" added=\"") + TqxDateUtils::DateTimeToIso(m->Added) + QStringLiteral("\">\r\n");
        out += QStringLiteral("<subject>") + cdata(m->Subject) + QStringLiteral("</subject>\r\n");
        out += QStringLiteral("<body>") + cdata(m->Body) + QStringLiteral("</body>\r\n");
        out += QStringLiteral("</message>\r\n");
    }
    out += QStringLiteral("</messages>\r\n");
    return out;
}

} // namespace xmpp

TQuillboxJabber::TQuillboxJabber()
{
    SetResource(QStringLiteral("quillbox"));
}

TQuillboxJabber::~TQuillboxJabber()
{
    FlushArchive();
}

QString TQuillboxJabber::ForceServiceDomain(const QString &jid) const
{
    const int at = int(jid.indexOf(QLatin1Char('@')));
    if (AnyDomain && at >= 0)
        return jid;
    return (at >= 0 ? jid.left(at) : jid) + QLatin1Char('@') + (ServiceDomain.isEmpty() ? Host : ServiceDomain);
}

bool TQuillboxJabber::Connected() const
{
    try {
        return TqxJabberClient::Connected();
    } catch (...) {
        return false;
    }
}

void TQuillboxJabber::AddRosterItem(const QString &jid, const QString &group, const QString &name)
{
    TqxJabberClient::AddRosterItem(ForceServiceDomain(jid), group, name);
}

void TQuillboxJabber::UpdateRosterItem(const QString &jid, const TStringList &groups, const QString &name)
{
    TqxJabberClient::UpdateRosterItem(ForceServiceDomain(jid), groups, name);
}

bool TQuillboxJabber::SendMessage(const QString &to, const QString &body, const QString &subject,
                                  const QString &language, int kind)
{
    if (language.length() > 2)
        throw Exception(QStringLiteral("Language needs to be max 2 characters."));
    const QString encodedSubject = StrToBase64(subject);
    const QString encodedBody = StrToBase64(body);
    // The archive says "sent" only of what the server was given.
    if (!TqxJabberClient::SendMessage(to, encodedBody, encodedSubject, language, kind))
        return false;
    if (ArchiveEnabled)
        archive(encodedBody, encodedSubject, QString(), to, 0, true);
    return true;
}

void TQuillboxJabber::IncomingMessage(const QString &body, const QString &subject, const QString &from,
                                      const QString &to, const QString &language, int kind)
{
    if (ArchiveEnabled)
        archive(body, subject, from, to, 1, true);
    TqxJabberClient::IncomingMessage(xmpp::TqxMessages::DecodeText(body), xmpp::TqxMessages::DecodeText(subject), from,
                                     to, language, kind);
}

QString TQuillboxJabber::EnsureArchiveFolder()
{
    const QString folder = ArchiveFolder.isEmpty() ? TqxHelper::GetArchiveFolder() : withSlash(ArchiveFolder);
    QDir().mkpath(folder);
    return folder;
}

void TQuillboxJabber::ArchiveMessage(const QString &body, const QString &subject, const QString &from,
                                     const QString &to, int status)
{
    archive(body, subject, from, to, status, false);
}

void TQuillboxJabber::archive(const QString &body, const QString &subject, const QString &fromIn,
                              const QString &toIn, int status, bool queued)
{
    if (subject.length() <= 4 && body.length() <= 4)
        return;
    const QString folder = EnsureArchiveFolder();
    QString from = fromIn, to = toIn, contact;
    if (from.isEmpty()) {
        from = GetJid();
        to = bareOf(to);
        contact = to;
    } else {
        from = bareOf(from);
        contact = from;
    }
    ArchiveEntry e;
    e.attributes = {{QStringLiteral("published"), QStringLiteral("false")},
                    {QStringLiteral("uuid"), TqxHelper::NewMessageUuid(from)},
                    {QStringLiteral("status"), status == 0 ? QStringLiteral("read") : status == 1 ? QStringLiteral("unread") : QString()},
                    {QStringLiteral("to"), to},
                    {QStringLiteral("from"), from},
                    {QStringLiteral("added"), numberText(archiveMoment())}};
    e.subject = subject;
    e.body = body;
    ArchiveWriter::instance().Add(archiveFileIn(folder, contact), std::move(e));
    if (!queued)
        ArchiveWriter::instance().Flush();
}

void TQuillboxJabber::FlushArchive()
{
    ArchiveWriter::instance().Flush();
}

TQuillboxJabber::TArchiveCounters TQuillboxJabber::ArchiveCounters()
{
    ArchiveWriter &writer = ArchiveWriter::instance();
    return {writer.BytesWritten.load(), writer.MostQueued.load()};
}

std::unique_ptr<xmpp::TqxMessages> TQuillboxJabber::LoadMessagesFrom(const QStringList *contacts, bool unpublishedOnly,
                                                                     TDateTime lower, TDateTime upper)
{
    auto messages = std::make_unique<xmpp::TqxMessages>();
    const QString folder = EnsureArchiveFolder();
    messages->ArchiveFolder = folder;
    if (contacts) {
        for (const QString &c : *contacts)
            messages->LoadFile(archiveFileIn(folder, c), unpublishedOnly, lower, upper);
    } else {
        ArchiveWriter::instance().Flush(); // a contact's first message makes its file
        QStringList files;
        QDirIterator it(folder, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        for (const QString &f : files)
            messages->LoadFile(f, unpublishedOnly, lower, upper);
    }
    return messages;
}

std::unique_ptr<xmpp::TqxMessages> TQuillboxJabber::LoadMessagesBetween(const QStringList *contacts, TDateTime lower,
                                                                        TDateTime upper)
{
    return LoadMessagesFrom(contacts, false, lower, upper);
}

std::unique_ptr<xmpp::TqxMessages> TQuillboxJabber::LoadArchive(const QStringList *contacts)
{
    // "Now" once the messages handed over are written: a message archived a moment ago is not
    // later than it (its time is written to 15 digits, which may round it up).
    FlushArchive();
    return LoadMessagesBetween(contacts, plat::EncodeDate(2006, 1, 1), plat::Now());
}

std::unique_ptr<xmpp::TqxMessages> TQuillboxJabber::LoadContactMessages(const QString &jid, bool unpublishedOnly)
{
    const QStringList contacts{jid};
    return LoadMessagesFrom(&contacts, unpublishedOnly, 0, 0);
}
