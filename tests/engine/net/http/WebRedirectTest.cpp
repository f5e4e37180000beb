/*
 * Tests the redirect rules as plain functions on URLs, with no server involved. One function turns
 * a Location value into a full URL, and the other decides whether a hop may be followed and gives
 * a reason when it may not.
 */
#include "engine/net/WebRedirect.h"

#include <gtest/gtest.h>

namespace pagelift {
namespace {

TEST(WebRedirectTest, LocationsAreReadAgainstTheAnsweringUrl)
{
    // A path with a leading slash replaces the whole path and drops the old query, while a bare
    // "z" replaces just the last segment: /x/y becomes /x/z. A base that is not a URL gives no
    // result.
    EXPECT_EQ(WebRedirect::Resolve("http://a.example/x/y?q=1", "/z"), "http://a.example/z");
    EXPECT_EQ(WebRedirect::Resolve("http://a.example/x/y", "z"), "http://a.example/x/z");
    EXPECT_EQ(WebRedirect::Resolve("http://a.example/x", "https://b.example:8443/p"), "https://b.example:8443/p");
    EXPECT_EQ(WebRedirect::Resolve("not a url", "/z"), std::nullopt);
}

TEST(WebRedirectTest, HttpsNeverFallsToHttpAndABodyStaysWithinItsOrigin)
{
    struct Case {
        const char* first;
        const char* current;
        const char* target;
        bool hasBody;
        bool allowed;
    };
    // An origin is scheme, host and port, with the host compared without regard to case and a
    // default port equal to none, so A.EXAMPLE:80 matches a.example. The last row shows why the
    // first URL is passed too: the hop from b to b looks harmless, but the body was meant for a.
    const Case cases[] = {
        { "https://a.example/", "https://a.example/", "http://a.example/", false, false },
        { "https://a.example/", "https://b.example/", "http://c.example/", false, false },
        { "http://a.example/", "http://a.example/", "https://b.example/", false, true },
        { "http://a.example/", "http://a.example/", "http://b.example/", false, true },
        { "http://a.example/login", "http://a.example/login", "http://a.example/v2/login", true, true },
        { "http://a.example/", "http://a.example/", "http://A.EXAMPLE:80/other", true, true },
        { "https://a.example/", "https://a.example/", "https://a.example:443/", true, true },
        { "http://a.example/", "http://a.example/", "http://b.example/", true, false },
        { "http://a.example/", "http://a.example/", "http://a.example:8080/", true, false },
        { "http://a.example/", "http://a.example/", "https://a.example/", true, false },
        { "http://a.example/", "http://b.example/", "http://b.example/again", true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " -> " + c.current + " -> " + c.target + (c.hasBody ? " with a body" : ""));
        // Refusal gives a value when the hop is refused, so an empty result means that it is
        // allowed.
        EXPECT_EQ(!WebRedirect::Refusal(c.first, c.current, c.target, c.hasBody).has_value(), c.allowed);
    }
}

} // namespace
} // namespace pagelift
