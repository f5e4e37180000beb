/*
 * Checks the string helpers one by one, mostly through tables of inputs and expected results. They
 * cover lengthening, hashing, text encodings, endpoints and URLs, escapes and enum names. The
 * helpers are static calls, so the tests share no state and may run in any order. Much of the
 * input is not plain ASCII or is malformed on purpose, as that is where the helpers have to decide
 * what a character is.
 */
#include "src/plugin/StringExtensions.h"

#include <gtest/gtest.h>

#include <array>

namespace pagelift::plugin {

enum class Season { Spring, Summer, Autumn };
// The array size is written by hand. If it were larger than the list, the spare entries would have
// an empty name and the value 0, which is Spring.
constexpr std::array<std::pair<std::string_view, Season>, 3> EnumNames(Season)
{
    return { { { "Spring", Season::Spring }, { "Summer", Season::Summer }, { "Autumn", Season::Autumn } } };
}

namespace {

TEST(StringExtensionsTest, CloneLengthensByCyclingAndNeverShortens)
{
    struct Case {
        std::string data;
        double time;
        std::string expected;
    };
    // The new length is the old one times the factor, but never less than the old: 4 x 0.5 = 2
    // leaves abcd whole, and 4 x 1.5 = 6 adds the first two letters again.
    const Case cases[] = {
        { "abcd", 0.5, "abcd" },
        { "abcd", 1.5, "abcdab" },
        { "abc", 2, "abcabc" },
        { "abcde", 1.5, "abcdeabc" }, // 7.5 rounds to the even 8
        { "abc", 1.5, "abca" },       // 4.5 rounds to the even 4
        { "", 3, "" },
        { "ắb", 2, "ắbắb" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringExtensions::Clone(c.data, c.time), c.expected) << c.data << " x " << c.time;
}

TEST(StringExtensionsTest, Md5AndBytes)
{
    EXPECT_EQ(StringExtensions::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    // The hash is taken over the encoded bytes of the text and written in lower-case hex.
    EXPECT_EQ(StringExtensions::md5("Tiếng Việt"), "ad35b2da797ec3aa7781782676b0fc8a");
    EXPECT_EQ(StringExtensions::toBytes("é"), (std::vector<std::uint8_t> { 0xC3, 0xA9 }));
    // The emoji U+1F600 lies beyond 16 bits and becomes the pair D83D DE00, each half stored with
    // its low byte first.
    EXPECT_EQ(StringExtensions::toBytes("é😀", TextEncoding::Utf16LittleEndian),
        (std::vector<std::uint8_t> { 0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE }));
    // One question mark stands for the whole character, although é takes two bytes in UTF-8.
    EXPECT_EQ(StringExtensions::toBytes("aé", TextEncoding::Ascii), (std::vector<std::uint8_t> { 'a', '?' }));
    // An overlong '/' is not a slash, nor is a surrogate or a value past Unicode a character.
    EXPECT_EQ(StringExtensions::toBytes("\xE0\x80\xAF\xED\xA0\x80", TextEncoding::Ascii), std::vector<std::uint8_t>(6, '?'));
    // These bytes would decode to 0x110000, one past the last code point 0x10FFFF. Each of the
    // four bytes is replaced on its own.
    EXPECT_EQ(StringExtensions::EncodeNonAsciiCharacters("\xF4\x90\x80\x80"), "\\ufffd\\ufffd\\ufffd\\ufffd");
    auto stream = StringExtensions::GenerateStreamFromString("ô\nx");
    std::string line;
    std::getline(stream, line);
    EXPECT_EQ(line, "ô");
}

TEST(StringExtensionsTest, IPEndPoint)
{
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    // The cases follow the parts of the text: the number of colons, then the address, then the
    // port. A host name is refused rather than looked up, a sign before the port is not accepted,
    // and 70000 is above the limit of 65535.
    const Case failures[] = {
        { "127.0.0.1", "Invalid endpoint format" },
        { "127.0.0.1:80:1", "Invalid endpoint format" },
        { "localhost:80", "Invalid ip-adress" },
        { "300.0.0.1:80", "Invalid ip-adress" },
        { "127.0.0.1:+80", "Invalid port" },
        { "127.0.0.1:", "Invalid port" },
        { "127.0.0.1:70000", "Invalid port" },
    };
    for (const Case& c : failures) {
        const auto result = StringExtensions::IPEndPoint(c.text);
        EXPECT_FALSE(result) << c.text;
        EXPECT_EQ(result.Error(), c.error) << c.text;
    }
    const auto ok = StringExtensions::IPEndPoint("192.168.1.20:3000");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok.Value(), (IpEndPoint { "192.168.1.20", 3000 }));
}

TEST(StringExtensionsTest, UrlParts)
{
    // A space ends the search for the start of the name just as a slash does, so only the part
    // after it is left.
    EXPECT_EQ(StringExtensions::toFileName("http://host/files/page 1.png"), "1.png");
    EXPECT_EQ(StringExtensions::toFileName("C:\\data\\theme.zip"), "theme.zip");
    EXPECT_EQ(StringExtensions::toFileName("plain.txt"), "plain.txt");
    EXPECT_EQ(StringExtensions::toIP("http://user@10.0.0.5:8080/api?x=1"), "10.0.0.5");
    EXPECT_EQ(StringExtensions::toIP("https://example.test"), "example.test");
    // An IPv6 address keeps its brackets, and the colons inside them are not taken for the start
    // of the port.
    EXPECT_EQ(StringExtensions::toIP("http://[::1]:80/"), "[::1]");
    EXPECT_EQ(StringExtensions::toIP("no url"), "");
}

TEST(StringExtensionsTest, NonAsciiEscapesRoundTrip)
{
    EXPECT_EQ(StringExtensions::EncodeNonAsciiCharacters("Xin chào 😀"), "Xin ch\\u00e0o \\ud83d\\ude00");
    // Hex digits are read in either case, and two escapes that form a surrogate pair become one
    // character. Escapes that are incomplete or not hex stay as they were, while half a pair alone
    // becomes U+FFFD.
    EXPECT_EQ(StringExtensions::DecodeEncodedNonAsciiCharacters("Xin ch\\u00E0o \\ud83d\\ude00"), "Xin chào 😀");
    EXPECT_EQ(StringExtensions::DecodeEncodedNonAsciiCharacters("\\uzzzz \\u12"), "\\uzzzz \\u12");
    EXPECT_EQ(StringExtensions::DecodeEncodedNonAsciiCharacters("\\ud83d!"), "\xEF\xBF\xBD!");
}

TEST(StringExtensionsTest, ToEnumIgnoresCaseAndFallsBack)
{
    EXPECT_EQ(StringExtensions::ToEnum("summer", Season::Spring), Season::Summer);
    EXPECT_EQ(StringExtensions::ToEnum("AUTUMN", Season::Spring), Season::Autumn);
    // A name that is not in the list, or an empty one, gives the second argument.
    EXPECT_EQ(StringExtensions::ToEnum("Winter", Season::Summer), Season::Summer);
    EXPECT_EQ(StringExtensions::ToEnum("", Season::Autumn), Season::Autumn);
}

} // namespace
} // namespace pagelift::plugin
