/*
 * Builds, saves and loads XML documents through TCustomXML and TCustomRSS and checks what callers
 * can read afterwards. LoadFromUrl takes a file name as well as an http address and reports a
 * failure through ErrorCode, ErrorLine and ErrorReason instead of an exception. Whether a feed was
 * found shows in Channel, which is null until AddChannel or a successful load fills it. The http
 * cases use a local test server, so they need no outside network.
 */
#include "core/CustomXML.h"
#include "tests/support/HttpTestServer.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(CustomXML, NewDocumentHoldsOnlyTheDeclaration)
{
    TCustomXML withHeader;
    EXPECT_EQ(withHeader.GetXml().trimmed(), "<?xml version=\"1.0\"?>");
    TCustomXML empty(false);
    EXPECT_EQ(empty.GetXml().trimmed(), "");
}

TEST(CustomXML, ChannelHeaderInOrderAndSaved)
{
    TCustomRSS rss;
    rss.AddChannel("T", "L", "D");
    const QString xml = rss.GetXml();
    EXPECT_NE(xml.indexOf("<rss version=\"2\"><channel><title>T</title><link>L</link><description>D</description></channel></rss>"), -1)
        << xml.toStdString();
    // Root is the channel element here and not the rss element round it.
    EXPECT_EQ(rss.Root, rss.Channel);

    rss.SaveToFile("channel.xml");
    TCustomRSS back;
    back.LoadFromUrl("channel.xml");
    EXPECT_EQ(back.ErrorCode, 0);
    ASSERT_FALSE(back.Channel.isNull());
    EXPECT_EQ(back.Channel.selectSingleNode("link").text(), "L");
}

TEST(CustomXML, LoadFromUrlRecordsFailuresWithoutRaising)
{
    qbtest::HttpTestServer server;
    server.serve("/good.xml", qbtest::HttpResponse::ok("<rss version=\"2.0\"><channel><title>x</title></channel></rss>", "text/xml"));
    server.serve("/broken.xml", qbtest::HttpResponse::ok("<rss>\n<channel></rss>", "text/xml"));
    server.start();

    TCustomRSS good;
    good.LoadFromUrl(server.url("/good.xml"));
    EXPECT_EQ(good.ErrorCode, 0);
    EXPECT_FALSE(good.Channel.isNull());

    TCustomRSS broken;
    broken.LoadFromUrl(server.url("/broken.xml"));
    EXPECT_NE(broken.ErrorCode, 0);
    EXPECT_EQ(broken.ErrorLine, 2);
    EXPECT_FALSE(broken.ErrorReason.isEmpty());

    TCustomRSS silent;
    // Nothing listens on this port, so the connection itself fails and no reply is ever parsed.
    silent.LoadFromUrl(QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(qbtest::HttpTestServer::unusedPort()));
    EXPECT_NE(silent.ErrorCode, 0);
    EXPECT_TRUE(silent.Channel.isNull());
}
