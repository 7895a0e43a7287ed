// The HTTP client against canned servers on 127.0.0.1.
#include <future>

#include "HttpCliFixture.h"
#include "platform/WinSock.h"

namespace zelvo::http {
namespace {

using namespace testing_support;

TEST_F(HttpCliTest, DirectGetSendsItsRequestAndFiresEachEventInTurn) {
    LoopbackServer server(Respond(
        "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5\r\nX-Other: y\r\n\r\n"
        "hello"));
    cli.SetURL("http://127.0.0.1:" + server.PortText() + "/dir/page.htm");
    cli.Get();

    EXPECT_EQ(cli.StatusCode(), 200);
    EXPECT_EQ(cli.ReasonPhrase(), "OK");
    EXPECT_EQ(cli.ContentType(), "text/html");
    EXPECT_EQ(cli.ContentLength(), 5);
    EXPECT_EQ(cli.DocName(), "page.htm");
    EXPECT_EQ(cli.BodyRcvdCount(), 5);
    EXPECT_EQ(cli.HttpState(), hsReady);
    EXPECT_EQ(cli.RcvdHeader(),
              (std::vector<std::string>{"HTTP/1.0 200 OK", "Content-Type: text/html",
                                        "Content-Length: 5", "X-Other: y"}));
    EXPECT_EQ(Body(), "hello");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0],
              "GET /dir/page.htm HTTP/1.0\r\nUser-Agent: Mozilla/2.0 (compatible)\r\nHost: "
              "127.0.0.1\r\n\r\n");
    EXPECT_EQ(events, (std::vector<std::string>{"state 1",
                                                "state 2",
                                                "state 1",
                                                "state 3",
                                                "headerbegin",
                                                "command GET /dir/page.htm HTTP/1.0",
                                                "command User-Agent: Mozilla/2.0 (compatible)",
                                                "command Host: 127.0.0.1",
                                                "headerend",
                                                "command ",
                                                "headerbegin",
                                                "headerdata",
                                                "headerdata",
                                                "headerdata",
                                                "headerdata",
                                                "state 4",
                                                "headerend",
                                                "docbegin",
                                                "docdata",
                                                "docend",
                                                "state 0",
                                                "done 1 0"}));
}

TEST_F(HttpCliTest, MultiThreadedWaitsOnThePrivatePump) {
    LoopbackServer server(Respond("HTTP/1.0 200 OK\r\n\r\npumped"));
    cli.SetMultiThreaded(true);
    EXPECT_TRUE(cli.Socket().MultiThreaded());
    cli.SetURL("http://127.0.0.1:" + server.PortText() + "/");
    cli.Get();
    EXPECT_EQ(Body(), "pumped");
    EXPECT_EQ(events.back(), "done 1 0");
}

TEST_F(HttpCliTest, ErrorStatusRaisesAfterRequestDone) {
    LoopbackServer server(Respond("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n"));
    cli.SetURL("http://127.0.0.1:" + server.PortText() + "/missing");
    bool doneSeen = false;
    cli.OnRequestDone = [&](THttpCli*, THttpRequest, THttpCli::Word) { doneSeen = true; };
    try {
        cli.Get();
        FAIL() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_TRUE(doneSeen);
        EXPECT_EQ(std::string(e.what()), "Not Found");
        EXPECT_EQ(e.ErrorCode, 404);
    }
    EXPECT_EQ(cli.StatusCode(), 404);
    EXPECT_EQ(cli.HttpState(), hsReady);
}

TEST_F(HttpCliTest, StatusLineForms) {
    {
        LoopbackServer server(Respond("HTTP/1.1 404\r\n\r\n"));
        cli.SetURL("http://127.0.0.1:" + server.PortText() + "/");
        EHttpException e = GetCatching();
        EXPECT_EQ(e.ErrorCode, 404);
        EXPECT_EQ(cli.ReasonPhrase(), "");
    }
    {
        LoopbackServer server(Respond("HTTP/2.0 500 Odd\r\nContent-Type:text/plain\r\n\r\nx"));
        cli.SetURL("http://127.0.0.1:" + server.PortText() + "/");
        cli.Get();  // not a status line: returns normally
        EXPECT_EQ(cli.StatusCode(), 0);
        EXPECT_EQ(cli.ContentType(), "ext/plain");  // exactly one separator is skipped
    }
}

TEST_F(HttpCliTest, ErrorBodyInTheSameReadStillReachesTheDocument) {
    LoopbackServer server(Respond("HTTP/1.0 500 Oops\r\n\r\nerror body"));
    cli.SetURL("http://127.0.0.1:" + server.PortText() + "/");
    EHttpException e = GetCatching();
    EXPECT_EQ(e.ErrorCode, 500);
    EXPECT_EQ(std::string(e.what()), "Oops");
    EXPECT_TRUE(Saw("docbegin"));
    EXPECT_EQ(Body(), "error body");
    EXPECT_FALSE(Saw("docend"));
}

TEST_F(HttpCliTest, AbsoluteRelocationToAnotherServer) {
    LoopbackServer target(Respond("HTTP/1.0 200 OK\r\n\r\nfinal"));
    LoopbackServer first(Respond("HTTP/1.0 302 Moved\r\nLocation: http://127.0.0.1:" +
                                 target.PortText() + "/new/place.htm\r\n\r\n<a>moved</a>\r\n"));
    cli.SetURL("http://127.0.0.1:" + first.PortText() + "/old.htm");
    cli.Get();
    EXPECT_EQ(cli.StatusCode(), 200);
    EXPECT_EQ(Body(), "final");
    ASSERT_EQ(target.Requests().size(), 1u);
    EXPECT_EQ(Lines(target.Requests()[0]).at(0), "GET /new/place.htm HTTP/1.0");
    // Both responses' lines, and nothing of the relocation's body.
    EXPECT_EQ(cli.RcvdHeader(), (std::vector<std::string>{"HTTP/1.0 302 Moved",
                                                          "Location: http://127.0.0.1:" +
                                                              target.PortText() + "/new/place.htm",
                                                          "HTTP/1.0 200 OK"}));
    EXPECT_EQ(cli.DocName(), "old.htm");
}

TEST_F(HttpCliTest, RelativeRelocationOnTheSameServer) {
    int served = 0;
    LoopbackServer server([&](LoopbackServer::Conn& c) {
        c.ReadRequest();
        if (served++ == 0)
            c.Write("HTTP/1.0 200 OK\r\nLocation: /other?x=1\r\n\r\n");
        else
            c.Write("HTTP/1.0 200 OK\r\n\r\nother");
    });
    cli.SetURL("http://127.0.0.1:" + server.PortText() + "/first");
    cli.Get();
    EXPECT_EQ(Body(), "other");
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(Lines(server.Requests()[1]).at(0), "GET /other?x=1 HTTP/1.0");
}

TEST_F(HttpCliTest, EndlessRelocationRunsUntilAbort) {
    LoopbackServer server(Respond("HTTP/1.0 302 Again\r\nLocation: /again\r\n\r\n"));
    cli.SetURL("http://127.0.0.1:" + server.PortText() + "/");
    int lookups = 0;
    cli.OnStateChange = [&](THttpCli* c) {
        if (c->HttpState() == hsDnsLookup && ++lookups == 4)
            c->Abort();
    };
    EHttpException e = GetCatching();
    EXPECT_EQ(e.ErrorCode, 404);
    EXPECT_EQ(std::string(e.what()), "Connection aborted on request");
    EXPECT_EQ(cli.HttpState(), hsReady);
    EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(HttpCliTest, ThroughAProxyWithItsOwnPort) {
    LoopbackServer proxy(Respond("HTTP/1.0 200 OK\r\n\r\nproxied"));
    cli.SetURL("www.target.test/page.htm");
    cli.SetProxy("127.0.0.1:" + proxy.PortText());
    cli.SetProxyPort("1");  // not used: the proxy names its port
    cli.Get();
    EXPECT_EQ(Body(), "proxied");
    auto lines = Lines(proxy.Requests().at(0));
    EXPECT_EQ(lines.at(0), "GET http://www.target.test/page.htm HTTP/1.0");
    EXPECT_EQ(lines.at(2), "Host: www.target.test");
    EXPECT_EQ(cli.DocName(), "page.htm");
}

TEST_F(HttpCliTest, ThroughAProxyOnProxyPortWithRelocation) {
    int served = 0;
    LoopbackServer proxy([&](LoopbackServer::Conn& c) {
        c.ReadRequest();
        if (served++ == 0)
            c.Write("HTTP/1.0 301 Moved\r\nLocation: /moved.htm\r\n\r\n");
        else
            c.Write("HTTP/1.0 200 OK\r\n\r\nhere");
    });
    cli.SetURL("http://www.target.test:8080/dir/start.htm");
    cli.SetProxy("127.0.0.1");
    cli.SetProxyPort(proxy.PortText());
    cli.Get();
    EXPECT_EQ(Body(), "here");
    ASSERT_EQ(proxy.Requests().size(), 2u);
    EXPECT_EQ(Lines(proxy.Requests()[0]).at(0),
              "GET http://www.target.test:8080/dir/start.htm HTTP/1.0");
    // The path of the new location on the same server, still a whole URL.
    EXPECT_EQ(Lines(proxy.Requests()[1]).at(0),
              "GET http://www.target.test:8080/moved.htm HTTP/1.0");
}

TEST_F(HttpCliTest, RequestHeaderLines) {
    LoopbackServer server(Respond("HTTP/1.0 204 No Content\r\n\r\n"));
    cli.SetURL("http://u%31:secret@127.0.0.1:" + server.PortText());
    cli.SetSender("me@here");
    cli.SetReference("http://before/");
    cli.SetNoCache(true);
    cli.SetModifiedSince(35000.75);
    cli.SetCookie("a=b");
    cli.Get();
    EXPECT_EQ(cli.Username(), "u%31");  // the URL's credentials replace the settings
    EXPECT_EQ(cli.Password(), "secret");
    EXPECT_EQ(Lines(server.Requests().at(0)),
              (std::vector<std::string>{
                  "GET / HTTP/1.0", "From: me@here", "Referer: http://before/",
                  "User-Agent: Mozilla/2.0 (compatible)", "Host: 127.0.0.1", "Pragma: no-cache",
                  "If-Modified-Since: Sat, 28 Oct 1995 18:00:00 GMT",
                  "Authorization: Basic " + EncodeBase64("u%31:secret"), "Cookie: a=b", ""}));
    EXPECT_EQ(cli.DocName(), "document.htm");
    EXPECT_FALSE(Saw("docbegin"));
}

TEST_F(HttpCliTest, BasicAuthorizationFromSettings) {
    LoopbackServer server(Respond("HTTP/1.0 200 OK\r\n\r\nok"));
    cli.SetURL("http://127.0.0.1:" + server.PortText() + "/");
    cli.SetUsername("user");
    cli.SetPassword("pass");
    cli.Get();
    auto lines = Lines(server.Requests().at(0));
    EXPECT_EQ(lines.at(3), "Authorization: Basic dXNlcjpwYXNz");
}

TEST_F(HttpCliTest, DocumentNames) {
    LoopbackServer server([](LoopbackServer::Conn& c) {
        std::string request = c.ReadRequest();
        bool charset = request.find("charset") != std::string::npos;
        c.Write(std::string("HTTP/1.0 200 OK\r\nContent-Type: text/html") +
                (charset ? "; charset=x" : "") + "\r\n\r\n");
    });
    auto docName = [&](const std::string& path) {
        cli.SetURL("http://127.0.0.1:" + server.PortText() + path);
        cli.Get();
        return cli.DocName();
    };
    EXPECT_EQ(docName(""), "document.htm");
    EXPECT_EQ(Lines(server.Requests().back()).at(0), "GET / HTTP/1.0");
    EXPECT_EQ(docName("/"), "document.htm");
    EXPECT_EQ(docName("/dir/"), "dir");
    EXPECT_EQ(docName("/a/b.cgi?x=1"), "b.cgi");
    EXPECT_EQ(docName("/dir/file.exe"), "file.htm");
    EXPECT_EQ(docName("/dir/file.exe?charset"), "file.exe");
}

TEST_F(HttpCliTest, RefusedConnection) {
    cli.SetURL("http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort()) + "/");
    EHttpException e = GetCatching();
    EXPECT_EQ(e.ErrorCode, 404);
    EXPECT_EQ(std::string(e.what()), "Connection refused (Error #10061)");
    EXPECT_EQ(events.back(), "done 1 0");
    EXPECT_EQ(cli.HttpState(), hsReady);
}

TEST_F(HttpCliTest, LookupThroughTheSeam) {
    LoopbackServer server(Respond("HTTP/1.0 200 OK\r\n\r\nnamed"));
    platform::SetHostResolver([](const std::string& name, std::vector<std::uint32_t>& addrs) {
        if (name != "site.test")
            return platform::WSAHOST_NOT_FOUND;
        addrs = {platform::inet_addr("127.0.0.1")};
        return 0;
    });
    cli.SetURL("http://site.test:" + server.PortText() + "/");
    cli.Get();
    EXPECT_EQ(Body(), "named");
    EXPECT_EQ(Lines(server.Requests().at(0)).at(2), "Host: site.test");

    cli.SetURL("http://nohost.test/");
    EHttpException e = GetCatching();
    EXPECT_EQ(e.ErrorCode, 404);
    EXPECT_EQ(std::string(e.what()), "cannot resolve hostname to IP address");
    EXPECT_EQ(cli.HttpState(), hsReady);
}

TEST_F(HttpCliTest, EmptyHostFailsAndLeavesTheClientReady) {
    cli.SetURL("http:///nohost");
    EHttpException e = GetCatching();
    EXPECT_EQ(e.ErrorCode, 404);
    EXPECT_EQ(std::string(e.what()), "cannot resolve hostname to IP address");
    EXPECT_EQ(cli.HttpState(), hsReady);
    LoopbackServer server(Respond("HTTP/1.0 200 OK\r\n\r\nnext"));
    cli.SetURL("http://127.0.0.1:" + server.PortText() + "/");
    cli.Get();
    EXPECT_EQ(Body(), "next");
}

TEST_F(HttpCliTest, AbortDuringASlowResponse) {
    LoopbackServer server([](LoopbackServer::Conn& c) {
        c.ReadRequest();
        c.Write("HTTP/1.0 200 OK\r\n\r\nfirst part");
        c.WaitForPeerClose();  // the rest never comes
    });
    cli.SetURL("http://127.0.0.1:" + server.PortText() + "/slow");
    cli.OnDocData = [](THttpCli* c, const char*, int) { c->Abort(); };
    EHttpException e = GetCatching();
    EXPECT_EQ(e.ErrorCode, 404);
    EXPECT_EQ(std::string(e.what()), "Connection aborted on request");
    EXPECT_EQ(events.back(), "done 1 3");
    EXPECT_TRUE(Saw("docend"));
    EXPECT_EQ(cli.HttpState(), hsReady);
}

TEST_F(HttpCliTest, AbortDuringAPendingLookup) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    platform::SetHostResolver([released](const std::string&, std::vector<std::uint32_t>& addrs) {
        released.wait();
        addrs = {platform::inet_addr("127.0.0.1")};
        return 0;
    });
    platform::WindowTimer abortSoon(20, [this] { cli.Abort(); });
    cli.OnStateChange = [&](THttpCli* c) {
        if (c->HttpState() == hsDnsLookup)
            abortSoon.SetEnabled(true);
        else
            abortSoon.SetEnabled(false);
    };
    cli.SetURL("http://slow.test/");
    EHttpException e = GetCatching();
    release.set_value();
    EXPECT_EQ(e.ErrorCode, 404);
    EXPECT_EQ(std::string(e.what()), "Connection aborted on request");
    EXPECT_EQ(events.back(), "done 1 3");
    EXPECT_EQ(cli.HttpState(), hsReady);
    EXPECT_EQ(cli.Socket().State(), socket::wsClosed);
}

TEST_F(HttpCliTest, AbortWithNothingRunningLeavesTheClientReady) {
    cli.Abort();
    EXPECT_EQ(cli.HttpState(), hsReady);
    EXPECT_TRUE(events.empty());
    LoopbackServer server(Respond("HTTP/1.0 200 OK\r\n\r\nfine"));
    cli.SetURL("http://127.0.0.1:" + server.PortText() + "/");
    cli.Get();
    EXPECT_EQ(Body(), "fine");
}

TEST_F(HttpCliTest, SecondRequestWhileBusy) {
    LoopbackServer server(Respond("HTTP/1.0 200 OK\r\n\r\nbody"));
    cli.SetURL("http://127.0.0.1:" + server.PortText() + "/");
    int busyCode = 0;
    std::string busyText;
    cli.OnDocBegin = [&](THttpCli* c) {
        try {
            c->Get();
        } catch (const EHttpException& e) {
            busyCode = e.ErrorCode;
            busyText = e.what();
        }
    };
    cli.Get();
    EXPECT_EQ(busyCode, 1);
    EXPECT_EQ(busyText, "HTTP component is busy");
    EXPECT_EQ(cli.StatusCode(), 200);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpCliTest, HeaderLineTooLongFailsTheRequest) {
    LoopbackServer server([](LoopbackServer::Conn& c) {
        c.ReadRequest();
        c.Write("HTTP/1.0 200 OK\r\nX-Long: " + std::string(20000, 'a') + "\r\n\r\nbody");
        c.WaitForPeerClose();
    });
    cli.SetURL("http://127.0.0.1:" + server.PortText() + "/");
    EHttpException e = GetCatching();
    EXPECT_EQ(e.ErrorCode, 404);
    EXPECT_EQ(std::string(e.what()), "Header line too long");
    EXPECT_EQ(cli.HttpState(), hsReady);
    EXPECT_FALSE(Saw("docbegin"));
}

TEST_F(HttpCliTest, LargeBodyArrivesIntact) {
    std::string body(5 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 7919) >> 3);
    LoopbackServer server(
        Respond("HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n" + body));
    cli.SetURL("http://127.0.0.1:" + server.PortText() + "/big.bin");
    cli.Get();
    EXPECT_EQ(cli.BodyRcvdCount(), static_cast<int>(body.size()));
    EXPECT_TRUE(Body() == body);
    EXPECT_TRUE(Saw("docend"));
}

TEST_F(HttpCliTest, HeadAsksForTheHeaderOnly) {
    LoopbackServer server(Respond("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n"));
    cli.SetURL("http://127.0.0.1:" + server.PortText() + "/x");
    cli.Head();
    EXPECT_EQ(Lines(server.Requests().at(0)).at(0), "HEAD /x HTTP/1.0");
    EXPECT_EQ(cli.ContentLength(), 100);
    EXPECT_FALSE(Saw("docbegin"));
    EXPECT_FALSE(Saw("docend"));
    EXPECT_EQ(events.back(), "done 3 0");
}

TEST_F(HttpCliTest, PostSendsTheStreamInChunks) {
    LoopbackServer server(Respond("HTTP/1.0 200 OK\r\n\r\nposted"));
    std::string data(20000, 'p');
    data[0] = 'S';
    data.back() = 'E';
    TMemoryStream post(data);
    cli.SetURL("http://127.0.0.1:" + server.PortText() + "/form");
    int sendEnds = 0;
    cli.OnSendEnd = [&](THttpCli*) { ++sendEnds; };
    try {
        cli.Post();
        ADD_FAILURE() << "a POST without data went out";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.ErrorCode, 2);
        EXPECT_EQ(std::string(e.what()), "HTTP component has nothing to post");
    }
    cli.SetSendStream(&post);
    cli.Post();
    EXPECT_EQ(cli.SentCount(), 20000);
    EXPECT_EQ(sendEnds, 1);
    EXPECT_EQ(Body(), "posted");
    std::string request = server.Requests().at(0);
    auto lines = Lines(request);
    EXPECT_EQ(lines.at(0), "POST /form HTTP/1.0");
    EXPECT_EQ(lines.at(1), "Content-Type: application/x-www-form-urlencoded");
    EXPECT_EQ(lines.at(4), "Content-Length: 20000");
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), data);
}

}  // namespace
}  // namespace zelvo::http
