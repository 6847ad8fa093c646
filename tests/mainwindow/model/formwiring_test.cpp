// The main window's small decisions: the application-wide mouse filter, the info panel's hosted
// blog and colour, the help file and the print commands' states.
#include "mainwindow/FormWiring.h"
#include "publishing/BlogSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace form_wiring;
using Action = FilterDecision::Action;

// Plain values go into small decision functions and the returned verdicts are compared, so no
// window, page or printer is needed. The mouse filter is checked with a table in which each row
// starts from an ordinary event and changes just what matters. The blog lookup works on settings
// in a temporary directory, and the remaining functions map flags, numbers or strings straight to
// a result.
TEST(FormWiring, MouseFilterTable)
{
    struct Case {
        const char *name;
        FilterInput in;
        Action action;
        const char *address;
        bool handled;
    };
    // Rows begin with an active window, because an inactive one turns off the filter and would
    // hide the condition under test.
    auto in = [](MouseEvent event, Target target) {
        FilterInput i;
        i.formActive = true;
        i.event = event;
        i.target = target;
        return i;
    };
    // The input is taken by value, so a row changes its own copy and nothing leaks into the next
    // one.
    auto with = [](FilterInput i, auto change) {
        change(i);
        return i;
    };
    // The action and the handled flag are independent. A middle click on a page is kept from the
    // page even when nothing opens, as with a script link, while focusing a list on a mouse move
    // leaves the event to the list. Only http and https addresses open, whatever their case.
    const Case cases[] = {
        {"middle release on a link opens it behind",
         with(in(MouseEvent::MiddleUp, Target::WebView), [](FilterInput &i) { i.linkUnderMouse = " http://a.example/x "; }),
         Action::OpenInBackgroundTab, "http://a.example/x", true},
        {"https too",
         with(in(MouseEvent::MiddleUp, Target::WebView), [](FilterInput &i) { i.linkUnderMouse = "HTTPS://b.example/"; }),
         Action::OpenInBackgroundTab, "HTTPS://b.example/", true},
        {"the press is kept from the page",
         with(in(MouseEvent::MiddleDown, Target::WebView), [](FilterInput &i) { i.linkUnderMouse = "http://a.example/"; }),
         Action::None, "", true},
        {"not on a link: nothing opens, still the window's",
         in(MouseEvent::MiddleUp, Target::WebView), Action::None, "", true},
        {"the hourglass is up: nothing happens",
         with(in(MouseEvent::MiddleUp, Target::WebView),
              [](FilterInput &i) {
                  i.linkUnderMouse = "http://a.example/";
                  // The link alone would open a tab, so this row shows that the busy cursor wins;
                  // the click is still swallowed.
                  i.busyCursor = true;
              }),
         Action::None, "", true},
        {"a script link does not open",
         with(in(MouseEvent::MiddleUp, Target::WebView), [](FilterInput &i) { i.linkUnderMouse = "javascript:alert(1)"; }),
         Action::None, "", true},
        {"a local file does not open",
         with(in(MouseEvent::MiddleUp, Target::WebView), [](FilterInput &i) { i.linkUnderMouse = "file:///etc/passwd"; }),
         Action::None, "", true},
        {"a data address does not open",
         with(in(MouseEvent::MiddleUp, Target::WebView),
              [](FilterInput &i) { i.linkUnderMouse = "data:text/html,<b>x</b>"; }),
         Action::None, "", true},
        {"middle release on a list is the list's", in(MouseEvent::MiddleUp, Target::List), Action::None, "", false},
        {"double click on the tab strip opens a tab", in(MouseEvent::LeftDoubleClick, Target::TabStrip), Action::NewTab,
         "", true},
        {"double click on a page is the page's", in(MouseEvent::LeftDoubleClick, Target::WebView), Action::None, "", false},
        {"moving over a list without focus focuses it", in(MouseEvent::Move, Target::List), Action::Focus, "", false},
        {"a list with the focus keeps it",
         with(in(MouseEvent::Move, Target::List), [](FilterInput &i) { i.targetHasFocus = true; }), Action::None, "", false},
        {"a list editing a cell is left alone",
         with(in(MouseEvent::Move, Target::List), [](FilterInput &i) { i.listEditing = true; }), Action::None, "", false},
        {"moving over a page without focus focuses it", in(MouseEvent::Move, Target::WebView), Action::Focus, "", false},
        {"a page with the focus keeps it",
         with(in(MouseEvent::Move, Target::WebView), [](FilterInput &i) { i.targetHasFocus = true; }), Action::None, "",
         false},
        {"moving over anything else", in(MouseEvent::Move, Target::Other), Action::None, "", false},
        {"another window is active",
         with(in(MouseEvent::MiddleUp, Target::WebView),
              [](FilterInput &i) {
                  // With another window active even a click on a valid link is passed on
                  // unhandled, unlike in the busy case.
                  i.formActive = false;
                  i.linkUnderMouse = "http://a.example/";
              }),
         Action::None, "", false},
        {"another window is active: no focus stealing",
         with(in(MouseEvent::Move, Target::List), [](FilterInput &i) { i.formActive = false; }), Action::None, "", false},
    };
    for (const Case &c : cases) {
        const FilterDecision d = DecideMouseEvent(c.in);
        EXPECT_EQ(d.action, c.action) << c.name;
        EXPECT_EQ(d.address.toStdString(), std::string(c.address)) << c.name;
        EXPECT_EQ(d.handled, c.handled) << c.name;
    }
}

TEST(FormWiring, HostedBlogIsTheFirstBlogOfTheService)
{
    QTemporaryDir dir;
    // QTemporaryDir returns its path without a closing slash, so one is added here.
    TBlogSettings settings(dir.path() + "/");
    EXPECT_EQ(HostedBlogAddress(settings), "") << "no accounts";
    auto *ftp = settings.Blogs.Add<TFtpBlog>();
    ftp->Name = "Own site";
    ftp->Link = "http://own.example/";
    EXPECT_EQ(HostedBlogAddress(settings), "") << "a blog of one's own site is not hosted";
    // The type of the blog decides, not its address. The FTP blog stands first in the list and is
    // skipped, and of the two hosted ones the earlier wins.
    auto *hosted = settings.Blogs.Add<TAtomQuillboxBlog>();
    hosted->Name = "Hosted";
    hosted->Link = "http://ann.quillbox.example/";
    auto *second = settings.Blogs.Add<TAtomQuillboxBlog>();
    second->Name = "Second";
    second->Link = "http://second.quillbox.example/";
    EXPECT_EQ(HostedBlogAddress(settings), "http://ann.quillbox.example/");
}

TEST(FormWiring, StopOrRefreshShows)
{
    // Stop shows when stopping is possible or refreshing is not, and refresh shows exactly when
    // stop does not, so one button is visible in all four combinations.
    const struct {
        bool refresh, stop, showStop, showRefresh;
    } cases[] = {
        {true, false, false, true},  // idle
        {false, true, true, false},  // loading
        {true, true, true, false},   // stop wins
        {false, false, true, false}, // neither: stop, as at the start
    };
    for (const auto &c : cases) {
        const StopRefreshButtons b = StopRefresh(c.refresh, c.stop);
        EXPECT_EQ(b.showStop, c.showStop) << c.refresh << c.stop;
        EXPECT_EQ(b.showRefresh, c.showRefresh) << c.refresh << c.stop;
    }
}

TEST(FormWiring, ColoursHelpFileAndPrintStates)
{
    // Each part keeps two digits, so 0x0a gives "0a". In the next value the top byte ff is dropped
    // and 123456 remains.
    EXPECT_EQ(HtmlColour(0x0a0b0c), "#0a0b0c");
    EXPECT_EQ(HtmlColour(0xff123456), "#123456") << "alpha is not a colour";

    // An empty setting falls back to a file below the program's directory; a given path is
    // returned as it is.
    EXPECT_EQ(HelpFile("", "/opt/run"), "/opt/run/help/MarloHelp.chm");
    EXPECT_EQ(HelpFile("/usr/share/doc/qb/help.chm", "/opt/run"), "/usr/share/doc/qb/help.chm");

    // Printing needs both the flag and a real address. The blank page is recognised without regard
    // to case.
    EXPECT_FALSE(CanPrint(false, "http://a.example/"));
    EXPECT_FALSE(CanPrint(true, ""));
    EXPECT_FALSE(CanPrint(true, "About:Blank"));
    EXPECT_TRUE(CanPrint(true, "http://a.example/"));
    EXPECT_TRUE(CanPrint(true, "quillbox://page/3")) << "an article page prints too";
}
