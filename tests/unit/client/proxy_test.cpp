// Which proxy a request goes through, by the variables of the environment.
#include "client/proxy.hpp"

#include <gtest/gtest.h>

#include "error_of.hpp"

namespace veltrane::client {
namespace {

const Origin kService{"http", "cms.example.com", "80"};
const Origin kSecure{"https", "cms.example.com", "443"};

// The proxy as libcurl gets it, and the credentials it gets apart: "address as user:password".
std::string described(const std::optional<Proxy>& proxy) {
    if (!proxy) return "";
    return proxy->curlAddress() + (proxy->authenticates ? " as " + proxy->user + ":" + proxy->password : "");
}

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
        {{"socks5://u:p@proxy", "", "", false}, kService, "socks5h://proxy:1080 as u:p"},
        {{"socks5h://proxy", "", "", false}, kService, "socks5h://proxy:1080"},
        {{"http://ada:s%33cr%40t@proxy:3128", "", "", false}, kService, "http://proxy:3128 as ada:s3cr@t"},
        {{"http://ada:p@ss@proxy", "", "", false}, kService, "http://proxy:80 as ada:p@ss"},
        {{"http://ada@proxy", "", "", false}, kService, "http://proxy:80 as ada:"},
        {{"http://[::1]", "", "", false}, kService, "http://[::1]:80"},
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
        // A range takes the addresses of its own family: no IPv6 range covers an IPv4 address.
        {{"proxy", "", "::/0", false}, {"http", "10.1.2.3", "80"}, "http://proxy:80"},
        {{"proxy", "", "::/0", false}, {"http", "[2001:db8::7]", "80"}, ""},
        {{"proxy", "", "::/0", false}, {"http", "[::ffff:10.1.2.3]", "80"}, "http://proxy:80"},
        {{"proxy", "", "::ffff:0:0/96", false}, {"http", "10.1.2.3", "80"}, ""},
        {{"proxy", "", "0.0.0.0/0", false}, {"http", "[2001:db8::7]", "80"}, "http://proxy:80"},
        {{"proxy", "", "10.0.0.0/8", false}, {"http", "[::ffff:10.1.2.3]", "80"}, ""},
        // Names compare in their ASCII form.
        {{"proxy", "", "bücher.example", false}, {"http", "xn--bcher-kva.example", "80"}, ""},
        {{"proxy", "", ".xn--bcher-kva.example", false}, {"http", "shop.bücher.example", "80"}, ""},
        {{"proxy", "", "BÜCHER.example", false}, {"http", "bücher.example", "80"}, ""},
        {{"proxy", "", "*", false}, kService, ""},
        {{"proxy", "", ",,", false}, kService, "http://proxy:80"},
        // A CGI program's HTTP_PROXY may come from its request; HTTPS_PROXY is used as ever.
        {{"", "proxy", "", true}, kSecure, "http://proxy:80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(described(ProxyRules(c.variables).proxyFor(c.target)), c.proxy)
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
        {{"http://proxy:3128\r\nX: y", "", "", false}, kService, "the proxy address in HTTP_PROXY is invalid"},
        {{"ftp://proxy", "", "", false},
         kService,
         "the proxy in HTTP_PROXY has a scheme (ftp) that is not http, https, socks5 or socks5h"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(testing::errorOf([&] { ProxyRules(c.variables).proxyFor(c.target); }), c.message)
            << c.variables.httpProxy;
    }
    // Values that are no proxy address, each with a password that may not show.
    for (const std::string value :
         {"http://ada:s3cret@", "http://ada:s3cret@proxy:port", "http://ada:s3cret@proxy.example:99999",
          "http://ada:s3cret@host:3128:1", "http://ada:s3cret@[::1", "http://ada:s3cret@ho{st:3128",
          "http://ada:s3cret@[10.0.0.1]:3128", "http://ada:s3cret@::1", "http://ada:s3%zzcret@proxy",
          "http://ada:s3c\"ret@proxy", "http://ada:12/3cret@host:3128", "http://ada:12?3cret@host:3128",
          "http://ada:12#3cret@host:3128"}) {
        for (const bool https : {false, true}) {
            const ProxyVariables variables{https ? "" : value, https ? value : "", "", false};
            EXPECT_EQ(testing::errorOf([&] { ProxyRules(variables).proxyFor(https ? kSecure : kService); }),
                      std::string("the proxy address in ") + (https ? "HTTPS_PROXY" : "HTTP_PROXY") + " is invalid")
                << value;
        }
    }
}

TEST(ProxyRules, CredentialsStayOutOfTheAddress) {
    const std::optional<Proxy> proxy =
        ProxyRules({"http://ad%61:s%33cret@proxy:3128", "", "", false}).proxyFor(kService);
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->shown(), "http://proxy:3128");
    EXPECT_EQ(proxy->curlAddress(), "http://proxy:3128");
    for (const std::string text : {"bad ada", "s3cret!", "ad%61", "at s%33cret"}) {
        EXPECT_TRUE(proxy->revealsCredentials(text)) << text;
    }
    EXPECT_FALSE(proxy->revealsCredentials("Failed to connect to proxy port 3128"));
}

}  // namespace
}  // namespace veltrane::client
