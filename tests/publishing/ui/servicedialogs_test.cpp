// The hosted-blog creation dialog and the user profile dialog against the stand-in service:
// what they send, what they show for each answer, and that with no service they send nothing.
#include "core/Md5.h"
#include "platform/ui/Prompter.h"
#include "publishing/QuillboxNet.h"
#include "publishing/ui/formCreateQuillboxBlog.h"
#include "publishing/ui/formUserProperties.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ServiceStandIn.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using qbtest::HttpResponse;
using qbtest::PumpUntil;

// Runs the dialogs against a local service with one known user, "reader". The settings carry the
// service's address and credentials into each dialog, and the prompter records message boxes and
// answers them from its queue, so no box waits for a person.
class ServiceDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.addUser("reader", "secret", "reader@example.org");
        // This is a local copy, so the changes below reach the service only through setUser.
        qbtest::StandInUser u = service.user("reader");
        u.city = "Bergen";
        u.country = "no";
        u.occupation = 3;
        u.interests = "boats";
        u.gpsLong = "5.32";
        u.gpsLat = "60.39";
        u.dob = "1970-04-05T00:00:00";
        service.setUser(u);
        service.start();
        // The address is read after start(), when the service is listening.
        settings.ServiceHost = service.base();
        settings.CommentUser = service.commentUser;
        settings.CommentPassword = service.commentPassword;
        settings.BlogUser = service.blogUser;
        settings.BlogPassword = service.blogPassword;
    }

    // Sends the event straight to the widget, so the focus handling runs before this returns and
    // does not depend on the test window being active on the desktop.
    static void focusIn(QWidget *w)
    {
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(w, &in);
    }
    static void focusOut(QWidget *w)
    {
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(w, &out);
    }

    qbtest::ServiceStandIn service;
    TServiceSettings settings;
    plat::ScopedPrompter prompter;
};

// ---- hosted-blog creation ----

TEST_F(ServiceDialogs, CreationChecksEveryFieldAndListsEveryFailure)
{
    TfrmCreateQuillboxBlog dialog(nullptr, settings);
    // The cases sit on both sides of each limit: three characters fail and four pass. "us er" is
    // long enough and fails only for its space, "a@" lacks a part after the sign, and "a@b" is
    // enough. The messages come in the order of the fields.
    const struct {
        const char *title, *user, *password, *email;
        QStringList messages;
    } cases[] = {
        {"abc", "user1", "pass", "a@b", {"The blog title needs to be at least 4 characters long."}},
        {"abcd", "us er", "pass", "a@b", {"The username needs to be at least 4 characters long and contain no spaces."}},
        {"abcd", "user1", "pas", "a@", {"The password needs to be at least 4 characters long.", "You need to enter a valid email."}},
        {"", "", "", "", {"The blog title needs to be at least 4 characters long.",
                          "The username needs to be at least 4 characters long and contain no spaces.",
                          "The password needs to be at least 4 characters long.", "You need to enter a valid email."}},
        {"abcd", "user1", "pass", "a@b", {}},
    };
    for (const auto &c : cases) {
        dialog.edtBlogTitle->setText(c.title);
        dialog.edtUsername->setText(c.user);
        dialog.edtPassword->setText(c.password);
        dialog.edtEmail->setText(c.email);
        EXPECT_EQ(dialog.Validate(), c.messages) << c.title << "/" << c.user;
    }
    // Several failures: one box with all lines; nothing is sent.
    dialog.edtBlogTitle->clear();
    // This name is both too short and has a space, yet gives one message. With the empty title
    // that makes two, while password and email stay valid from the last case.
    dialog.edtUsername->setText("a b");
    service.clearRequests();
    dialog.btnOkClick();
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].kind, plat::PromptKind::Error);
    // One line break means two lines, one for each failed field, in a single box.
    EXPECT_EQ(prompter->asked[0].text.count(u'\n'), 1);
    EXPECT_TRUE(dialog.edtBlogTitle->styleSheet().contains("255, 193, 193"));
    EXPECT_TRUE(service.requestsTo("/atom/newblog/").isEmpty());
}

TEST_F(ServiceDialogs, CreationFillsTheDomainsAndCreatesTheBlog)
{
    TfrmCreateQuillboxBlog dialog(nullptr, settings);
    dialog.show();
    // The domains arrive from the service after the window is shown, so the test waits for both
    // entries and for the request to end before it fills in the form.
    ASSERT_TRUE(PumpUntil([&] { return dialog.cmbxDomain->count() == 2 && !dialog.Waiting(); }));
    EXPECT_EQ(dialog.cmbxDomain->currentText(), "writers.example");
    dialog.edtBlogTitle->setText("Ann's notes");
    dialog.edtUsername->setText("annblog");
    // A space is allowed in the password, unlike in the user name, and must come through
    // unchanged.
    dialog.edtPassword->setText("pass word");
    dialog.edtEmail->setText("ann@example.org");
    dialog.btnOk->click();
    // The click only starts the request; the window hides when the answer has been handled, so the
    // results are read after that.
    ASSERT_TRUE(PumpUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.BlogUrl, service.blogFeed("annblog"));
    EXPECT_EQ(dialog.Domain, "writers.example");
    EXPECT_EQ(dialog.Password, "pass word");
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, "The Blog at " + service.blogFeed("annblog") + " was created successfully.");
    EXPECT_EQ(service.user("annblog").blogTitle, "Ann's notes");
}

TEST_F(ServiceDialogs, CreationOfAnExistingBlogTakenNameAndFailure)
{
    QString address;
    // Creates the blog directly, without a dialog, so that the name "annblog" is already taken
    // with the password "pass" when the dialogs below use it.
    TCreateQuillboxBlog(settings).CreateBlog("annblog", "pass", "Old title", "blogs.example", "old@example.org", "", address);

    // 200 and "No": the typed values stay, the service's address is taken.
    {
        TfrmCreateQuillboxBlog dialog(nullptr, settings);
        dialog.show();
        ASSERT_TRUE(PumpUntil([&] { return !dialog.Waiting(); }));
        dialog.edtBlogTitle->setText("New title");
        dialog.edtUsername->setText("annblog");
        dialog.edtPassword->setText("pass");
        dialog.edtEmail->setText("new@example.org");
        // The answer has to be waiting before the request goes out, since the question appears
        // while events are being pumped.
        prompter->Queue(plat::mrNo);
        dialog.btnOkClick();
        ASSERT_TRUE(PumpUntil([&] { return !dialog.isVisible(); }));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.BlogTitle, "New title");
        // Even with No the address is the one from the service, because the blog it points to
        // already exists.
        EXPECT_EQ(dialog.BlogUrl, service.blogFeed("annblog"));
        EXPECT_TRUE(prompter->asked.back().text.startsWith("Quillbox has found an existing blog for annblog."));
    }
    // 200 and "Yes": the service's details replace the typed ones.
    {
        TfrmCreateQuillboxBlog dialog(nullptr, settings);
        dialog.show();
        ASSERT_TRUE(PumpUntil([&] { return !dialog.Waiting(); }));
        dialog.edtBlogTitle->setText("New title");
        dialog.edtUsername->setText("annblog");
        dialog.edtPassword->setText("pass");
        dialog.edtEmail->setText("new@example.org");
        prompter->Queue(plat::mrYes);
        dialog.btnOkClick();
        ASSERT_TRUE(PumpUntil([&] { return !dialog.isVisible(); }));
        // The title, email and domain are those given at the creation above, not the ones typed
        // here.
        EXPECT_EQ(dialog.BlogTitle, "Old title");
        EXPECT_EQ(dialog.Email, "old@example.org");
        EXPECT_EQ(dialog.Domain, "blogs.example");
    }
    // 409: the dialog stays open with the message.
    TfrmCreateQuillboxBlog dialog(nullptr, settings);
    dialog.show();
    ASSERT_TRUE(PumpUntil([&] { return !dialog.Waiting(); }));
    dialog.edtBlogTitle->setText("Title");
    dialog.edtUsername->setText("annblog");
    // The same name with a different password is what makes the service refuse, where the matching
    // password led to the question about the existing blog.
    dialog.edtPassword->setText("other");
    dialog.edtEmail->setText("x@example.org");
    // Earlier parts of the test have already added boxes, so the wait below looks for one more
    // than this count.
    const size_t asked = prompter->asked.size();
    dialog.btnOkClick();
    ASSERT_TRUE(PumpUntil([&] { return prompter->asked.size() > asked && !dialog.Waiting(); }));
    EXPECT_EQ(prompter->asked.back().text, "This blog already exists, please choose another username");
    EXPECT_TRUE(dialog.isVisible());

    // A failure offers to try again: "Yes" sends once more, then "No" leaves the dialog open.
    service.force("/atom/newblog/", HttpResponse::withStatus(500), 1);
    dialog.edtUsername->setText("freshname");
    // Only one answer is needed: the forced error applies to a single request, and the repeated
    // one reaches the normal service.
    prompter->Queue(plat::mrYes);
    // This count is also the index of the next box, which must be the question about trying again.
    const size_t before = prompter->asked.size();
    dialog.btnOkClick();
    // The second condition ends the wait if another box follows the question and the dialog stays
    // open, so a failed second try shows up in the checks below and not as a timeout.
    ASSERT_TRUE(PumpUntil([&] { return !dialog.isVisible() || (prompter->asked.size() > before + 1 && !dialog.Waiting()); }));
    EXPECT_TRUE(prompter->asked[before].text.startsWith("Please click 'YES' to try again."));
    EXPECT_FALSE(dialog.isVisible()); // the second try created it
    EXPECT_TRUE(service.user("freshname").hasBlog);
}

TEST_F(ServiceDialogs, WithoutAServiceTheWindowsSaySoAndSendNothing)
{
    TServiceSettings none;
    TfrmCreateQuillboxBlog create(nullptr, none);
    create.show();
    EXPECT_FALSE(create.btnOk->isEnabled());
    EXPECT_TRUE(create.lblStatus->text().contains("not set up"));
    // The profile window still takes a user name and closes with Save, sending nothing.
    TfrmUserProperties profile(nullptr, none);
    profile.SetUserName("reader");
    profile.show();
    EXPECT_TRUE(profile.btnOk->isEnabled());
    EXPECT_FALSE(profile.edtUsername->isReadOnly());
    EXPECT_FALSE(profile.btnUpdate->isEnabled());
    EXPECT_TRUE(profile.lblStatus->text().contains("not set up"));
    QCoreApplication::processEvents();
    // With a service this timer starts when the window is shown and leads to the profile being
    // read; here it must stay off even after pending events have run.
    EXPECT_FALSE(profile.tmrDelay->isActive());
    profile.edtUsername->setText("writer");
    profile.btnOkClick();
    // Save closes the window with the accepted result although nothing was sent, and the typed
    // name is kept for the caller.
    EXPECT_EQ(profile.result(), 1);
    EXPECT_EQ(profile.GetUserName(), "writer");
    EXPECT_TRUE(service.requests().isEmpty());
}

// ---- the user profile ----

TEST_F(ServiceDialogs, ProfileIsReadWhenTheWindowOpensAndSavedBack)
{
    TfrmUserProperties dialog(nullptr, settings);
    dialog.SetUserName("reader");
    // The dialog is given the hex MD5 digest of the password, not the password itself.
    dialog.SetStoredPassword(Md5DigestToHex(Md5OfString("secret")));
    dialog.show();
    EXPECT_TRUE(dialog.tmrDelay->isActive());
    // Calls the timer's handler directly, so the test does not wait for the delay to pass.
    dialog.tmrDelayTimer();
    ASSERT_TRUE(PumpUntil([&] { return !dialog.Waiting(); }));
    EXPECT_TRUE(prompter->asked.empty());
    EXPECT_EQ(dialog.edtCity->text(), "Bergen");
    // The service holds "no" in small letters, and the list entry is still found under "NO".
    EXPECT_EQ(dialog.cmbxCountry->currentData().toString(), "NO");
    // The record's occupation is 3 and the list has three entries with indexes 0 to 2, so the
    // entry is found by its id and not by its position.
    EXPECT_EQ(dialog.cmbxOccupation->currentText(), "Teacher");
    EXPECT_EQ(dialog.cmbxOccupation->count(), 3);
    EXPECT_EQ(dialog.memInterests->toPlainText(), "boats");
    EXPECT_EQ(dialog.edtLongitude->text(), "5.32");
    // The time part of "1970-04-05T00:00:00" is dropped.
    EXPECT_EQ(dialog.dtpDOB->date(), QDate(1970, 4, 5));
    EXPECT_TRUE(dialog.rbMale->isChecked()); // gender is not in the answer: the record's 0

    // Save without touching the password: no new password goes out.
    dialog.edtCity->setText("Tromsø");
    dialog.edtLongitude->setText("not a number");
    dialog.rbFemale->setChecked(true);
    dialog.btnOk->click();
    ASSERT_TRUE(PumpUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(service.user("reader").city, "Tromsø");
    // A longitude that is not a number goes out as 0; it does not stop the save or keep the old
    // 5.32.
    EXPECT_EQ(service.user("reader").gpsLong, "0");
    EXPECT_EQ(service.user("reader").password, "secret");
    // The last request is the save; the earlier read of the profile went to the service before it.
    const QByteArray body = service.requestsTo("/sdk/profile.php").last().body;
    EXPECT_FALSE(body.contains("npwd=")) << body.toStdString();
    // The separators on both sides make this match the whole parameter, so a longer name or value
    // can't pass by accident.
    EXPECT_TRUE(body.contains("&gender=f&")) << body.toStdString();
    EXPECT_TRUE(body.contains("&occupationid=3&")) << body.toStdString();
    // The password box was never visited, so the dialog reports no new password to its caller.
    EXPECT_FALSE(dialog.HasPassword());
}

TEST_F(ServiceDialogs, ProfileAnswersAndPasswordBoxes)
{
    TfrmUserProperties dialog(nullptr, settings);
    dialog.SetUserName("reader");
    // This matches no password, so the read at opening is refused with the message checked below.
    dialog.SetStoredPassword("wrongdigest");
    dialog.show();
    dialog.tmrDelayTimer();
    ASSERT_TRUE(PumpUntil([&] { return !dialog.Waiting(); }));
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, "wrong username/password, please try again");

    // Retrieve needs a password first.
    dialog.btnUpdateClick();
    // The stored digest does not count here: the password must be typed before the profile is
    // requested again.
    EXPECT_EQ(prompter->asked.back().text, "You need to fill in the password before you can retrieve your profile.");

    // The first visit of the password box empties both boxes; leaving it marks it touched.
    dialog.edtPassword->setText("x");
    // The two boxes hold different texts, so the check that both are emptied can't pass on
    // leftovers of only one.
    dialog.edtConfirm->setText("y");
    focusIn(dialog.edtPassword);
    EXPECT_TRUE(dialog.edtPassword->text().isEmpty());
    EXPECT_TRUE(dialog.edtConfirm->text().isEmpty());
    dialog.edtPassword->setText("secret");
    // Leaving the box is what marks it touched; setting the text alone is not the same as a visit
    // by the user.
    focusOut(dialog.edtPassword);
    EXPECT_TRUE(dialog.PasswordTouched());

    // Confirmation differs: both tinted, nothing sent.
    dialog.edtConfirm->setText("Secret");
    // Differs from the password only in the case of one letter, so the comparison must be
    // case-sensitive.
    service.clearRequests();
    dialog.btnOkClick();
    EXPECT_TRUE(dialog.edtConfirm->styleSheet().contains("255, 255, 211"));
    EXPECT_TRUE(service.requests().isEmpty());

    // Retrieve with the typed password reads the profile.
    prompter->Queue(plat::mrYes);
    // The confirmation still differs at this point, which blocks a save but not a retrieval.
    dialog.btnUpdateClick();
    ASSERT_TRUE(PumpUntil([&] { return !dialog.Waiting(); }));
    EXPECT_EQ(dialog.edtCity->text(), "Bergen");
    // The digest of the typed password has replaced the wrong one given at the start.
    EXPECT_EQ(dialog.StoredPassword(), Md5DigestToHex(Md5OfString("secret")));

    // A refused save empties the boxes and stays open.
    service.force("/sdk/profile.php", HttpResponse::withStatus(401), 1);
    // Now equal to the password, so the save passes the dialog's own check and reaches the
    // service, which refuses it once.
    dialog.edtConfirm->setText("secret");
    dialog.btnOkClick();
    ASSERT_TRUE(PumpUntil([&] { return !dialog.Waiting(); }));
    EXPECT_EQ(prompter->asked.back().text, "Username or password is wrong, check the details and try again.");
    EXPECT_TRUE(dialog.edtPassword->text().isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    service.force("/sdk/profile.php", HttpResponse::withStatus(503), 1);
    // The refusal has emptied both boxes, yet this save still goes out and meets the forced 503,
    // whose number appears in the message.
    dialog.btnOkClick();
    ASSERT_TRUE(PumpUntil([&] { return !dialog.Waiting(); }));
    EXPECT_EQ(prompter->asked.back().text, "Unknown error 503, please report this defect (bug) to me :)");
    EXPECT_EQ(prompter->asked.back().kind, plat::PromptKind::Error);
}

TEST_F(ServiceDialogs, ProfileOfANewUserRegistersFirst)
{
    // No user name is set, and this alone makes the dialog treat the user as new.
    TfrmUserProperties dialog(nullptr, settings);
    dialog.show();
    dialog.tmrDelayTimer();
    // The box appears inside the handler itself, before any events are pumped, so it can be
    // checked at once.
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, "You do not have a username specified, please create one by entering the details");
    EXPECT_FALSE(dialog.edtUsername->isReadOnly());
    dialog.edtUsername->setText("newcomer");
    // The visit comes before the typing because the first focus empties both boxes, and the
    // focus-out after it marks the password as touched.
    focusIn(dialog.edtPassword);
    // The ampersand and the spaces would break a form-encoded request if sent as they are, so the
    // password reaches the service whole only when it is encoded.
    dialog.edtPassword->setText("np & pw");
    focusOut(dialog.edtPassword);
    dialog.edtConfirm->setText("np & pw");
    dialog.edtEmail->setText("new@example.org");
    ASSERT_TRUE(PumpUntil([&] { return !dialog.Waiting(); })); // the occupations
    dialog.btnOkClick();
    ASSERT_TRUE(PumpUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(service.user("newcomer").password, "np & pw");
    EXPECT_EQ(service.user("newcomer").email, "new@example.org");
    EXPECT_EQ(dialog.StoredUserName(), "newcomer");
    // The name box was open for typing until now; once the user is registered the name is fixed.
    EXPECT_TRUE(dialog.edtUsername->isReadOnly());
    // The caller gets the digest of the new password, in the same form that SetStoredPassword
    // takes when the dialog is next opened.
    EXPECT_EQ(dialog.GetPasswordHash(), Md5DigestToHex(Md5OfString("np & pw")));
}

} // namespace
