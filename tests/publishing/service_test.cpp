// The Digest answer and the client of the maker's web service, against the stand-in service on
// 127.0.0.1: the bytes of every request and the handling of the service's answers.
#include "publishing/HttpDigest.h"
#include "publishing/QuillboxNet.h"
#include "tests/support/ServiceStandIn.h"
#include "tests/support/TestCertificate.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qbtest::HttpResponse;
using qbtest::ServiceStandIn;

// Reads the parameters of an Authorization line with the parser made for challenges, after cutting
// off the header name up to the first colon. Without a colon indexOf gives -1, so the whole line
// is parsed. The result is empty if no scheme is found.
QMap<QString, QString> authParams(const QString &line)
{
    QMap<QString, QString> out;
    const QList<TqxHttpDigest::TChallenge> c = TqxHttpDigest::ParseChallenges(line.mid(line.indexOf(u':') + 1));
    return c.isEmpty() ? out : c.first().Params;
}

// ---- Digest ----

TEST(HttpDigest, Rfc2617WorkedExample)
{
    // The client nonce is passed in here. AnswerChallenge picks a new one for each line, and the
    // response hash could then not be compared with a fixed text.
    const QString line = TqxHttpDigest().BuildAuthorization("GET", "Mufasa", "Circle Of Life", "testrealm@host.com",
                                                            "/dir/index.html", "dcd98b7102dd2f0e8b11d0f600bfb0c093", "auth",
                                                            "MD5", "5ccc069c403ebaf9f0171e9517f40e41", "0a4f113b");
    EXPECT_EQ(line.toStdString(),
              "Authorization: Digest username=\"Mufasa\", realm=\"testrealm@host.com\", "
              "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", uri=\"/dir/index.html\", algorithm=MD5, "
              "response=\"6629fae49393a05397450978507c4ef1\", qop=auth, nc=00000001, cnonce=\"0a4f113b\", "
              "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"");
}

TEST(HttpDigest, ChallengeIsReadWithQuotedValuesWholeAndFromTheDigestScheme)
{
    // The Basic line has a realm and a nonce of its own, so values taken from the wrong scheme
    // show up. The Digest realm contains a comma, which must not end the value, and its parameter
    // name is capitalised, which must not matter.
    const QString challenge = "Basic realm=\"first realm\", nonce=\"basicnonce\"\n"
                              "Digest Realm=\"My blogs, all\", qop=\"auth,auth-int\", nonce=\"abc\", opaque=\"op\", stale=false";
    const QString line = TqxHttpDigest().AnswerChallenge("GET", "u", "p", "/x", challenge);
    const QMap<QString, QString> p = authParams(line);
    EXPECT_EQ(p.value("realm"), "My blogs, all");
    EXPECT_EQ(p.value("nonce"), "abc");
    // The challenge offers "auth,auth-int"; the answer has to name the single method it used.
    EXPECT_EQ(p.value("qop"), "auth");
    EXPECT_TRUE(line.contains("qop=auth, ")) << line.toStdString(); // bare, not quoted
    EXPECT_EQ(p.value("opaque"), "op");
    EXPECT_EQ(p.value("cnonce").size(), 16);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{16}$").match(p.value("cnonce")).hasMatch());
    // Recomputes the response independently: the hash of user, realm and password, then nonce,
    // count, client nonce and qop, then the hash of method and URI. As the realm is part of the
    // first hash, a realm cut at its comma would give a different response.
    const QString ha1 = ServiceStandIn::md5("u:My blogs, all:p"), ha2 = ServiceStandIn::md5("GET:/x");
    EXPECT_EQ(p.value("response"), ServiceStandIn::md5(ha1 + ":abc:00000001:" + p.value("cnonce") + ":auth:" + ha2));
    EXPECT_FALSE(line.contains("stale"));

    // Two lines in a row carry different client nonces.
    const QString again = TqxHttpDigest().AnswerChallenge("GET", "u", "p", "/x", challenge);
    EXPECT_NE(authParams(again).value("cnonce"), p.value("cnonce"));
}

TEST(HttpDigest, QuotesInValuesCannotEndAParameter)
{
    // The user name contains a quote followed by what looks like a realm parameter. Unless the
    // quote is escaped, the name would end after "a" and the reader would find the realm "x"
    // instead of "r".
    const QString line = TqxHttpDigest().BuildAuthorization("GET", "a\"b, realm=\"x", "p", "r", "/", "n", "auth", "MD5");
    EXPECT_EQ(authParams(line).value("username"), "a\"b, realm=\"x");
    EXPECT_EQ(authParams(line).value("realm"), "r");
}

TEST(HttpDigest, ChallengeWithoutDigestGivesEmptyValues)
{
    // The realm "b" belongs to the Basic scheme and must not slip into the Digest answer.
    const QMap<QString, QString> p = authParams(TqxHttpDigest().AnswerChallenge("GET", "u", "p", "/x", "Basic realm=\"b\""));
    EXPECT_EQ(p.value("realm"), "");
    EXPECT_EQ(p.value("nonce"), "");
}

// ---- the service client ----

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.addUser("reader", "secret pw", "reader@example.org");
        service.start();
        settings.ServiceHost = service.base();
        settings.CommentUser = service.commentUser;
        settings.CommentPassword = service.commentPassword;
        settings.BlogUser = service.blogUser;
        settings.BlogPassword = service.blogPassword;
        settings.Salt = service.salt;
    }

    ServiceStandIn service;
    TServiceSettings settings;
};

TEST_F(ServiceTest, RegisterCommentUserSendsTheFormWithBasicAuthentication)
{
    TQuillboxNet net(settings);
    net.QuillboxId = "{1234-abcd}";
    EXPECT_EQ(net.RegisterCommentUser("new user", "pass word&x=1", "n@example.org"), 201);
    const QList<qbtest::HttpRequest> sent = service.requestsTo("/comments/newuser/newuser.php");
    // Exactly one request, and it was accepted: the Basic credentials go out with the first
    // attempt and do not wait for a 401.
    ASSERT_EQ(sent.size(), 1);
    // The user name is URL-encoded, then form-encoded; the password only form-encoded.
    EXPECT_EQ(sent[0].body.toStdString(),
              "username=new%2520user&password=pass%20word%26x%3D1&quillboxid={1234-abcd}&email=n@example.org");
    EXPECT_EQ(sent[0].header("User-Agent"), "Quillbox 0.9");
    EXPECT_EQ(sent[0].header("Accept"), "text/xml");
    EXPECT_EQ(sent[0].header("Content-Type"), "application/x-www-form-urlencoded");
    ASSERT_TRUE(service.hasUser("new user"));
    EXPECT_EQ(service.user("new user").password, "pass word&x=1");
    // The name is taken now.
    EXPECT_EQ(net.RegisterCommentUser("new user", "x", ""), 409);
}

TEST_F(ServiceTest, FailuresGiveTheStatusesOfEachCall)
{
    settings.CommentPassword = "wrong";
    TQuillboxNet net(settings);
    EXPECT_EQ(net.RegisterCommentUser("a", "b", ""), 401);

    service.force("/sendmessage.php", HttpResponse::withStatus(500, "broken"));
    EXPECT_EQ(net.SendMessage("reader", "me", "you@example.org", "<b>x</b>", "x", "s"), 500);

    // No answer at all: a dropped connection.
    HttpResponse drop = HttpResponse::ok(QByteArray(4000, 'x'));
    // The connection breaks off during the answer. SendMessage reports this as 0 but
    // RegisterCommentUser as 400, so a caller of the latter cannot tell a lost connection from a
    // request the service rejected.
    drop.dropConnection = true;
    service.force("/sendmessage.php", drop);
    EXPECT_EQ(net.SendMessage("reader", "me", "you@example.org", "x", "x", "s"), 0);
    service.force("/comments/newuser/newuser.php", drop);
    EXPECT_EQ(net.RegisterCommentUser("a", "b", ""), 400);

    // No service at all: nothing is sent anywhere.
    TServiceSettings none;
    TQuillboxNet offline(none);
    // The count is taken before the offline calls and compared after them, which shows that none
    // of them fell back to this service. Each call has its own failure value: 0, no list, or a
    // null profile.
    const int before = int(service.requests().size());
    EXPECT_EQ(offline.SendMessage("reader", "me", "you", "x", "x", "s"), 0);
    EXPECT_FALSE(offline.GetOccupations().has_value());
    int status = -1;
    EXPECT_EQ(offline.GetProfile("reader", "x", status), nullptr);
    EXPECT_EQ(offline.UploadFile("reader", "<alldata/>"), 0);
    EXPECT_EQ(service.requests().size(), before);
}

TEST_F(ServiceTest, OccupationsAreSortedWithoutDuplicatesAndBadAnswersGiveNoneOrEmpty)
{
    service.occupations.append({9, "engineer"});
    TQuillboxNet net(settings);
    const auto list = net.GetOccupations();
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 3);
    // Sorting ignores case too: by character code the capital "E" would come before the small "a".
    EXPECT_EQ((*list)[0].Name, "artist");
    EXPECT_EQ((*list)[1].Name, "Engineer");
    EXPECT_EQ((*list)[1].Id, 1);
    EXPECT_EQ((*list)[2].Name, "Teacher");

    // No list and an empty list are different results. An empty body, an id that is not a number
    // and an error status give no list, while a body that is not XML gives a list without entries.
    const struct {
        HttpResponse answer;
        bool hasList;
    } cases[] = {
        {HttpResponse::ok(""), false},
        {HttpResponse::ok("this is <no xml"), true},
        {HttpResponse::ok("<o><occupation id=\"x\">A</occupation></o>"), false},
        {HttpResponse::withStatus(500, "<o/>"), false},
    };
    for (const auto &c : cases) {
        service.force("/sdk/occupations.php", c.answer);
        const auto got = net.GetOccupations();
        EXPECT_EQ(got.has_value(), c.hasList) << c.answer.body.toStdString();
        // The optional may only be dereferenced when it holds a list.
        if (got && c.hasList)
            EXPECT_TRUE(got->isEmpty());
    }
}

TEST_F(ServiceTest, UserNamesOfAnEmail)
{
    service.addUser("second", "pw", "reader@example.org");
    TQuillboxNet net(settings);
    QStringList names = net.GetUserNames("reader@example.org");
    // Sorted here so that the test does not depend on the order in which the service names the
    // users.
    names.sort();
    EXPECT_EQ(names, QStringList({"reader", "second"}));
    // Encoded twice: "@" becomes %40 and then %2540. The first pass also encodes the dot, which
    // ordinary URL encoding leaves alone, so "." ends as %252E.
    EXPECT_EQ(service.requestsTo("/sdk/getusername.php").last().body, "email=reader%2540example%252Eorg");
    service.force("/sdk/getusername.php", HttpResponse::ok("<broken"));
    EXPECT_TRUE(net.GetUserNames("reader@example.org").isEmpty());
}

TEST_F(ServiceTest, MessageFieldsAreEncodedTwice)
{
    TQuillboxNet net(settings);
    // The sender is passed before the recipient, but the form below carries messageto before
    // messagefrom. Swapping the two arguments would still compile, as both are strings.
    EXPECT_EQ(net.SendMessage("reader", "me@x", "you@y", "<p>a & b</p>", "a & b", "Hi there"), 200);
    EXPECT_EQ(service.requestsTo("/sendmessage.php").last().body.toStdString(),
              "messageusername=reader&messageto=you%2540y&messagefrom=me%2540x"
              "&messagebodyhtml=%253Cp%253Ea%2520%2526%2520b%253C%252Fp%253E&messagebodyplain=a%2520%2526%2520b"
              "&messagesubject=Hi%2520there");
    ASSERT_EQ(service.messages().size(), 1);
    EXPECT_EQ(service.messages()[0].value("messagebodyhtml"), "<p>a & b</p>");
}

TEST_F(ServiceTest, ProfileIsReadWithEncodedQueryAndSavedWithoutEmptyFields)
{
    qbtest::StandInUser u = service.user("reader");
    u.city = "Bergen";
    u.country = "NO";
    u.occupation = 3;
    u.interests = "boats & birds";
    service.setUser(u);

    TQuillboxNet net(settings);
    QStringList statuses;
    // Collects each status text, so that the loop below can check that the password hash in the
    // query never reaches one of them.
    net.OnStatus = [&statuses](TQuillboxNet *, const QString &s) { statuses << s; };
    int status = 0;
    std::unique_ptr<TUserProfile> profile = net.GetProfile("reader", ServiceStandIn::md5("secret pw"), status);
    EXPECT_EQ(status, 200);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->City, "Bergen");
    EXPECT_EQ(profile->Interests, "boats & birds");
    EXPECT_EQ(profile->Occupation, 3);
    EXPECT_EQ(service.requestsTo("/sdk/profile.php").last().query,
              "pusername=reader&ppwd=" + ServiceStandIn::md5("secret pw"));
    for (const QString &s : statuses)
        EXPECT_FALSE(s.contains(ServiceStandIn::md5("secret pw")));

    // A name with "&" stays one value.
    EXPECT_EQ(net.GetProfile("a&ppwd=x", "y", status), nullptr);
    EXPECT_EQ(status, 401);
    // Without encoding, the "&" in the name would start a second ppwd parameter. In the query,
    // values are encoded once, not twice as in the form bodies.
    EXPECT_EQ(service.requestsTo("/sdk/profile.php").last().query, "pusername=a%26ppwd%3Dx&ppwd=y");

    // A 200 whose answer cannot be read gives no profile.
    service.force("/sdk/profile.php", HttpResponse::ok("<profile"));
    // Status 200 can come together with a null profile, so callers have to check the pointer and
    // not only the status.
    EXPECT_EQ(net.GetProfile("reader", ServiceStandIn::md5("secret pw"), status), nullptr);
    EXPECT_EQ(status, 200);

    // Save: no city, so no city field at all.
    profile->City.clear();
    profile->UserName = "reader";
    profile->CurrentPassword = ServiceStandIn::md5("secret pw");
    profile->Gender = 1;
    // Coordinates are written with a dot and encoded twice: 5.25 gives 5%252E25, and -60.5 gives
    // %252D60%252E5 because the minus sign is encoded as well.
    profile->Gps.Longitude = 5.25;
    profile->Gps.Latitude = -60.5;
    EXPECT_EQ(net.SaveProfile(*profile), 200);
    const QByteArray body = service.requestsTo("/sdk/profile.php").last().body;
    EXPECT_FALSE(body.contains("city=")) << body.toStdString();
    // No new password was set, so its field is left out just like the empty city.
    EXPECT_FALSE(body.contains("npwd=")) << body.toStdString();
    EXPECT_TRUE(body.startsWith("pusername=reader&ppwd=")) << body.toStdString();
    EXPECT_TRUE(body.contains("&gender=f&longitude=5%252E25&latitude=%252D60%252E5")) << body.toStdString();
    EXPECT_TRUE(body.contains("&interests=boats%2520%2526%2520birds&")) << body.toStdString();
    EXPECT_EQ(service.user("reader").gpsLat, "-60.5");

    profile->CurrentPassword = "wrong";
    EXPECT_EQ(net.SaveProfile(*profile), 401);
}

TEST_F(ServiceTest, UploadIsOneMultipartFileOnTheWebHost)
{
    ServiceStandIn web;
    web.start();
    settings.WebHost = web.base();
    TQuillboxNet net(settings);
    EXPECT_EQ(net.UploadFile("reader", "<alldata>\r</alldata>"), 200);
    ASSERT_EQ(web.uploads().size(), 1);
    EXPECT_TRUE(service.requestsTo("/sdk/upload.php").isEmpty());
    const qbtest::HttpRequest sent = web.requestsTo("/sdk/upload.php").first();
    EXPECT_EQ(sent.header("Content-Type"), "multipart/form-data; boundary=---------------------------98942870323811");
    // Each delimiter line is the boundary from the header with two more dashes in front, and the
    // last one has two behind as well. The single CR inside the document is sent unchanged; the CR
    // LF after it belongs to the multipart format.
    EXPECT_EQ(sent.body.toStdString(),
              "-----------------------------98942870323811\r\n"
              "Content-Disposition: form-data; name=\"file\"; filename=\"reader.xml\"\r\n"
              "Content-Type: text/plain\r\n"
              "\r\n"
              "<alldata>\r</alldata>\r\n"
              "-----------------------------98942870323811--\r\n");
    web.force("/sdk/upload.php", HttpResponse::withStatus(503));
    EXPECT_EQ(net.UploadFile("reader", "x"), 503);
}

TEST_F(ServiceTest, HttpsServiceIsVerifiedAgainstTheCertificateFile)
{
    QTemporaryDir dir;
    const QString cert = dir.filePath("cert.pem"), key = dir.filePath("key.pem");
    qbtest::WriteSelfSignedCertificate(cert, key);
    ServiceStandIn secure(cert, key);
    secure.start();
    TServiceSettings s = settings;
    s.ServiceHost = secure.base();
    ASSERT_TRUE(s.ServiceHost.startsWith("https://"));
    // Without the certificate file the server is not trusted and nothing reaches it.
    EXPECT_FALSE(TQuillboxNet(s).GetOccupations().has_value());
    // The connection fails during the TLS handshake, before any request is sent, so the server has
    // nothing to record.
    EXPECT_TRUE(secure.requestsTo("/sdk/occupations.php").isEmpty());
    s.CaFile = cert;
    EXPECT_TRUE(TQuillboxNet(s).GetOccupations().has_value());
}

// ---- blog creation ----

TEST_F(ServiceTest, DomainsComeWithTheDefaultFirstAfterADigestRetry)
{
    TCreateQuillboxBlog create(settings);
    const auto domains = create.GetDomains();
    ASSERT_TRUE(domains.has_value());
    // The service lists blogs.example first, as the check without a default domain shows below.
    // The default, writers.example, is moved to the front.
    EXPECT_EQ(*domains, QStringList({"writers.example", "blogs.example"}));
    const auto sent = service.requestsTo("/atom/newblog/domains.php");
    // The first request goes out without credentials and is answered with a challenge; the second
    // repeats it with the Digest line made from that challenge.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_FALSE(sent[0].hasHeader("Authorization"));
    EXPECT_TRUE(sent[1].header("Authorization").startsWith("Digest username=\"newblog\""));

    service.defaultDomain.clear(); // document order then
    EXPECT_EQ(*create.GetDomains(), QStringList({"blogs.example", "writers.example"}));

    TServiceSettings wrong = settings;
    wrong.BlogPassword = "not it";
    EXPECT_FALSE(TCreateQuillboxBlog(wrong).GetDomains().has_value());
}

TEST_F(ServiceTest, CreateBlogAnswersCreatedExistingAndTaken)
{
    TCreateQuillboxBlog create(settings);
    QString address;
    EXPECT_EQ(create.CreateBlog("newbie", "pw 1", "My Blog", "writers.example", "n@example.org", "", address), 201);
    EXPECT_EQ(address, service.blogFeed("newbie"));
    const auto posts = service.requestsTo("/atom/newblog/");
    // A GET without a body fetches the challenge first, so the form with the new user's password
    // is sent only once, in the authenticated POST.
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[0].method, "GET");
    EXPECT_EQ(posts[1].method, "POST");
    // The values are encoded twice: the space in "pw 1" becomes %20 and then %2520. The empty last
    // field is still sent as "r=", unlike the empty fields of a profile, which are dropped.
    EXPECT_EQ(posts[1].body.toStdString(), "u=newbie&p=pw%25201&d=writers%252Eexample&t=My%2520Blog&e=n%2540example%252Eorg&r=");
    EXPECT_EQ(authParams(posts[1].header("Authorization")).value("uri"), "/atom/newblog/");

    // The same user again: 200 and the existing blog's details.
    TCreateQuillboxBlog again(settings);
    address.clear();
    EXPECT_EQ(again.CreateBlog("newbie", "pw 1", "Other", "blogs.example", "x@example.org", "", address), 200);
    // Title, domain and email now hold the values of the existing blog as the service returned
    // them, not the ones passed to this call.
    EXPECT_EQ(again.Title, "My Blog");
    EXPECT_EQ(address, service.blogFeed("newbie"));
    EXPECT_EQ(again.Domain, "writers.example");
    EXPECT_EQ(again.Email, "n@example.org");

    // Someone else's name.
    EXPECT_EQ(again.CreateBlog("newbie", "other", "T", "d", "e", "", address), 409);

    // A probe that is answered without a challenge creates nothing.
    service.force("/atom/newblog/", HttpResponse::ok("open"));
    // Clears the earlier requests, so the count below covers only the probe and shows that no POST
    // followed it.
    service.clearRequests();
    EXPECT_EQ(again.CreateBlog("third", "pw", "T", "d", "e", "", address), 0);
    EXPECT_EQ(service.requests().size(), 1);
    service.force("/atom/newblog/", HttpResponse::withStatus(500), 1);
    // An error status on the probe is handed to the caller as it is, whereas a success without a
    // challenge gives 0.
    EXPECT_EQ(again.CreateBlog("third", "pw", "T", "d", "e", "", address), 500);
    EXPECT_FALSE(service.hasUser("third"));

    // A wrong blog-creation password: the retried POST is refused.
    TServiceSettings wrong = settings;
    wrong.BlogPassword = "nope";
    EXPECT_EQ(TCreateQuillboxBlog(wrong).CreateBlog("fourth", "pw", "T", "d", "e", "", address), 401);
}

TEST(CreateQuillboxBlogDetails, PiecesAreSplitTrimmedAndDecoded)
{
    // Shows the rules for one piece after another: line breaks around "dom" are trimmed, the empty
    // piece disappears, and in the last one %41 becomes "A", the null character is dropped and "+"
    // stays a plus instead of turning into a space.
    EXPECT_EQ(TCreateQuillboxBlog::SplitDetails("My%20Blog&http://a/&dom\r\n&%41%00b+c"),
              QStringList({"My Blog", "http://a/", "dom", "Ab+c"}));
    // An empty title shifts the rest forward.
    EXPECT_EQ(TCreateQuillboxBlog::SplitDetails("&http://a/&dom&e"), QStringList({"http://a/", "dom", "e"}));
}

TEST_F(ServiceTest, StaleOrReplayedNonceAndWrongUriAreRefused)
{
    // The stand-in's own check: a header answers one request, for its URI only.
    plat::HttpClient probe;
    // This client never gets an Authorization line, so each of its requests brings a fresh
    // challenge. The headers under test go on clients of their own.
    svc::TAnswer a = svc::Send(probe, "GET", service.base() + "/atom/newblog/domains.php");
    ASSERT_EQ(a.Status, 401);
    // The answer is computed for "/atom/newblog/" but sent to domains.php. The URI is part of the
    // hash and of the header, so it must not open another address.
    const QString line = TqxHttpDigest().AnswerChallenge("GET", "newblog", service.blogPassword, "/atom/newblog/", a.Challenge());
    plat::HttpClient wrongUri;
    svc::AddHeaderLine(wrongUri, line);
    EXPECT_EQ(svc::Send(wrongUri, "GET", service.base() + "/atom/newblog/domains.php").Status, 401);

    a = svc::Send(probe, "GET", service.base() + "/atom/newblog/domains.php");
    const QString good = TqxHttpDigest().AnswerChallenge("GET", "newblog", service.blogPassword, a.RequestUri, a.Challenge());
    // Has to come after the answer was computed: the credentials and the URI are right, and only
    // the age of the nonce can cause the refusal.
    service.staleNonces();
    plat::HttpClient stale;
    svc::AddHeaderLine(stale, good);
    const svc::TAnswer refused = svc::Send(stale, "GET", service.base() + "/atom/newblog/domains.php");
    EXPECT_EQ(refused.Status, 401);
    // In Digest, stale=true says that only the nonce has expired, so a client may retry with the
    // new one without asking for the password again.
    EXPECT_TRUE(refused.Challenge().contains("stale=true"));

    a = svc::Send(probe, "GET", service.base() + "/atom/newblog/domains.php");
    const QString once = TqxHttpDigest().AnswerChallenge("GET", "newblog", service.blogPassword, a.RequestUri, a.Challenge());
    plat::HttpClient first, replay;
    svc::AddHeaderLine(first, once);
    // Both clients carry the identical line with the same nonce and count. Whichever is sent first
    // uses it up, so the second gets 401.
    svc::AddHeaderLine(replay, once);
    EXPECT_EQ(svc::Send(first, "GET", service.base() + "/atom/newblog/domains.php").Status, 200);
    EXPECT_EQ(svc::Send(replay, "GET", service.base() + "/atom/newblog/domains.php").Status, 401);
}

} // namespace
