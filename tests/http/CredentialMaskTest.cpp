#include "http/CredentialMask.h"

#include <gtest/gtest.h>

namespace zelvo::http {
namespace {

TEST(CredentialMaskTest, AuthorizationValuesKeepOnlyTheirScheme) {
    EXPECT_EQ(MaskCredentials("Authorization: Basic YWxpY2U6czNjcmV0LVB3"),
              "Authorization: Basic ********");
    EXPECT_EQ(MaskCredentials("proxy-AUTHORIZATION: Basic dTpw"),
              "proxy-AUTHORIZATION: Basic ********");
    EXPECT_EQ(MaskCredentials("Authorization:token"), "Authorization:********");
    EXPECT_EQ(MaskCredentials("Authorization: "), "Authorization: ");
    EXPECT_EQ(MaskCredentials("X-Authorization: Basic dTpw"), "X-Authorization: Basic dTpw");
}

TEST(CredentialMaskTest, UrlPasswordsAreMaskedWhereverTheUrlStands) {
    EXPECT_EQ(MaskCredentials("GET http://alice:s3cret@news.example/a HTTP/1.0"),
              "GET http://alice:********@news.example/a HTTP/1.0");
    EXPECT_EQ(MaskCredentials("Location: https://a:p:q@h:81?x=u:v@w"),
              "Location: https://a:********@h:81?x=u:v@w");
    EXPECT_EQ(MaskCredentials("from http://u:p@a/ to ftp://v:q@b"),
              "from http://u:********@a/ to ftp://v:********@b");
    EXPECT_EQ(MaskCredentials("http://p@ss:word@host/"), "http://p@ss:********@host/");
    // Nothing secret: a user name alone, a port, an address in the path.
    for (const char* kept : {"http://alice@host/", "http://host:8080/", "http://host/a:b@c",
                             "mailto:a:b@c", "://", "Location: /a:b@c"})
        EXPECT_EQ(MaskCredentials(kept), kept);
}

}  // namespace
}  // namespace zelvo::http
