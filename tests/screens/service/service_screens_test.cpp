// Pictures of the hosted-blog creation dialog and the user profile dialog, filled from the
// stand-in service.
#include "core/Md5.h"
#include "platform/ui/Prompter.h"
#include "publishing/ui/formCreateQuillboxBlog.h"
#include "publishing/ui/formUserProperties.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screens.h"
#include "tests/support/ServiceStandIn.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(ServiceScreens, Dialogs)
{
    qbtest::PrepareScreens();
    plat::ScopedPrompter prompter;
    qbtest::ServiceStandIn service;
    qbtest::StandInUser u;
    u.name = "reader";
    u.password = "secret";
    u.email = "reader@example.org";
    u.city = "Bergen";
    u.state = "Vestland";
    u.postalCode = "5003";
    u.country = "NO";
    u.occupation = 3;
    u.interests = "Boats, birds and the long light of June evenings.";
    u.gpsLong = "5.32";
    u.gpsLat = "60.39";
    u.dob = "1970-04-05T00:00:00";
    service.setUser(u);
    service.start();
    TServiceSettings settings;
    settings.ServiceHost = service.base();
    settings.BlogUser = service.blogUser;
    settings.BlogPassword = service.blogPassword;

    TfrmCreateQuillboxBlog create(nullptr, settings);
    create.show();
    // A timeout ends the test here, so no picture is saved of a dialog with a missing or
    // half-filled domain list.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return create.cmbxDomain->count() == 2 && !create.Waiting(); }));
    create.edtBlogTitle->setText("Notes from the reading desk");
    create.edtUsername->setText("reader");
    create.edtPassword->setText("secret");
    create.edtEmail->setText("reader@example.org");
    EXPECT_FALSE(qbtest::SaveScreen(&create, "frmCreateQuillboxBlog").isEmpty());

    TfrmUserProperties profile(nullptr, settings);
    profile.SetUserName("reader");
    // The digest is made from the same plain text as u.password above; change one and the other
    // must follow.
    profile.SetStoredPassword(Md5DigestToHex(Md5OfString("secret")));
    profile.show();
    profile.tmrDelayTimer();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !profile.Waiting(); }));
    // An empty list means the profile loaded without asking or telling the user anything.
    EXPECT_TRUE(prompter->asked.empty());
    EXPECT_FALSE(qbtest::SaveScreen(&profile, "frmUserProperties").isEmpty());

    TServiceSettings none;
    TfrmUserProperties offline(nullptr, none);
    EXPECT_FALSE(qbtest::SaveScreen(&offline, "frmUserProperties_noservice").isEmpty());
}

} // namespace
