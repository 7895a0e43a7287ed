// Where Basic authorization goes: only to the scheme, host and port it was
// given for, whatever the servers relocate to.
#include <atomic>

#include "HttpCliFixture.h"
#include "support/NginxServer.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TlsCertificates.h"

namespace zelvo::http {
namespace {

using namespace testing_support;

constexpr const char* kAliceAuthorization = "Authorization: Basic YWxpY2U6czNjcmV0\r\n";

bool HasAuthorization(const std::string& request) {
    return request.find("\r\nAuthorization:") != std::string::npos;
}

LoopbackServer::Handler RelocateTo(std::string location) {
    return Respond("HTTP/1.0 302 Found\r\nLocation: " + location + "\r\n\r\n");
}

class CredentialScopeTest : public HttpCliTest {
protected:
    LoopbackServer target_{Respond("HTTP/1.0 200 OK\r\n\r\nthe page")};
    LoopbackServer otherAddress_{Respond("HTTP/1.0 200 OK\r\n\r\nthe page"), "127.0.0.2"};

    // Relocates from a server on 127.0.0.1 to location, with credentials
    // given either as settings or in the URL; returns the origin's request.
    std::string FetchRelocatedTo(const std::string& location, bool inUrl) {
        LoopbackServer origin(RelocateTo(location));
        if (inUrl) {
            cli.SetURL("http://alice:s3cret@127.0.0.1:" + origin.PortText() + "/start");
        } else {
            cli.SetUsername("alice");
            cli.SetPassword("s3cret");
            cli.SetURL("http://127.0.0.1:" + origin.PortText() + "/start");
        }
        cli.Get();
        EXPECT_EQ(Body(), "the page");
        return origin.Requests().empty() ? std::string() : origin.Requests()[0];
    }
};

TEST_F(CredentialScopeTest, ARelocationToAnotherServerGoesWithoutThem) {
    const std::string port = target_.PortText();
    const std::vector<std::pair<std::string, const LoopbackServer*>> places = {
        {"http://127.0.0.1:" + port + "/moved", &target_},
        {"http://127.0.0.2:" + otherAddress_.PortText() + "/moved", &otherAddress_},
        {"http://localhost:" + port + "/moved", &target_},
    };
    for (bool inUrl : {false, true}) {
        for (const auto& [location, server] : places) {
            SCOPED_TRACE(location + (inUrl ? " (user info)" : " (settings)"));
            const auto before = server->Requests().size();
            const std::string first = FetchRelocatedTo(location, inUrl);
            EXPECT_NE(first.find(kAliceAuthorization), std::string::npos) << first;
            ASSERT_EQ(server->Requests().size(), before + 1);
            const std::string moved = server->Requests().back();
            EXPECT_EQ(moved.rfind("GET /moved HTTP/1.0\r\n", 0), 0u) << moved;
            EXPECT_FALSE(HasAuthorization(moved)) << moved;
            EXPECT_EQ(moved.find("alice"), std::string::npos) << moved;
        }
    }
}

TEST_F(CredentialScopeTest, TheSameServerKeepsThemHoweverItIsWritten) {
    std::atomic<int> self{0};  // the server's own port, known once it listens
    LoopbackServer same([&self](LoopbackServer::Conn& c) {
        const std::string request = c.ReadRequest();
        if (request.rfind("GET /start ", 0) == 0)
            c.Write("HTTP/1.0 302 Found\r\nLocation: /second\r\n\r\n");
        else if (request.rfind("GET /second ", 0) == 0)
            c.Write("HTTP/1.0 302 Found\r\nLocation: HTTP://LOCALHOST:" +
                    std::to_string(self.load()) + "/third\r\n\r\n");
        else
            c.Write("HTTP/1.0 200 OK\r\n\r\nthe page");
    });
    self = same.Port();
    cli.SetUsername("alice");
    cli.SetPassword("s3cret");
    cli.SetURL("http://localhost:" + same.PortText() + "/start");
    cli.Get();
    EXPECT_EQ(Body(), "the page");
    ASSERT_EQ(same.Requests().size(), 3u);
    for (const std::string& request : same.Requests())
        EXPECT_NE(request.find(kAliceAuthorization), std::string::npos) << request;
}

TEST_F(CredentialScopeTest, CredentialsFromAUrlStayWithItsSiteInLaterRequests) {
    cli.SetURL("http://alice:s3cret@127.0.0.1:" + target_.PortText() + "/");
    cli.Get();
    EXPECT_EQ(cli.Username(), "alice");
    cli.SetURL("http://127.0.0.2:" + otherAddress_.PortText() + "/");
    cli.Get();
    cli.SetURL("http://127.0.0.1:" + target_.PortText() + "/again");
    cli.Get();
    ASSERT_EQ(target_.Requests().size(), 2u);
    EXPECT_NE(target_.Requests()[1].find(kAliceAuthorization), std::string::npos);
    ASSERT_EQ(otherAddress_.Requests().size(), 1u);
    EXPECT_FALSE(HasAuthorization(otherAddress_.Requests()[0])) << otherAddress_.Requests()[0];

    // Set again, they go to whichever site is asked for.
    cli.SetPassword("s3cret");
    cli.SetURL("http://127.0.0.2:" + otherAddress_.PortText() + "/");
    cli.Get();
    EXPECT_NE(otherAddress_.Requests().back().find(kAliceAuthorization), std::string::npos);
}

TEST_F(CredentialScopeTest, ThroughAProxyTheRequestLineCarriesNoUserInfo) {
    LoopbackServer proxy([](LoopbackServer::Conn& c) {
        const std::string request = c.ReadRequest();
        if (request.find(" http://news.test/start ") != std::string::npos)
            c.Write("HTTP/1.0 302 Found\r\nLocation: http://bob:pw@other.test/x\r\n\r\n");
        else
            c.Write("HTTP/1.0 200 OK\r\n\r\nthe page");
    });
    cli.SetProxy("127.0.0.1");
    cli.SetProxyPort(proxy.PortText());
    cli.SetURL("http://alice:s3cret@news.test/start");
    cli.Get();
    EXPECT_EQ(Body(), "the page");
    ASSERT_EQ(proxy.Requests().size(), 2u);
    const std::string first = proxy.Requests()[0];
    const std::string second = proxy.Requests()[1];
    EXPECT_EQ(first.rfind("GET http://news.test/start HTTP/1.0\r\n", 0), 0u) << first;
    EXPECT_NE(first.find(kAliceAuthorization), std::string::npos) << first;
    EXPECT_EQ(second.rfind("GET http://other.test/x HTTP/1.0\r\n", 0), 0u) << second;
    EXPECT_FALSE(HasAuthorization(second)) << second;
}

class PlainRelocationTest : public HttpCliTest {
protected:
    void SetUp() override {
        HttpCliTest::SetUp();
        ASSERT_TRUE(certs().Ok()) << "openssl could not make the test certificates";
    }
    static const zelvo::testing::TlsCertificates& certs() {
        return zelvo::testing::TlsCertificates::Shared();
    }
    zelvo::testing::TempDir root_;
    zelvo::testing::ScopedEnv trust_{"SSL_CERT_FILE", certs().CaFile()};
    zelvo::testing::ScopedEnv noDir_{"SSL_CERT_DIR", root_.Path()};
};

// Browsers follow such a relocation; so does the client, but the credentials
// that were sent under TLS are not sent in the clear, and the caller hears
// of the step down.
TEST_F(PlainRelocationTest, FromHttpsToHttpIsFollowedWithoutCredentials) {
    LoopbackServer plain(Respond("HTTP/1.0 200 OK\r\n\r\nthe plain page"));
    const std::string plainUrl = "http://127.0.0.1:" + plain.PortText() + "/plain";
    zelvo::testing::NginxServer nginx(
        {root_.Path(), certs().Good(),
         "location = /secure { return 302 https://127.0.0.1:$https_port/old; }"
         " location = /old { return 302 " +
             plainUrl + "; }"});
    ASSERT_TRUE(nginx.Running()) << nginx.Log();
    std::vector<std::string> notices;
    cli.OnPlainRelocation = [&](THttpCli*, const std::string& url) { notices.push_back(url); };
    cli.SetURL("https://alice:s3cret@127.0.0.1:" + std::to_string(nginx.HttpsPort()) + "/secure");
    cli.Get();
    EXPECT_EQ(Body(), "the plain page");
    EXPECT_EQ(notices, std::vector<std::string>{plainUrl});
    ASSERT_EQ(plain.Requests().size(), 1u);
    EXPECT_FALSE(HasAuthorization(plain.Requests()[0])) << plain.Requests()[0];
    int sent = 0;
    for (const std::string& line : commands)
        sent += line.rfind("Authorization: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(sent, 2);  // both requests to the https server
}

}  // namespace
}  // namespace zelvo::http
