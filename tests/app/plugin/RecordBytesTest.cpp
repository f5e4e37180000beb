/*
 * Checks the byte form of records, along with small helpers for enums, flags, bits and vectors.
 * Records are written to bytes and read back, whole, cut short, altered or as another type; a
 * typed read that fails gives a default record, while the untyped read gives an empty result. The
 * other tests compare single calls with values worked out by hand.
 */
#include "src/plugin/ByteUltils.h"
#include "src/plugin/EnumerationExtensions.h"
#include "src/plugin/FunctionExtention.h"
#include "src/plugin/VectorExtension.h"

#include "tests/app/plugin/TestRecords.h"

#include <gtest/gtest.h>

#include <array>

namespace pagelift::plugin {

// The values have gaps and a negative one, so that a position in the list cannot be mistaken for
// the value: High is 40 but has index 2.
enum class Sparse { Low = -5, Mid = 3, High = 40 };
// The unnamed parameter only selects the overload by its type. It stays in the enum's namespace,
// where templates from headers included earlier can find it through their argument.
constexpr std::array<std::pair<std::string_view, Sparse>, 3> EnumNames(Sparse)
{
    return { { { "Low", Sparse::Low }, { "Mid", Sparse::Mid }, { "High", Sparse::High } } };
}

namespace {

using test::PlayerCard;

TEST(RecordBytesTest, RoundTripsAndRejectsDamagedOrForeignBytes)
{
    PlayerCard card;
    card.name = "Hà";
    card.marks = { 1, 2 };
    card.place = { 4, 5 };
    const std::vector<std::uint8_t> bytes = FunctionExtention::SerializeObjectByte(card);
    EXPECT_EQ(FunctionExtention::DeserializeByte<PlayerCard>(bytes), card);

    const auto untyped = FunctionExtention::DeserializeByte(bytes);
    ASSERT_TRUE(untyped);
    EXPECT_EQ(untyped->typeName, "Pagelift.Test.PlayerCard");

    // Every cut and every flipped byte either fails cleanly or reads.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        // At cut = 0 this is an empty span; the loop ends one byte short of the whole record, so
        // none of these heads is complete.
        const std::span<const std::uint8_t> head(bytes.data(), cut);
        EXPECT_FALSE(FunctionExtention::DeserializeByte(head)) << cut;
        EXPECT_EQ(FunctionExtention::DeserializeByte<PlayerCard>(head), PlayerCard {});
        std::vector<std::uint8_t> flipped = bytes;
        // Inverts all eight bits of one byte. Some changes still read as a record with other
        // values, so the result is ignored and only getting through the call counts.
        flipped[cut] ^= 0xFF;
        (void)FunctionExtention::DeserializeByte<PlayerCard>(flipped);
    }
    // The bytes are sound but name another type, so they must not be read into a PlayerCard.
    const auto other = FunctionExtention::SerializeObjectByte(data::Vector2(1, 2));
    EXPECT_EQ(FunctionExtention::DeserializeByte<PlayerCard>(other), PlayerCard {});
}

TEST(RecordBytesTest, EnumIndexFlagsAndBits)
{
    EXPECT_EQ(FunctionExtention::getIndex(Sparse::Low), 0u);
    EXPECT_EQ(FunctionExtention::getIndex(Sparse::High), 2u);

    enum class Flags : int { A = 1, B = 2, C = 4 };
    // 1 and 2 combine to 3, which has B but not the bit 4 of C. Taking A away leaves 2.
    const Flags ab = EnumerationExtensions::Add(Flags::A, Flags::B);
    EXPECT_TRUE(EnumerationExtensions::has(ab, Flags::B));
    EXPECT_FALSE(EnumerationExtensions::has(ab, Flags::C));
    EXPECT_TRUE(EnumerationExtensions::Is(EnumerationExtensions::Remove(ab, Flags::A), Flags::B));

    const std::uint8_t sendData[] = { 0x00, 0x7F, 0xAB };
    EXPECT_EQ(ByteUltils::ConvertByteToHexString(sendData), "007FAB");
    // The first flag of each eight is the lowest bit: flags 0 and 7 give 1 + 128 = 0x81, and flag
    // 9 is bit 1 of the second byte, 0x02. Three flags do not fill a byte and give nothing.
    EXPECT_EQ(ByteUltils::ToByteArray({ true, false, false, false, false, false, false, true, false, true, false, false, false, false, false, false }),
        (std::vector<std::uint8_t> { 0x81, 0x02 }));
    EXPECT_FALSE(ByteUltils::ToByteArray({ true, false, true }));
}

TEST(RecordBytesTest, VectorHelpers)
{
    // The angle is in degrees and signed, positive counterclockwise. A vector of length zero has
    // no direction and gives 0.
    EXPECT_NEAR(VectorExtension::AngleBetween({ 1, 0 }, { 0, 1 }), 90, 1e-4);
    EXPECT_NEAR(VectorExtension::AngleBetween({ 1, 0 }, { 0, -1 }), -90, 1e-4);
    EXPECT_NEAR(VectorExtension::AngleBetween({ 1, 0 }, { -1, 0 }), 180, 1e-4);
    EXPECT_EQ(VectorExtension::AngleBetween({ 0, 0 }, { 1, 0 }), 0);
    EXPECT_EQ(VectorExtension::toColor(nullptr), glm::vec4(0, 0, 0, 1));
    const data::Vector4 v4 = VectorExtension::toSerializable(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(VectorExtension::to4(&v4), glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(data::Vector4().a, 1);
    // Channels are scaled by 255 without rounding, so 0.5 becomes 127.5.
    EXPECT_EQ(data::Color::FromEngine(glm::vec4(1, 0.5f, 0, 1)).ToString(), "[255,127.5,0,255]");
    EXPECT_EQ(data::Vector3(1, 2.5f, -3).ToString(), "[1,2.5,-3]");
}

} // namespace
} // namespace pagelift::plugin
