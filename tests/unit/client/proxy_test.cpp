// Which proxy a request goes through, by the variables of the environment.
#include "client/proxy.hpp"

#include <gtest/gtest.h>

#include "error_of.hpp"

namespace veltrane::client {
namespace {

const Origin kService{"http", "cms.example.com", "80"};
const Origin kSecure{"https", "cms.example.com", "443"};

TEST(ProxyRules, ChooseByTheRequestsSchemeAndNoProxy) {
    const struct {
        ProxyVariables variables;
        Origin target;
        std::string proxy;  // empty: direct
    } cases[] = {
        {{"proxy:3128", "", "", false}, kService, "http://proxy:3128"},
        {{"http://proxy:3128", "", "", false}, kSecure, ""},
        {{"", "https://secure-proxy", "", false}, kSecure, "https://secure-proxy:443"},
        {{"", "proxy", "", false}, kService, ""},
        {{"socks5://u:p@proxy", "", "", false}, kService, "socks5://u:p@proxy:1080"},
        {{"HTTP://Proxy:8080/ignored", "", "", false}, kService, "http://Proxy:8080"},
        {{"[::1]:3128", "", "", false}, kService, "http://[::1]:3128"},
        // Loopback and localhost always directly.
        {{"proxy", "proxy", "", false}, {"http", "localhost", "80"}, ""},
        {{"proxy", "proxy", "", false}, {"http", "127.8.9.10", "80"}, ""},
        {{"proxy", "proxy", "", false}, {"https", "[::1]", "443"}, ""},
        {{"proxy", "proxy", "", false}, {"http", "[::ffff:127.0.0.1]", "80"}, ""},
        {{"proxy", "proxy", "", false}, {"http", "0.0.0.0", "80"}, "http://proxy:80"},
        {{"proxy", "proxy", "", false}, {"http", "localhost.example", "80"}, "http://proxy:80"},
        // NO_PROXY: domains with their subdomains, addresses, ranges, ports, everything.
        {{"proxy", "", "example.com", false}, kService, ""},
        {{"proxy", "", "example.com", false}, {"http", "example.com", "80"}, ""},
        {{"proxy", "", ".example.com", false}, {"http", "example.com", "80"}, "http://proxy:80"},
        {{"proxy", "", "*.example.com", false}, {"http", "a.b.example.com", "80"}, ""},
        {{"proxy", "", "ample.com", false}, kService, "http://proxy:80"},
        {{"proxy", "", " other.org , CMS.Example.com ", false}, kService, ""},
        {{"proxy", "", "example.com:8080", false}, kService, "http://proxy:80"},
        {{"proxy", "", "example.com:80", false}, kService, ""},
        {{"proxy", "", "10.1.2.3", false}, {"http", "10.1.2.3", "80"}, ""},
        {{"proxy", "", "10.1.2.3:81", false}, {"http", "10.1.2.3", "80"}, "http://proxy:80"},
        {{"proxy", "", "10.0.0.0/8", false}, {"http", "10.1.2.3", "80"}, ""},
        {{"proxy", "", "10.0.0.0/16", false}, {"http", "10.1.2.3", "80"}, "http://proxy:80"},
        {{"proxy", "", "2001:db8::/32", false}, {"http", "[2001:db8::7]", "80"}, ""},
        {{"proxy", "", "[2001:db8::7]:80", false}, {"http", "[2001:db8::7]", "80"}, ""},
        {{"proxy", "", "*", false}, kService, ""},
        {{"proxy", "", ",,", false}, kService, "http://proxy:80"},
        // A CGI program's HTTP_PROXY may come from its request; HTTPS_PROXY is used as ever.
        {{"", "proxy", "", true}, kSecure, "http://proxy:80"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> proxy = ProxyRules(c.variables).proxyFor(c.target);
        EXPECT_EQ(proxy.value_or(""), c.proxy)
            << c.variables.httpProxy << " | " << c.variables.httpsProxy << " | " << c.variables.noProxy << " for "
            << c.target.scheme << "://" << c.target.host << ":" << c.target.port;
    }
}

TEST(ProxyRules, RefusalsNameTheVariableNeverItsValue) {
    const struct {
        ProxyVariables variables;
        Origin target;
        std::string message;
    } cases[] = {
        {{"proxy", "", "", true}, kService, "refusing to use HTTP_PROXY in a CGI environment (REQUEST_METHOD is set)"},
        {{"proxy", "", "cms.example.com", true},
         kService,
         "refusing to use HTTP_PROXY in a CGI environment (REQUEST_METHOD is set)"},
        {{"http://user:secret@", "", "", false}, kService, "the proxy address in HTTP_PROXY is invalid"},
        {{"", "http://user:secret@proxy:port", "", false}, kSecure, "the proxy address in HTTPS_PROXY is invalid"},
        {{"http://proxy:3128\r\nX: y", "", "", false}, kService, "the proxy address in HTTP_PROXY is invalid"},
        {{"ftp://proxy", "", "", false},
         kService,
         "the proxy in HTTP_PROXY has a scheme (ftp) that is not http, https, socks5 or socks5h"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(testing::errorOf([&] { ProxyRules(c.variables).proxyFor(c.target); }), c.message)
            << c.variables.httpProxy;
    }
}

TEST(ProxyRules, ShownWithoutCredentials) {
    EXPECT_EQ(shownProxy("http://user:secret@proxy:3128"), "http://proxy:3128");
    EXPECT_EQ(shownProxy("http://proxy:3128"), "http://proxy:3128");
}

}  // namespace
}  // namespace veltrane::client
