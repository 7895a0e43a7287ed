#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/RetrievalCycle.h"
#include "app/RetrievalMessages.h"
#include "config/LiveSettings.h"
#include "support/DialogRecorder.h"
#include "support/Files.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#ifndef _WIN32
#include "support/NginxServer.h"
#include "support/ScopedEnv.h"
#include "support/TlsCertificates.h"
#endif
#include "text/PageConversion.h"

using namespace zelvo;
namespace zt = zelvo::testing;
using app::FailureReason;
using app::TRetrievalCycle;

using zelvo::testing::Slurp;

namespace {

// The dialog's controls and the strip, as plain fields.
class FakeHost : public config::TRetrievalInputs, public app::TTickerView {
public:
    std::string sites[4];
    bool enabled[4] = {false, true, true, true};
    std::string proxyHost, proxyPort, testURL, urlCaption, sizeCaption, tickerCaption, title;
    bool cancelEnabled = false;
    bool captionTimer = false;
    int closes = 0;
    std::vector<bool> cancelHistory;
    std::vector<std::string> fetched;  // the address of every fetch begun

    std::string SiteURL(int site) const override { return sites[site]; }
    bool SiteEnabled(int site) const override { return enabled[site]; }
    void SetSiteEnabled(int site, bool on) override { enabled[site] = on; }
    std::string ProxyHostText() const override { return proxyHost; }
    std::string ProxyPortText() const override { return proxyPort; }
    std::string TestURL() const override { return testURL; }
    void SetTestURL(const std::string& url) override { testURL = url; }
    void SetCurrentURLCaption(const std::string& c) override {
        urlCaption = c;
        fetched.push_back(c.substr(1));
    }
    void SetPageSizeCaption(const std::string& c) override { sizeCaption = c; }
    void SetRetrievalCancelEnabled(bool on) override {
        cancelEnabled = on;
        cancelHistory.push_back(on);
    }
    void SetTickerCaption(const std::string& c) override {
        tickerCaption = c;
        plainCaption = false;
    }
    void SetPlainTickerCaption(const std::string& c) override {
        tickerCaption = c;
        plainCaption = true;
    }
    bool plainCaption = false;
    void SetOfferedFeeds(const std::vector<std::string>& f) override { feeds = f; }
    std::vector<std::string> feeds;

    void SetApplicationTitle(const std::string& t) override { title = t; }
    void SetCaptionTimerEnabled(bool on) override { captionTimer = on; }
    void SetExplainTimerEnabled(bool) override {}
    void ProcessMessages() override {}
};

class Retrieval : public ::testing::Test {
protected:
    zt::TempDir dir;
    zt::DialogRecorder boxes;
    FakeHost host;
    app::TTickerScroller scroller{host};
    platform::WindowTimer timerRetrieve{1250};
    http::THttpCli client;
    TRetrievalCycle cycle{client, host, scroller, host, timerRetrieve};

    void SetUp() override {
        cycle.OnTimeOut = [this] { ++host.closes; };
        config::Live() = {};
        config::Live().RetrievalInterval = 15;
        cycle.FilesDir = dir.Path() + "/";
    }
    std::string Log() { return Slurp(dir / "Zelv.Log"); }
    std::string Url(const zt::LoopbackServer& server, const std::string& path) {
        return "http://127.0.0.1:" + server.PortText() + path;
    }
};

zt::LoopbackServer::Handler Serve(std::string response) {
    return [response](zt::LoopbackServer::Conn& c) {
        c.ReadRequest();
        c.Write(response);
    };
}

}  // namespace

TEST_F(Retrieval, SitesRotateSkippingDisabledOnes) {
    host.enabled[2] = false;
    EXPECT_EQ(cycle.NextEnabledSite(0), 1);
    EXPECT_EQ(cycle.NextEnabledSite(1), 3);
    EXPECT_EQ(cycle.NextEnabledSite(3), 1);
    host.enabled[1] = false;
    EXPECT_EQ(cycle.NextEnabledSite(0), 3);
    EXPECT_EQ(cycle.NextEnabledSite(3), 3);
    host.enabled[3] = false;
    EXPECT_EQ(cycle.NextEnabledSite(0), -1);
}

TEST_F(Retrieval, TheFirstTickFetchesAtOnceThenEveryIntervalMinutes) {
    config::Live().RetrievalInterval = 3;
    host.sites[1] = host.sites[2] = host.sites[3] = "  ";  // empty: no network, only the warning
    cycle.timerRetrieveTimer();
    EXPECT_EQ(timerRetrieve.Interval(), 60000u);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "URL for this site is empty, check Configuration Dialog.   ");
    EXPECT_EQ(boxes.beeps.size(), 1u);
    EXPECT_TRUE(host.captionTimer);
    EXPECT_EQ(cycle.CurrentSite, 1);
    cycle.timerRetrieveTimer();
    cycle.timerRetrieveTimer();
    EXPECT_EQ(boxes.boxes.size(), 1u);
    cycle.timerRetrieveTimer();
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(cycle.CurrentSite, 2);
}

TEST_F(Retrieval, ManualRetrievalIsASingleShot) {
    config::Live().AutoRetrievalOn = false;
    host.sites[1] = " ";
    timerRetrieve.SetEnabled(true);
    cycle.timerRetrieveTimer();
    EXPECT_FALSE(timerRetrieve.Enabled());
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(Retrieval, WithNoSiteEnabledSiteOneIsSwitchedOnAndTaken) {
    host.enabled[1] = host.enabled[2] = host.enabled[3] = false;
    host.sites[1] = "";
    cycle.timerRetrieveTimer();
    EXPECT_TRUE(host.enabled[1]);
    EXPECT_EQ(cycle.CurrentSite, 1);
}

TEST_F(Retrieval, APageIsFetchedLoggedConvertedAndScrolled) {
    config::Live().PageReading = "Classic";
    const std::string body = "<html><body><p>Loopback &amp; news</p></body></html>";
    zt::LoopbackServer server(Serve("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + body));
    host.sites[1] = Url(server, "/news.html#top");
    scroller.ScrollPos = 40;
    cycle.timerRetrieveTimer();

    EXPECT_EQ(cycle.txtWorking, Url(server, "/news.html"));
    EXPECT_EQ(scroller.TickerText, text::PageToTickerText(body));
    EXPECT_EQ(Slurp(dir / "WebPage.txt"), scroller.TickerText + "\r\n");
    EXPECT_EQ(scroller.ScrollPos, 1);
    EXPECT_TRUE(host.captionTimer);
    EXPECT_EQ(host.urlCaption, " " + Url(server, "/news.html"));
    EXPECT_EQ(host.sizeCaption, " Bytes: " + std::to_string(scroller.TickerText.size()))
        << "an ASCII text has as many characters as bytes";
    EXPECT_EQ(host.tickerCaption, " Connecting to " + Url(server, "/news.html") + "...");
    EXPECT_EQ(host.title, "Zelvo");
    EXPECT_EQ(host.cancelHistory, (std::vector<bool>{true, false}));
    EXPECT_FALSE(cycle.RetrievalBusy);
    EXPECT_FALSE(cycle.KeyLatch);
    EXPECT_TRUE(boxes.boxes.empty());

    std::string log = Log();
    EXPECT_NE(log.find("cmd> GET /news.html HTTP/1.0\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("text/html => news.html\r\nDocument = news.html\r\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("RequestDone Error = 0\r\nStatusCode = 200\r\nhdr>HTTP/1.0 200 "
                       "OK\r\nhdr>Content-Type: text/html\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
}

TEST_F(Retrieval, TheResponsesCharsetDecidesAndThePageFileIsUtf8) {
    config::Live().PageReading = "Classic";
    // ISO-8859-5 bytes that are not UTF-8, and a page declaring something else.
    const std::string body = "<meta charset=koi8-r><p>\xC0\xD0\xD4 \xE9</p>";
    zt::LoopbackServer server(
        Serve("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=ISO-8859-5\r\n\r\n" + body));
    host.sites[1] = Url(server, "/ru.html");
    cycle.timerRetrieveTimer();
    EXPECT_EQ(scroller.TickerText, "  \u0420\u0430\u0434 \u0449  ");
    EXPECT_EQ(Slurp(dir / "WebPage.txt"), scroller.TickerText + "\r\n");
    EXPECT_EQ(host.sizeCaption, " Bytes: 9") << "characters, not bytes";
    EXPECT_TRUE(cycle.Headlines.empty());
}

TEST_F(Retrieval, APageWithoutAContentTypeIsNotReadByTheLastPagesCharset) {
    config::Live().PageReading = "Classic";
    zt::LoopbackServer japanese(Serve(
        "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=shift_jis\r\n\r\n<p>\x82\xA0</p>"));
    zt::LoopbackServer plain(Serve("HTTP/1.0 200 OK\r\n\r\n<p>caf\xC3\xA9</p>"));
    host.testURL = Url(japanese, "/");
    cycle.RetrieveTestURL();
    EXPECT_EQ(scroller.TickerText, "  \u3042  ");
    host.testURL = Url(plain, "/");
    cycle.RetrieveTestURL();
    EXPECT_EQ(scroller.TickerText, "  caf\u00E9  ");
}

TEST_F(Retrieval, AFeedShowsItsHeadlinesAndKnowsTheirLinks) {
    const std::string feed =
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?><rss version=\"2.0\"><channel>"
        "<title>Loopback \x93news\x94</title><item><title>One</title>"
        "<link>http://127.0.0.1/1</link></item></channel></rss>";
    zt::LoopbackServer server(
        Serve("HTTP/1.0 200 OK\r\nContent-Type: application/rss+xml\r\n\r\n" + feed));
    host.sites[1] = Url(server, "/feed");
    cycle.timerRetrieveTimer();
    EXPECT_EQ(scroller.TickerText,
              std::string(" Loopback \u201Cnews\u201D") + text::kHeadlineSeparator + "One  ");
    EXPECT_EQ(Slurp(dir / "WebPage.txt"), scroller.TickerText + "\r\n");
    ASSERT_EQ(cycle.Headlines.size(), 1u);
    EXPECT_EQ(cycle.Headlines[0].link, "http://127.0.0.1/1");
    EXPECT_TRUE(host.captionTimer);
}

TEST_F(Retrieval, ARelocatedFeedsRelativeLinksOpenAbsolute) {
    // Served as HTML, with a blank line before the declaration and a link
    // that names no host: still a feed, its links resolved where it ended up.
    const std::string feed =
        "\n<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Releases</title>"
        "<item><title>v3.9.0</title><link>/releases/tag/v3.9.0</link></item>"
        "<item xml:base=\"notes/\"><title>Notes</title><link>n1.html</link></item>"
        "</channel></rss>";
    zt::LoopbackServer target(Serve("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + feed));
    zt::LoopbackServer first(
        Serve("HTTP/1.0 302 Moved\r\nLocation: " + Url(target, "/project/feed.xml") + "\r\n\r\n"));
    host.enabled[2] = host.enabled[3] = false;
    host.sites[1] = Url(first, "/old.xml");
    cycle.timerRetrieveTimer();
    std::vector<std::string> links;
    for (const text::THeadline& h : cycle.Headlines)
        links.push_back(h.link);
    EXPECT_EQ(links, (std::vector<std::string>{Url(target, "/releases/tag/v3.9.0"),
                                               Url(target, "/project/notes/n1.html")}));
}

TEST_F(Retrieval, ASecondSuccessLogsTheHeadersOfBoth) {
    zt::LoopbackServer server(Serve("HTTP/1.0 200 OK\r\nX-Run: a\r\n\r\n<p>one</p>"));
    host.testURL = Url(server, "/");
    cycle.RetrieveTestURL();
    cycle.RetrieveTestURL();
    std::string log = Log();
    auto first = log.find("hdr>X-Run: a");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("hdr>X-Run: a", first + 1), std::string::npos);
}

TEST_F(Retrieval, ANotFoundPageIsReportedAndLogged) {
    zt::LoopbackServer server(Serve("HTTP/1.0 404 Not Found\r\n\r\nmissing"));
    host.testURL = Url(server, "/gone#part");
    cycle.RetrieveTestURL();
    EXPECT_EQ(host.testURL, Url(server, "/gone"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              "Unable to retrieve URL, not Found.     \n" + Url(server, "/gone"))
        << "the message as it always read, the failed address below it";
    EXPECT_EQ(boxes.boxes[0].caption, "Warning");
    EXPECT_EQ(boxes.boxes[0].lasting, TRetrievalCycle::kFailureBox);
    EXPECT_EQ(host.tickerCaption, " Zelvo");
    EXPECT_FALSE(host.captionTimer);
    EXPECT_TRUE(scroller.TickerText.empty());
    std::string log = Log();
    EXPECT_NE(log.find("GET Failed !\r\nStatusCode   = 404\r\nReasonPhrase = Not Found\r\n"),
              std::string::npos)
        << log;
    EXPECT_FALSE(cycle.RetrievalBusy);
}

TEST_F(Retrieval, ARefusedConnectionIsReported) {
    host.testURL = "http://127.0.0.1:" + std::to_string(zt::LoopbackServer::ClosedPort()) + "/";
    cycle.RetrieveTestURL();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text.rfind("Unable to retrieve URL, ", 0), 0u);
    EXPECT_NE(Log().find("GET Failed !"), std::string::npos);
}

TEST_F(Retrieval, AServerThatFailsEndsTheFetchWithItsMessageAndTheScheduleGoesOn) {
    zt::LoopbackServer silent([](zt::LoopbackServer::Conn& c) {
        c.ReadRequest();
        c.WaitForPeerClose();
    });
    zt::LoopbackServer good(Serve("HTTP/1.0 200 OK\r\n\r\n<p>news</p>"));
    config::Live().AutoRetrievalOn = true;
    config::Live().RetrievalInterval = 1;
    host.enabled[2] = host.enabled[3] = false;
    host.sites[1] = Url(silent, "/");
    cycle.HttpCli1.SetReceiveTimeOut(100);
    cycle.timerRetrieveTimer();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              "Unable to retrieve URL, no data received for 0.1 s.     \n" + Url(silent, "/"));
    EXPECT_FALSE(cycle.RetrievalBusy);
    EXPECT_EQ(timerRetrieve.Interval(), 60000u);

    // The next minute's tick fetches again.
    host.sites[1] = Url(good, "/");
    cycle.timerRetrieveTimer();
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(scroller.TickerText, " news  ");
}

TEST_F(Retrieval, ARelocatedPageIsReadAsHeadlinesAgainstItsFinalAddress) {
    const std::string page =
        "<html><head><title>Salt &amp; Pepper</title>"
        "<link rel=alternate type=application/rss+xml href=feed.xml></head><body>"
        "<h1><a href=one.html>Storm closes the coastal road</a></h1>"
        "<a href=/two.html>Council votes on the new budget</a>"
        "<a href=three.html>League final ends in a draw</a></body></html>";
    zt::LoopbackServer target(Serve("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + page));
    zt::LoopbackServer first(
        Serve("HTTP/1.0 302 Moved\r\nLocation: " + Url(target, "/news/index.html") + "\r\n\r\n"));
    host.enabled[2] = host.enabled[3] = false;
    host.sites[1] = Url(first, "/old.html");
    cycle.timerRetrieveTimer();

    const std::string sep = text::kHeadlineSeparator;
    EXPECT_EQ(scroller.TickerText, " Salt & Pepper" + sep + "Storm closes the coastal road" + sep +
                                       "Council votes on the new budget" + sep +
                                       "League final ends in a draw  ");
    EXPECT_TRUE(scroller.PlainText);
    // One ampersand in the page file too: only the strip's label escapes it.
    EXPECT_EQ(Slurp(dir / "WebPage.txt"), scroller.TickerText + "\r\n");
    std::vector<std::string> links;
    for (const text::THeadline& h : cycle.Headlines)
        links.push_back(h.link);
    EXPECT_EQ(links, (std::vector<std::string>{
                         Url(target, "/news/index.html"), Url(target, "/news/one.html"),
                         Url(target, "/two.html"), Url(target, "/news/three.html")}));
    EXPECT_EQ(host.feeds, std::vector<std::string>{Url(target, "/news/feed.xml")});

    // With the classic reading the same page gives the classic line and no
    // links; the feed is still offered.
    config::Live().PageReading = "Classic";
    host.sites[1] = Url(target, "/news/index.html");
    cycle.MinuteCount = config::Live().RetrievalInterval;
    cycle.timerRetrieveTimer();
    EXPECT_EQ(scroller.TickerText, text::PageToTickerText(page));
    EXPECT_FALSE(scroller.PlainText);
    EXPECT_TRUE(cycle.Headlines.empty());
    EXPECT_EQ(host.feeds, std::vector<std::string>{Url(target, "/news/feed.xml")});
}

TEST_F(Retrieval, TheConnectingTextShowsTheAddressesAmpersands) {
    zt::LoopbackServer good(Serve("HTTP/1.0 200 OK\r\n\r\n"));
    host.testURL = Url(good, "/q?a=1&b=2");
    // What the strip shows while the request goes out.
    std::string seen;
    bool plain = false;
    cycle.HttpCli1.OnCommand = [&](http::THttpCli*, const std::string&) {
        seen = host.tickerCaption;
        plain = host.plainCaption;
    };
    cycle.RetrieveTestURL();
    EXPECT_EQ(seen, " Connecting to " + Url(good, "/q?a=1&b=2") + "...");
    EXPECT_TRUE(plain);
}

TEST_F(Retrieval, AHalfAnswerIsAFailureNotNews) {
    zt::LoopbackServer half(Serve("HTTP/1.0 200 OK\r\nContent-Type: te"));
    host.testURL = Url(half, "/");
    cycle.RetrieveTestURL();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              "Unable to retrieve URL, connection closed before the header ended.     \n" +
                  Url(half, "/"));
    EXPECT_TRUE(scroller.TickerText.empty());
    EXPECT_NE(Log().find("ReasonPhrase = Connection closed before the header ended\r\n"),
              std::string::npos);
}

TEST_F(Retrieval, AnEmptyTestAddressOnlyBeeps) {
    host.testURL = " \t";
    cycle.MinuteCount = 7;
    cycle.RetrieveTestURL();
    EXPECT_EQ(cycle.MinuteCount, 0);
    EXPECT_EQ(boxes.beeps.size(), 1u);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(host.captionTimer);
}

TEST_F(Retrieval, ASecondFetchWhileOneRunsOnlyBeeps) {
    zt::LoopbackServer server([&](zt::LoopbackServer::Conn& c) {
        c.ReadRequest();
        c.Write("HTTP/1.0 200 OK\r\n\r\nbody");
    });
    cycle.HttpCli1.OnDocBegin = nullptr;
    host.testURL = Url(server, "/");
    // A second request from inside the first one's wait.
    bool nested = false;
    cycle.HttpCli1.OnCommand = [&](http::THttpCli*, const std::string&) {
        if (!nested) {
            nested = true;
            cycle.RetrieveURL("http://127.0.0.1:1/", "", "");
        }
    };
    cycle.RetrieveTestURL();
    EXPECT_TRUE(nested);
    EXPECT_EQ(boxes.beeps.size(), 1u);
    EXPECT_FALSE(cycle.RetrievalBusy);
}

TEST_F(Retrieval, AFailureBoxHoldsNothingAndTheScheduleGoesOnWhileItIsOpen) {
    zt::LoopbackServer good(Serve("HTTP/1.0 200 OK\r\n\r\n<p>news</p>"));
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(zt::LoopbackServer::ClosedPort()) + "/";
    config::Live().RetrievalInterval = 1;
    host.enabled[3] = false;
    host.sites[1] = refused;
    host.sites[2] = Url(good, "/");

    cycle.timerRetrieveTimer();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].lasting, TRetrievalCycle::kFailureBox)
        << "a box the cycle waits on stops the schedule until someone closes it";
    EXPECT_EQ(boxes.boxes[0].text.substr(boxes.boxes[0].text.find('\n') + 1), refused);
    EXPECT_FALSE(cycle.RetrievalBusy);
    EXPECT_FALSE(host.cancelEnabled);

    // The box is still open: the next minute fetches the next site.
    cycle.timerRetrieveTimer();
    EXPECT_EQ(scroller.TickerText, " news  ");
    EXPECT_TRUE(boxes.beeps.empty());
    // And an empty address reports into the same box.
    host.sites[1] = " ";
    cycle.timerRetrieveTimer();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].lasting, TRetrievalCycle::kFailureBox);
}

TEST_F(Retrieval, ATickThatFindsTheCycleBusyKeepsTheRotationAndTheTurn) {
    zt::LoopbackServer server(Serve("HTTP/1.0 200 OK\r\n\r\n<p>one</p>"));
    config::Live().RetrievalInterval = 1;
    host.sites[1] = Url(server, "/1");
    host.sites[2] = Url(server, "/2");
    host.testURL = Url(server, "/check");
    cycle.timerRetrieveTimer();  // site 1
    ASSERT_EQ(host.fetched.size(), 1u);

    // The minute's tick comes while a Site Check fetch waits for its page.
    bool ticked = false;
    cycle.HttpCli1.OnCommand = [&](http::THttpCli*, const std::string&) {
        if (!ticked) {
            ticked = true;
            cycle.timerRetrieveTimer();
        }
    };
    cycle.RetrieveTestURL();
    ASSERT_TRUE(ticked);
    EXPECT_EQ(boxes.beeps.size(), 1u);
    EXPECT_EQ(cycle.CurrentSite, 1) << "the refused turn must not pass site 2 by";

    // Site 2 gets its turn at the next tick rather than a whole interval later.
    cycle.timerRetrieveTimer();
    EXPECT_EQ(host.fetched, (std::vector<std::string>{Url(server, "/1"), Url(server, "/check"),
                                                      Url(server, "/2")}));
}

TEST_F(Retrieval, ASiteThatNeverAnswersDoesNotStarveTheNextOne) {
    // The minute shrunk to a second, and the fetch's limits with it: the
    // cycle's own limits must end a hung fetch before the next tick.
    constexpr unsigned kMinute = 1000;
    auto scaled = [](unsigned ms) { return ms * kMinute / 60000; };
    ASSERT_GT(cycle.HttpCli1.ConnectTimeOut(), 0u);
    ASSERT_GT(cycle.HttpCli1.ReceiveTimeOut(), 0u);
    ASSERT_GT(cycle.HttpCli1.RequestTimeOut(), 0u);
    cycle.HttpCli1.SetConnectTimeOut(scaled(cycle.HttpCli1.ConnectTimeOut()));
    cycle.HttpCli1.SetReceiveTimeOut(scaled(cycle.HttpCli1.ReceiveTimeOut()));
    cycle.HttpCli1.SetRequestTimeOut(scaled(cycle.HttpCli1.RequestTimeOut()));

    zt::LoopbackServer silent([](zt::LoopbackServer::Conn& c) {
        c.ReadRequest();
        c.WaitForPeerClose();
    });
    zt::LoopbackServer good(Serve("HTTP/1.0 200 OK\r\n\r\n<p>two</p>"));
    config::Live().RetrievalInterval = 1;
    host.enabled[3] = false;
    host.sites[1] = Url(silent, "/");
    host.sites[2] = Url(good, "/");

    platform::WindowTimer minute(kMinute, [this] { cycle.timerRetrieveTimer(); });
    minute.SetEnabled(true);
    cycle.timerRetrieveTimer();
    zt::WaitFor([this] { return host.fetched.size() >= 4; }, 6 * kMinute);
    minute.SetEnabled(false);
    zt::WaitFor([this] { return !cycle.RetrievalBusy; });

    ASSERT_GE(host.fetched.size(), 4u);
    host.fetched.resize(4);
    EXPECT_EQ(host.fetched, (std::vector<std::string>{Url(silent, "/"), Url(good, "/"),
                                                      Url(silent, "/"), Url(good, "/")}));
    EXPECT_TRUE(boxes.beeps.empty()) << "no tick may find the hung fetch still running";
}

TEST_F(Retrieval, AChangedSiteTakesTheNextTurnWhenEnabled) {
    host.sites[1] = host.sites[2] = host.sites[3] = " ";
    cycle.CurrentSite = 1;
    cycle.TakeSiteNext(3);
    cycle.timerRetrieveTimer();
    EXPECT_EQ(cycle.CurrentSite, 3);
    cycle.TakeSiteNext(1);
    config::Live().RetrievalInterval = 1;
    cycle.timerRetrieveTimer();
    EXPECT_EQ(cycle.CurrentSite, 1);

    host.enabled[2] = false;
    cycle.TakeSiteNext(2);
    cycle.timerRetrieveTimer();
    EXPECT_EQ(cycle.CurrentSite, 3) << "a disabled site keeps out of the rotation";
}

TEST(FailureReasons, MappedInTheirOrder) {
    EXPECT_EQ(FailureReason("Object Not Found", 404), "object not found");
    EXPECT_EQ(FailureReason("cannot resolve hostname to IP address", 404),
              "unresolved IP address or timed out");
    EXPECT_EQ(FailureReason("File not found", 404), "file not found");
    EXPECT_EQ(FailureReason("OK", 200), "program busy");
    EXPECT_EQ(FailureReason("Host is down", 404), "Host is down");
    EXPECT_EQ(FailureReason("Not Found", 404), "not Found");
    EXPECT_EQ(FailureReason("Connection aborted on request", 404), "connection aborted on request");
    // An abbreviation keeps its capitals.
    EXPECT_EQ(FailureReason("TLS handshake failed: wrong version number", 404),
              "TLS handshake failed: wrong version number");
    EXPECT_EQ(FailureReason("Certificate name mismatch", 404), "certificate name mismatch");
    // Never an empty reason: the message would read "Unable to retrieve URL, ."
    EXPECT_EQ(FailureReason("", 500), "status 500");
    EXPECT_EQ(FailureReason("  ", 404), "status 404");
}

TEST_F(Retrieval, TheAutomaticExitClosesAfterTheConfiguredHours) {
    config::Live().AutoTimeOut = 0;
    cycle.timerTimeOutTimer();
    EXPECT_EQ(cycle.HoursElapsed, 0);
    config::Live().AutoTimeOut = 2;
    cycle.timerTimeOutTimer();
    EXPECT_EQ(host.closes, 0);
    cycle.timerTimeOutTimer();
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(cycle.TimeOutTag, 1);
}

// ----------------------------------------------------------- what is kept

// File modes and the TLS server are this system's; Windows keeps the user's
// files by the folder's rights and has no session yet.
#ifndef _WIN32
namespace {

unsigned ModeOf(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

}  // namespace
#endif

TEST_F(Retrieval, TheLogShowsNoPasswordOrAuthorization) {
    std::atomic<int> self{0};
    zt::LoopbackServer server([&self](zt::LoopbackServer::Conn& c) {
        const std::string request = c.ReadRequest();
        if (request.rfind("GET /start ", 0) == 0)
            c.Write("HTTP/1.0 302 Found\r\nLocation: http://alice:s3cret@127.0.0.1:" +
                    std::to_string(self.load()) + "/next\r\n\r\n");
        else
            c.Write("HTTP/1.0 200 OK\r\n\r\n<p>news</p>");
    });
    self = server.Port();
    host.testURL = "http://alice:s3cret@127.0.0.1:" + server.PortText() + "/start";
    cycle.RetrieveTestURL();
    const std::string log = Log();
    EXPECT_NE(log.find("cmd> Authorization: Basic ********\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("hdr>Location: http://alice:********@127.0.0.1:"), std::string::npos) << log;
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
    EXPECT_EQ(log.find("YWxpY2U6czNjcmV0"), std::string::npos) << log;
    EXPECT_EQ(host.tickerCaption,
              " Connecting to http://alice:********@127.0.0.1:" + server.PortText() + "/start...");
    // The server itself was asked with the credentials both times.
    ASSERT_EQ(server.Requests().size(), 2u);
    for (const std::string& request : server.Requests())
        EXPECT_NE(request.find("Authorization: Basic YWxpY2U6czNjcmV0\r\n"), std::string::npos);
}

// The account a site's address carries serves that fetch alone: the next
// site gets the account the dialog applied, not the last address's, nor none.
TEST_F(Retrieval, EveryFetchStartsFromTheLiveAccount) {
    config::Live().Username = "alice";
    config::Live().Password = "s3cret";
    zt::LoopbackServer first(Serve("HTTP/1.0 200 OK\r\n\r\n<p>one</p>"));
    zt::LoopbackServer second(Serve("HTTP/1.0 200 OK\r\n\r\n<p>two</p>"));
    host.testURL = "http://bob:pw@127.0.0.1:" + first.PortText() + "/";
    cycle.RetrieveTestURL();
    host.testURL = Url(second, "/");
    cycle.RetrieveTestURL();
    ASSERT_EQ(first.Requests().size(), 1u);
    ASSERT_EQ(second.Requests().size(), 1u);
    EXPECT_NE(first.Requests()[0].find("Authorization: Basic Ym9iOnB3\r\n"), std::string::npos)
        << first.Requests()[0];
    EXPECT_NE(second.Requests()[0].find("Authorization: Basic YWxpY2U6czNjcmV0\r\n"),
              std::string::npos)
        << second.Requests()[0];
    EXPECT_EQ(config::Live().Username, "alice");
    EXPECT_EQ(config::Live().Password, "s3cret");
}

#ifndef _WIN32
TEST_F(Retrieval, TheLogAndThePageTextAreTheUsersAlone) {
    ScopedUmask umask(022);
    zt::LoopbackServer server(Serve("HTTP/1.0 200 OK\r\n\r\n<p>news</p>"));
    host.testURL = Url(server, "/");
    cycle.RetrieveTestURL();
    EXPECT_EQ(ModeOf(dir / "Zelv.Log"), 0600u);
    EXPECT_EQ(ModeOf(dir / "WebPage.txt"), 0600u);

    // Files an older version left readable to others are closed on rewrite.
    ::chmod((dir / "Zelv.Log").c_str(), 0644);
    ::chmod((dir / "WebPage.txt").c_str(), 0644);
    cycle.RetrieveTestURL();
    EXPECT_EQ(ModeOf(dir / "Zelv.Log"), 0600u);
    EXPECT_EQ(ModeOf(dir / "WebPage.txt"), 0600u);
    EXPECT_NE(Log().find("StatusCode = 200"), std::string::npos);
    EXPECT_NE(Slurp(dir / "WebPage.txt").find("news"), std::string::npos);
}

TEST_F(Retrieval, AStepDownFromHttpsToPlainHttpIsLogged) {
    const auto& certs = zt::TlsCertificates::Shared();
    ASSERT_TRUE(certs.Ok()) << "openssl could not make the test certificates";
    zt::ScopedEnv trust("SSL_CERT_FILE", certs.CaFile());
    zt::ScopedEnv noDir("SSL_CERT_DIR", dir.Path());
    zt::LoopbackServer plain(Serve("HTTP/1.0 200 OK\r\n\r\n<p>plain news</p>"));
    const std::string plainUrl = Url(plain, "/plain");
    zt::NginxServer nginx(
        {dir.Path(), certs.Good(), "location = /old { return 302 " + plainUrl + "; }"});
    ASSERT_TRUE(nginx.Running()) << nginx.Log();
    config::Live().Username = "alice";
    config::Live().Password = "s3cret";
    host.testURL = "https://127.0.0.1:" + std::to_string(nginx.HttpsPort()) + "/old";
    cycle.RetrieveTestURL();
    EXPECT_NE(scroller.TickerText.find("plain news"), std::string::npos);
    const std::string log = Log();
    const std::size_t note = log.find("Relocated from https to plain http: " + plainUrl + "\r\n");
    EXPECT_NE(note, std::string::npos) << log;
    EXPECT_LT(note, log.rfind("cmd> GET /plain HTTP/1.0")) << log;
    ASSERT_EQ(plain.Requests().size(), 1u);
    EXPECT_EQ(plain.Requests()[0].find("Authorization"), std::string::npos);
}
#endif
