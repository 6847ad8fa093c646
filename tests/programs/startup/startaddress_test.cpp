/*
 * Table-driven checks of three decisions made at startup: which address the command line asks for,
 * how a feed link becomes an address that can be fetched, and how the browser engine is started.
 * Each group pairs a struct for one table row with a parameterised test that passes the row's
 * inputs to one function and compares the answer with the row's expected fields. The functions get
 * their inputs as arguments, so the tests need neither a window nor a running engine. A new
 * situation is added as a row, not as a new test body.
 */
#include "mainwindow/StartUp.h"

#include <gtest/gtest.h>

namespace {

// One row of the command-line table. The name ends up in the test's name, so it must be unique in
// the table and hold just letters, digits or underscores.
struct StartCase {
    const char *name;
    QStringList arguments;
    QString address;
    quint8 kind;
};
// GoogleTest finds this overload through the namespace of its argument, so it must stay beside the
// struct. Without it a failure would show the row as raw bytes.
void PrintTo(const StartCase &c, std::ostream *os) { *os << c.name; }


class StartAddressCases : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartAddressCases, MarkerFoundCaseSensitivelyAndRemovedOnce)
{
    const StartCase &c = GetParam();
    const plat::StartAddress start = plat::ParseStartAddress(c.arguments);
    EXPECT_EQ(start.address, c.address);
    EXPECT_EQ(start.kind, c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, StartAddressCases,
    ::testing::Values(
        StartCase{"NoArgument", {}, "", 0},
        StartCase{"Page", {"http://example.com/a?b=c"}, "http://example.com/a?b=c", 0},
        StartCase{"OnlyFirstArgumentCounts", {"http://example.com/", "feed://other/"}, "http://example.com/", 0},
        StartCase{"FeedMarker", {"feed://example.com/rss.xml"}, "example.com/rss.xml", 1},
        StartCase{"MarkerBeforeAnAddress", {"feed://http://example.com/rss"}, "http://example.com/rss", 1},
        StartCase{"CapitalMarkerIsNoFeed", {"FEED://example.com/rss"}, "FEED://example.com/rss", 0},
        // The lower-case marker makes it a feed, but the removal takes the first marker in any case.
        StartCase{"CapitalMarkerFirst", {"FEED://a.example/?u=feed://b"}, "a.example/?u=feed://b", 1},
        StartCase{"TwoMarkers", {"feed://feed://example.com/rss"}, "feed://example.com/rss", 1},
        StartCase{"MarkerInside", {"http://example.com/?u=feed://x"}, "http://example.com/?u=x", 1}),
    [](const auto &info) { return std::string(info.param.name); });

struct LinkCase {
    const char *name;
    QString link;
    QString address;
};
void PrintTo(const LinkCase &c, std::ostream *os) { *os << c.name; }


class FeedLinkCases : public ::testing::TestWithParam<LinkCase> {};

TEST_P(FeedLinkCases, FeedSchemeBecomesFetchableAddress)
{
    EXPECT_EQ(plat::FeedLinkToAddress(GetParam().link), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(
    Links, FeedLinkCases,
    ::testing::Values(LinkCase{"HostForm", "feed://example.com/rss.xml", "http://example.com/rss.xml"},
                      LinkCase{"CapitalScheme", "FEED://example.com/rss", "http://example.com/rss"},
                      LinkCase{"WrappedHttps", "feed:https://example.com/atom", "https://example.com/atom"},
                      LinkCase{"WrappedHttp", "feed:http://example.com/rss", "http://example.com/rss"},
                      LinkCase{"SlashedHttps", "feed://https://example.com/atom", "https://example.com/atom"},
                      LinkCase{"Doubled", "feed://feed://example.com/rss", "http://example.com/rss"},
                      LinkCase{"DoubledWrapped", "feed://feed:https://example.com/rss", "https://example.com/rss"},
                      LinkCase{"PlainAddressKept", "http://example.com/feed://x", "http://example.com/feed://x"},
                      LinkCase{"NoSchemeKept", "example.com/rss", "example.com/rss"},
                      LinkCase{"FeedAsWordKept", "feeds.example.com/rss", "feeds.example.com/rss"}),
    [](const auto &info) { return std::string(info.param.name); });

// ----- how the browser engine starts ----------------------------------------------------------

struct EngineCase {
    const char *name;
    bool root;
    // Says that the switch is present, whatever its value. Root with this set keeps disableSandbox
    // false, because the user's choice wins.
    bool sandboxSwitchSet;
    QByteArray platform;
    QByteArray flags;
    bool disableSandbox;
    // The complete flag string, not just the addition. Existing flags come first and are joined by
    // one space, and a "--disable-gpu" already there is not repeated.
    QByteArray expectedFlags;
};
void PrintTo(const EngineCase &c, std::ostream *os) { *os << c.name; }

class WebEngineStartCases : public ::testing::TestWithParam<EngineCase> {};

TEST_P(WebEngineStartCases, SandboxOffOnlyForRootAndNoGpuOffscreen)
{
    const EngineCase &c = GetParam();
    const plat::WebEngineStart start = plat::DecideWebEngineStart(c.root, c.sandboxSwitchSet, c.platform, c.flags);
    EXPECT_EQ(start.disableSandbox, c.disableSandbox);
    EXPECT_EQ(start.chromiumFlags, c.expectedFlags);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, WebEngineStartCases,
    ::testing::Values(EngineCase{"UserKeepsSandbox", false, false, "xcb", "", false, ""},
                      EngineCase{"RootWithoutSwitch", true, false, "xcb", "", true, ""},
                      // The user's own switch stays as it is (also "0": the user asked for it).
                      EngineCase{"RootWithSwitchSet", true, true, "xcb", "", false, ""},
                      EngineCase{"OffscreenNoGpu", false, false, "offscreen", "", false, "--disable-gpu"},
                      EngineCase{"OffscreenKeepsFlags", false, false, "offscreen", "--lang=de", false,
                                 "--lang=de --disable-gpu"},
                      EngineCase{"OffscreenNotTwice", false, false, "offscreen", "--disable-gpu", false,
                                 "--disable-gpu"},
                      EngineCase{"DisplayKeepsFlags", false, false, "wayland", "--lang=de", false, "--lang=de"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
