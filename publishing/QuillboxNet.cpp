/*
 * Sends the service's HTTP requests and turns the answers into lists, profiles or status numbers.
 * The TQuillboxNet calls check that the settings are configured, build a form or query, pass it
 * through request, which reports progress to OnStatus, and then parse the XML or hand back the
 * HTTP status; UploadFile sends its own multipart body instead. TCreateQuillboxBlog works behind
 * digest authentication: an unauthenticated request fetches the challenge, and a second client
 * repeats the call with the computed header. Status 0 means that no HTTP answer came or, in
 * several methods, that nothing was attempted.
 */
#include "publishing/QuillboxNet.h"

#include "core/qxDateUtils.h"
#include "platform/xml/XmlDocument.h"
#include "publishing/HttpDigest.h"

#include <QUrl>

#include <algorithm>

namespace {

const QString kForm = QStringLiteral("application/x-www-form-urlencoded");

// Serves the progress texts only; an address without a host gives "".
QString hostOf(const QString &url)
{
    return QUrl(url).host();
}

// Shortest decimal text of up to 15 significant digits, with '.' whatever the locale says: the
// service reads numbers, not the user's writing of them.
QString decimalText(double value)
{
    // Zero gives "0", never an empty text, so ProfileFields sends a coordinate of 0 instead of
    // dropping it.
    return QString::number(value, 'g', 15);
}

// "%" and two hexadecimal digits become that byte; a malformed or zero escape is dropped; "+" stays.
QString percentDecodePiece(const QString &piece)
{
    // Decoding works on bytes, since one character can span several escapes: "%C3%A9" becomes two
    // bytes, and only the final fromUtf8 joins them into one letter.
    const QByteArray in = piece.toUtf8();
    QByteArray out;
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        bool ok = false;
        // Both digits must lie inside the text; a "%" too close to the end leaves ok false. Then,
        // as with "%zz", only the percent sign goes and the characters behind it are copied as
        // ordinary text: "%zz" gives "zz", "%41" gives "A".
        const int value = i + 2 < in.size() ? in.mid(i + 1, 2).toInt(&ok, 16) : 0;
        if (ok && value != 0) {
            out += char(value);
            i += 2;
        } else if (ok) {
            // "%00" is skipped together with its digits, so no zero byte gets into the result.
            i += 2;
        }
    }
    return QString::fromUtf8(out);
}

} // namespace

// UploadBody puts this between the parts and UploadFile names it in the Content-Type header; both
// must use the same value, or the receiver cannot find the part.
const QByteArray TQuillboxNet::UploadBoundary = "---------------------------98942870323811";

TQuillboxNet::TQuillboxNet(const TServiceSettings &settings) : m_settings(settings) {}

TQuillboxNet::~TQuillboxNet() = default;

void TQuillboxNet::status(const QString &text)
{
    if (OnStatus)
        OnStatus(this, text);
}

// Each call gets a client of its own, so headers and credentials set here never carry over to the
// next request. basic adds the comment account's user and password. Callers get the whole answer
// and judge the status themselves.
svc::TAnswer TQuillboxNet::request(const QString &method, const QString &url, const QByteArray &body,
                                   const QString &contentType, bool basic)
{
    std::unique_ptr<plat::HttpClient> client = svc::NewClient(m_settings);
    client->setRequestHeader(QStringLiteral("Accept"), QStringLiteral("text/xml"));
    if (basic)
        client->setBasicAuth(m_settings.CommentUser, m_settings.CommentPassword);
    status(QStringLiteral("Connecting to %1...").arg(hostOf(url)));
    svc::TAnswer answer = svc::Send(*client, method, url, body, contentType);
    // Only status 0 is reported as an error text; an HTTP refusal such as 404 still counts as a
    // connection. "Connected" and "Disconnected" both come after Send has returned, so a handler
    // sees them back to back.
    if (answer.Status == 0) {
        status(answer.Error);
    } else {
        status(QStringLiteral("Connected"));
        status(QStringLiteral("Disconnected"));
    }
    return answer;
}

// Returns the HTTP status. Missing configuration and a request without an answer both give 400, so
// a caller never sees 0 here, unlike in SendMessage and SaveProfile, and cannot tell these cases
// from a 400 sent by the service.
int TQuillboxNet::RegisterCommentUser(const QString &userName, const QString &password, const QString &email)
{
    if (!m_settings.Configured())
        return 400;
    const QByteArray form = svc::BuildForm({{QStringLiteral("username"), svc::U(userName)},
                                            {QStringLiteral("password"), password},
                                            {QStringLiteral("quillboxid"), QuillboxId},
                                            {QStringLiteral("email"), email}});
    const svc::TAnswer a = request(QStringLiteral("POST"), m_settings.ServiceAddress(QStringLiteral("/comments/newuser/newuser.php")),
                                   form, kForm, true);
    return a.Status == 0 ? 400 : a.Status;
}

// No value means that the service is not configured, the request failed, the answer was blank or
// an id was not a number. An answer that is not XML gives an empty list instead, so callers have
// to handle both.
std::optional<QList<TQuillboxNet::TOccupation>> TQuillboxNet::GetOccupations()
{
    if (!m_settings.Configured())
        return std::nullopt;
    const svc::TAnswer a = request(QStringLiteral("GET"), m_settings.ServiceAddress(QStringLiteral("/sdk/occupations.php")),
                                   QByteArray(), QString(), false);
    if (!a.Ok() || a.Body.trimmed().isEmpty())
        return std::nullopt;
    QList<TOccupation> list;
    plat::XmlDocument doc;
    if (!doc.loadBytes(a.Body))
        return list;
    // The path matches occupation elements at any depth, so the name of the root does not matter.
    for (const plat::XmlNode &node : doc.documentElement().selectNodes(QStringLiteral("//occupation"))) {
        bool ok = false;
        const int id = node.getAttribute(QStringLiteral("id")).trimmed().toInt(&ok);
        // One id that is not a whole number, an empty one included, discards the entire list
        // rather than that entry.
        if (!ok)
            return std::nullopt;
        const QString name = node.text();
        // Names that differ only in case count as one and the first keeps its id: "Teacher" with 3
        // followed by "teacher" with 9 leaves 3.
        const bool known = std::any_of(list.begin(), list.end(), [&name](const TOccupation &o) {
            return o.Name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            list.append({name, id});
    }
    // Sorting ignores case too, so "artist" comes before "Baker"; a plain comparison would put all
    // capitals first.
    std::stable_sort(list.begin(), list.end(), [](const TOccupation &a, const TOccupation &b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    return list;
}

// Every failure gives an empty list, the same result as an address without users. Names keep the
// order of the answer, and repeated ones stay.
QStringList TQuillboxNet::GetUserNames(const QString &email)
{
    QStringList names;
    if (!m_settings.Configured())
        return names;
    const svc::TAnswer a = request(QStringLiteral("POST"), m_settings.ServiceAddress(QStringLiteral("/sdk/getusername.php")),
                                   svc::BuildForm({{QStringLiteral("email"), svc::U(email)}}), kForm, false);
    if (!a.Ok() || a.Body.trimmed().isEmpty())
        return names;
    plat::XmlDocument doc;
    if (!doc.loadBytes(a.Body))
        return names;
    for (const plat::XmlNode &node : doc.documentElement().selectNodes(QStringLiteral("/quillbox/username")))
        names << node.text();
    return names;
}

// Returns the HTTP status as it came; 0 stands for missing configuration as well as for a request
// without an answer.
int TQuillboxNet::SendMessage(const QString &userName, const QString &sender, const QString &recipient,
                              const QString &htmlBody, const QString &plainBody, const QString &subject)
{
    if (!m_settings.Configured())
        return 0;
    const QByteArray form = svc::BuildForm({{QStringLiteral("messageusername"), svc::U(userName)},
                                            {QStringLiteral("messageto"), svc::U(recipient)},
                                            {QStringLiteral("messagefrom"), svc::U(sender)},
                                            {QStringLiteral("messagebodyhtml"), svc::U(htmlBody)},
                                            {QStringLiteral("messagebodyplain"), svc::U(plainBody)},
                                            {QStringLiteral("messagesubject"), svc::U(subject)}});
    return request(QStringLiteral("POST"), m_settings.ServiceAddress(QStringLiteral("/sendmessage.php")), form, kForm, false)
        .Status;
}

// status is set on every path, 0 when nothing was sent. A null result together with status 200
// means that the answer arrived but could not be loaded as a profile.
std::unique_ptr<TUserProfile> TQuillboxNet::GetProfile(const QString &userName, const QString &passwordDigest, int &status)
{
    status = 0;
    if (!m_settings.Configured())
        return nullptr;
    // Both values are encoded: a name with "&" or "#" must not change the query.
    const QString url = m_settings.ServiceAddress(QStringLiteral("/sdk/profile.php?pusername=")) + svc::U(userName)
                        + QStringLiteral("&ppwd=") + svc::U(passwordDigest);
    const svc::TAnswer a = request(QStringLiteral("GET"), url, QByteArray(), QString(), false);
    status = a.Status;
    if (a.Status != 200)
        return nullptr;
    auto profile = std::make_unique<TUserProfile>();
    // A loading error ends here, and the half-filled profile is destroyed with it; status stays
    // 200.
    try {
        profile->LoadFromXml(QString::fromUtf8(a.Body));
    } catch (const std::exception &) {
        return nullptr;
    }
    return profile;
}

// Builds the form fields of SaveProfile in a fixed order, with the values already encoded. A
// gender other than 0, 1 or 2 leaves its text empty, and the field is then left out.
std::vector<std::pair<QString, QString>> TQuillboxNet::ProfileFields(const TUserProfile &p)
{
    QString gender;
    if (p.Gender == 0)
        gender = QStringLiteral("m");
    else if (p.Gender == 1)
        gender = QStringLiteral("f");
    else if (p.Gender == 2)
        gender = QStringLiteral("s");
    const std::vector<std::pair<QString, QString>> all = {
        {QStringLiteral("pusername"), p.UserName},
        {QStringLiteral("npwd"), p.NewPassword},
        {QStringLiteral("ppwd"), p.CurrentPassword},
        {QStringLiteral("email"), p.Email},
        {QStringLiteral("city"), p.City},
        {QStringLiteral("country"), p.Country},
        {QStringLiteral("timezone"), p.TimeZone},
        {QStringLiteral("postalcode"), p.PostalCode},
        {QStringLiteral("state"), p.State},
        {QStringLiteral("profileid"), QString::number(p.Id)},
        {QStringLiteral("occupationid"), QString::number(p.Occupation)},
        {QStringLiteral("interests"), p.Interests},
        {QStringLiteral("dob"), TqxDateUtils::DateTimeToIso(p.DateOfBirth)},
        {QStringLiteral("gender"), gender},
        {QStringLiteral("longitude"), decimalText(p.Gps.Longitude)},
        {QStringLiteral("latitude"), decimalText(p.Gps.Latitude)},
    };
    std::vector<std::pair<QString, QString>> out;
    // Empty values are not sent at all, so clearing a text in the profile sends no empty field for
    // it. Numbers are never empty: an Id of 0 goes out as "0".
    for (const auto &f : all)
        if (!f.second.isEmpty())
            out.emplace_back(f.first, svc::U(f.second));
    return out;
}

int TQuillboxNet::SaveProfile(const TUserProfile &profile)
{
    if (!m_settings.Configured())
        return 0;
    return request(QStringLiteral("POST"), m_settings.ServiceAddress(QStringLiteral("/sdk/profile.php")),
                   svc::BuildForm(ProfileFields(profile)), kForm, false)
        .Status;
}

// One file part in multipart form: for the user "ann" the file name is "ann.xml". The empty line
// ends the part's headers, and the line break after the document belongs to the closing boundary,
// not to the content. The closing boundary carries "--" on both sides.
QByteArray TQuillboxNet::UploadBody(const QString &userName, const QString &document)
{
    QByteArray body;
    body += "--" + UploadBoundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + userName.toUtf8() + ".xml\"\r\n";
    body += "Content-Type: text/plain\r\n";
    body += "\r\n";
    body += document.toUtf8() + "\r\n";
    body += "--" + UploadBoundary + "--\r\n";
    return body;
}

// Bypasses request, so no Accept header is set and "Connected" is not reported. The address comes
// from WebAddress, not ServiceAddress. Returns the HTTP status, or 0 when not configured or not
// answered.
int TQuillboxNet::UploadFile(const QString &userName, const QString &document)
{
    if (!m_settings.Configured())
        return 0;
    std::unique_ptr<plat::HttpClient> client = svc::NewClient(m_settings);
    status(QStringLiteral("Connecting to %1...").arg(hostOf(m_settings.WebAddress(QString()))));
    const svc::TAnswer a = svc::Send(*client, QStringLiteral("POST"), m_settings.WebAddress(QStringLiteral("/sdk/upload.php")),
                                     UploadBody(userName, document),
                                     QStringLiteral("multipart/form-data; boundary=") + QString::fromLatin1(UploadBoundary));
    status(a.Status == 0 ? a.Error : QStringLiteral("Disconnected"));
    return a.Status;
}

// ---------------------------------------------------------------------------------------------

TCreateQuillboxBlog::TCreateQuillboxBlog(const TServiceSettings &settings) : m_settings(settings) {}

// The first request goes out without credentials, and any answer but 401 is final. After a 401 the
// request is repeated once; a second refusal is returned to the caller, not tried again.
svc::TAnswer TCreateQuillboxBlog::getWithDigest(const QString &url)
{
    std::unique_ptr<plat::HttpClient> probe = svc::NewClient(m_settings);
    svc::TAnswer a = svc::Send(*probe, QStringLiteral("GET"), url);
    if (a.Ok() || a.Status != 401)
        return a;
    // The digest is computed over the method and the request URI, so both must match the request
    // that follows; the URI is taken from the first answer.
    const QString line = TqxHttpDigest().AnswerChallenge(QStringLiteral("GET"), m_settings.BlogUser, m_settings.BlogPassword,
                                                         a.RequestUri, a.Challenge());
    if (line.isEmpty())
        return a; // a challenge that cannot be answered safely stays a refusal
    std::unique_ptr<plat::HttpClient> client = svc::NewClient(m_settings);
    svc::AddHeaderLine(*client, line);
    return svc::Send(*client, QStringLiteral("GET"), url);
}

// The default domain comes first, so callers can preselect index 0. No value means not configured
// or a status other than 200; an answer that is not XML gives an empty list.
std::optional<QStringList> TCreateQuillboxBlog::GetDomains()
{
    if (!m_settings.Configured())
        return std::nullopt;
    const svc::TAnswer a = getWithDigest(m_settings.ServiceAddress(QStringLiteral("/atom/newblog/domains.php")));
    if (a.Status != 200)
        return std::nullopt;
    QStringList domains;
    plat::XmlDocument doc;
    if (!doc.loadBytes(a.Body))
        return domains;
    for (const plat::XmlNode &node : doc.documentElement().selectNodes(QStringLiteral("/domains/domain"))) {
        // Domains a, b and c with b as default give b, a, c.
        if (node.getAttribute(QStringLiteral("default")) == QLatin1String("true"))
            domains.prepend(node.text());
        else
            domains.append(node.text());
    }
    return domains;
}

// Cuts at "&" before decoding, so an escaped "%26" stays inside its piece: "My%20Blog&a%26b" gives
// "My Blog" and "a&b". Pieces that are blank after trimming are left out.
QStringList TCreateQuillboxBlog::SplitDetails(const QString &answer)
{
    QString text = answer;
    // The pair is replaced first; otherwise one line break would turn into two spaces.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    QStringList out;
    for (const QString &piece : text.split(u'&')) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            out << percentDecodePiece(trimmed);
    }
    return out;
}

// Returns 201 with blogAddress from the Location header, or 200 after asking for the details
// separately; other values are the status of the step that stopped, with 0 for missing
// configuration. Title, Domain and Email change only on the 200 path, and blogAddress keeps its
// old value when nothing was received for it.
int TCreateQuillboxBlog::CreateBlog(const QString &userName, const QString &password, const QString &title,
                                    const QString &domain, const QString &email, const QString &r, QString &blogAddress)
{
    if (!m_settings.Configured())
        return 0;
    const QString url = m_settings.SecretAddress(QStringLiteral("/atom/newblog/"));
    std::unique_ptr<plat::HttpClient> probeClient = svc::NewClient(m_settings);
    // Fetches the challenge only; the form with the new user's data is not sent until there is an
    // answer to it.
    const svc::TAnswer probe = svc::Send(*probeClient, QStringLiteral("GET"), url);
    if (probe.Ok())
        return 0; // the service asks no credentials: nothing is created
    if (probe.Status != 401)
        return probe.Status;

    // The probe was a GET, but the digest must name POST, the method of the request that will
    // carry it.
    const QString line = TqxHttpDigest().AnswerChallenge(QStringLiteral("POST"), m_settings.BlogUser, m_settings.BlogPassword,
                                                         probe.RequestUri, probe.Challenge());
    if (line.isEmpty())
        return probe.Status;
    std::unique_ptr<plat::HttpClient> client = svc::NewClient(m_settings);
    svc::AddHeaderLine(*client, line);
    const QByteArray form = svc::BuildForm({{QStringLiteral("u"), svc::U(userName)},
                                            {QStringLiteral("p"), svc::U(password)},
                                            {QStringLiteral("d"), svc::U(domain)},
                                            {QStringLiteral("t"), svc::U(title)},
                                            {QStringLiteral("e"), svc::U(email)},
                                            {QStringLiteral("r"), svc::U(r)}});
    const svc::TAnswer post = svc::Send(*client, QStringLiteral("POST"), url, form, kForm);
    if (post.Status == 201) {
        blogAddress = post.Header(QStringLiteral("Location"));
        return 201;
    }
    if (post.Status == 200) {
        // The query is appended after SecretAddress has built the address, which is why the path
        // already ends in "?". getWithDigest runs its own challenge, as the header made for the
        // POST does not fit this request.
        const svc::TAnswer details = getWithDigest(m_settings.SecretAddress(QStringLiteral("/atom/newblog/getDetails.php?"))
                                                   + QStringLiteral("u=") + svc::U(userName) + QStringLiteral("&p=")
                                                   + svc::U(password));
        if (details.Ok()) {
            const QStringList pieces = SplitDetails(QString::fromUtf8(details.Body));
            // Pieces count by position: title, address, domain, email. A shorter answer leaves the
            // remaining values as they were.
            if (pieces.size() > 0)
                Title = pieces[0];
            if (pieces.size() > 1)
                blogAddress = pieces[1];
            if (pieces.size() > 2)
                Domain = pieces[2];
            if (pieces.size() > 3)
                Email = pieces[3];
        }
    }
    // This is the status of the POST; failing to get the details does not change it, so 200 can
    // come back with blogAddress untouched.
    return post.Status;
}
