/*
 * Checks how a request carries a body by sending it to a test server that reports back, as JSON,
 * what arrived. The tests set up a raw body, form fields or file parts, pass the request to a
 * shared helper that sends it and waits, and then compare the report with the input. Binary
 * content comes back as Base64, so the expected bytes are encoded in the same way before
 * comparing. One path of the server returns the raw body and headers, the other the form as it was
 * parsed.
 */
#include "tests/engine/net/http/WebTestServer.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

namespace pagelift::test {
namespace {

using Json = nlohmann::json;

using WebBodyTest = WebTest;

// Base64 turns each started group of 3 bytes into 4 characters, so 3 bytes need 4 and 4 bytes need
// 8. The encoder also writes a closing zero, which lands on the string's own terminator, and
// returns the length without it.
std::string Base64(const std::vector<std::uint8_t>& bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(written));
    return out;
}

// Blocks until the request has ended. The parse is told not to throw, so an answer that is not
// JSON becomes a discarded value and the caller's comparisons fail instead of an exception ending
// the test.
Json Send(WebRequest& request)
{
    request.Send();
    WebTest::Wait(request);
    EXPECT_EQ(request.ResponseCode(), 200) << request.Text();
    return Json::parse(request.Text(), nullptr, false);
}

TEST_F(WebBodyTest, MethodFollowsTheCallerOrTheBody)
{
    struct Case {
        std::string method;
        bool withBody;
        std::string expected;
    };
    // An empty method leaves the choice to the request: GET without a body, POST with one. A
    // method that the caller names is kept, even for DELETE with a body or a name outside the
    // usual set.
    const std::vector<Case> cases = {
        { "", false, "GET" },
        { "", true, "POST" },
        { "POST", false, "POST" },
        { "PUT", true, "PUT" },
        { "DELETE", false, "DELETE" },
        { "DELETE", true, "DELETE" },
        { "PATCH", true, "PATCH" },
        { "PROPFIND", false, "PROPFIND" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + (c.withBody ? " with body" : ""));
        WebRequest request(Url("/echo"), c.method);
        if (c.withBody)
            request.SetBody(std::string_view("payload"), "text/plain");
        // Checked before sending as well, since the method has to be settled by the request itself
        // and not only on the wire.
        EXPECT_EQ(request.Method(), c.expected);
        Json echo = Send(request);
        EXPECT_EQ(echo["method"], c.expected);
        // "payload" is 7 bytes long.
        EXPECT_EQ(echo["bodyLength"], c.withBody ? 7 : 0);
    }
}

// A raw body arrives byte for byte with its content type; a large one goes
// out at once, without waiting for a "100 Continue".
TEST_F(WebBodyTest, RawBodyArrivesAsSent)
{
    // An empty body must still announce its type. The large size is one byte over a multiple of 3,
    // so its Base64 form ends in padding.
    for (size_t n : { size_t { 0 }, size_t { 3 }, size_t { 3 * 1024 * 1024 + 1 } }) {
        SCOPED_TRACE(n);
        auto bytes = Pattern(n);
        WebRequest request(Url("/echo"), "PUT");
        request.SetBody(bytes, "application/json");
        Json echo = Send(request);
        EXPECT_EQ(echo["headers"]["content-type"], "application/json");
        EXPECT_FALSE(echo["headers"].contains("expect"));
        EXPECT_EQ(echo["bodyLength"], n);
        EXPECT_EQ(echo["bodyBase64"], Base64(bytes));
    }
}

TEST_F(WebBodyTest, CallerContentTypeWinsOverTheBodyType)
{
    WebRequest request(Url("/echo"));
    // The header is set before the body on purpose: a later SetBody must not overwrite the type
    // that the caller chose.
    request.SetRequestHeader("Content-Type", "application/json; charset=utf-8");
    request.SetBody(std::string_view("{}"), "text/plain");
    Json echo = Send(request);
    EXPECT_EQ(echo["headers"]["content-type"], "application/json; charset=utf-8");
}

TEST_F(WebBodyTest, UrlEncodedFieldsArriveAsSent)
{
    // Names and values hold the characters that form encoding gives a meaning to (&, =, +, % and
    // the space) and text outside ASCII. "code" appears twice, so fields must stay an ordered
    // list; a map would lose one of them.
    const WebHeaders fields = {
        { "code", "A1 B2" },
        { "sym&bols=", "a=b&c=d+e%20f" },
        { "vi", "Tiếng Việt" },
        { "code", "second" },
        { "empty", "" },
    };
    WebRequest request(Url("/form"));
    for (const auto& [name, value] : fields)
        request.AddField(name, value);
    Json parsed = Send(request);
    EXPECT_EQ(parsed["contentType"], "application/x-www-form-urlencoded");
    // The sizes must match before the loop, which indexes both lists by the same number.
    ASSERT_EQ(parsed["fields"].size(), fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(parsed["fields"][i]["name"], fields[i].first);
        EXPECT_EQ(parsed["fields"][i]["value"], fields[i].second);
    }
}

TEST_F(WebBodyTest, MultipartPartsAndFieldsArriveAsSent)
{
    // The bytes include a zero and a CR LF pair. Multipart uses CR LF around its boundaries, so a
    // part handled as text or as lines would come back changed.
    std::vector<std::uint8_t> jpeg = { 0xFF, 0xD8, 0xFF, 0x00, 0x0D, 0x0A, 0xFF, 0xD9 };
    auto big = Pattern(2 * 1024 * 1024);
    WebRequest request(Url("/form"));
    request.AddField("roomName", "room 1");
    request.AddPart({ "file", jpeg, "page.jpg", "image/jpeg" });
    request.AddPart({ "big", big, "big.bin", "application/octet-stream" });
    Json parsed = Send(request);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The boundary after it is left open because it is not a fixed value.
    EXPECT_EQ(parsed["contentType"].get<std::string>().rfind("multipart/form-data; boundary=", 0), 0u);
    // Adding parts turns the form into multipart, and the plain field has to travel in it next to
    // the files without being counted as one.
    ASSERT_EQ(parsed["fields"].size(), 1u);
    EXPECT_EQ(parsed["fields"][0]["name"], "roomName");
    EXPECT_EQ(parsed["fields"][0]["value"], "room 1");
    ASSERT_EQ(parsed["files"].size(), 2u);
    EXPECT_EQ(parsed["files"][0]["name"], "file");
    EXPECT_EQ(parsed["files"][0]["fileName"], "page.jpg");
    EXPECT_EQ(parsed["files"][0]["contentType"], "image/jpeg");
    EXPECT_EQ(parsed["files"][0]["base64"], Base64(jpeg));
    EXPECT_EQ(parsed["files"][1]["name"], "big");
    EXPECT_EQ(parsed["files"][1]["fileName"], "big.bin");
    EXPECT_EQ(parsed["files"][1]["base64"], Base64(big));
}

// Some upload forms name their file part with the empty name; the part must
// still carry name="" (the form parser cannot tell that from no name).
TEST_F(WebBodyTest, PartWithAnEmptyNameKeepsItsNameAttribute)
{
    // This goes to the echo path because the raw bytes of the body are needed, not the parsed
    // form.
    WebRequest request(Url("/echo"));
    request.AddPart({ "", { 1, 2, 3 }, "texture.jpg", "image/jpeg" });
    Json echo = Send(request);
    std::string body(static_cast<size_t>(echo["bodyLength"].get<int>()), '\0');
    std::string encoded = echo["bodyBase64"];
    int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(body.data()),
        reinterpret_cast<const unsigned char*>(encoded.data()), static_cast<int>(encoded.size()));
    ASSERT_GE(decoded, static_cast<int>(body.size()));
    EXPECT_NE(body.find("Content-Disposition: form-data; name=\"\"; filename=\"texture.jpg\""), std::string::npos) << body;
}

} // namespace
} // namespace pagelift::test
