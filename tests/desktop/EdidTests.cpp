/*
 * Checks what parseEdid reads from a display's identification bytes: vendor, product and name. The
 * tests build a 128-byte block with block(), write text descriptors into that same vector with
 * describe() where a name matters, and compare the parsed record.
 */
#include <platform/qt/Edid.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte 127, the checksum, stays zero and does not match the sum, so the tests that expect ids need
// a parser that tolerates that.
Bytes block(std::uint8_t vendorHigh, std::uint8_t vendorLow, std::uint16_t product)
{
    Bytes edid(128, 0);
    const std::array<std::uint8_t, 8> header = { 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00 };
    std::copy(header.begin(), header.end(), edid.begin());
    edid[8] = vendorHigh;
    edid[9] = vendorLow;
    // Low byte first: 0x9C7C is stored as 7C 9C.
    edid[10] = product & 0xFF;
    edid[11] = product >> 8;
    // The first descriptor is a detailed timing (non-zero pixel clock), as on real displays.
    edid[54] = 0x01;
    edid[55] = 0x1D;
    return edid;
}

// A display descriptor at `offset` (72, 90 or 108) with the tag and text as stored.
Bytes& describe(Bytes& edid, std::size_t offset, std::uint8_t tag, const std::string& text)
{
    // The two bytes at `offset` must stay zero: a non-zero pixel clock there would make this a
    // timing.
    edid[offset + 3] = tag;
    // Text beyond 13 bytes is cut and shorter text padded: "Color LCD\n" fills ten bytes, then
    // three spaces follow.
    for (std::size_t i = 0; i < 13; ++i)
        edid[offset + 5 + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0x20;
    return edid;
}

TEST(Edid, IdsAndProductName)
{
    // "APP" is 0x0610 as the display stores it (big-endian); the product code is little-endian.
    auto edid = block(0x06, 0x10, 0x9C7C);
    // Another text descriptor comes first, so the name has to be found by its tag, 0xFC, not by
    // position.
    describe(edid, 72, 0xFF, "SERIAL123\n");
    describe(edid, 90, 0xFC, "Color LCD\n");
    auto info = ns::qt::parseEdid(edid);
    EXPECT_EQ(info.vendorID, 0x0610);
    EXPECT_EQ(info.productID, 0x9C7C);
    ASSERT_EQ(info.productNames.size(), 1u);
    EXPECT_EQ(info.productNames[0].second, "Color LCD");
}

TEST(Edid, NameTextEndsAtTheLineFeedAndLosesItsPadding)
{
    struct Case {
        std::string stored;
        std::string name;
    };
    // The "Bad" literal is split because `\x01B` would be read as one longer hex escape.
    for (const auto& c : std::vector<Case> {
             { "DELL U2415\n", "DELL U2415" },
             { "ABCDEFGHIJKLM", "ABCDEFGHIJKLM" }, // all 13 bytes used, no line feed
             { "Wide   \n", "Wide" },
             { "Bad\x01" "Byte\n", "BadByte" },
         }) {
        auto edid = block(0x10, 0xAC, 1);
        describe(edid, 108, 0xFC, c.stored);
        auto info = ns::qt::parseEdid(edid);
        ASSERT_EQ(info.productNames.size(), 1u) << c.name;
        EXPECT_EQ(info.productNames[0].second, c.name);
    }
}

TEST(Edid, WhatIsNoEdidGivesTheRecordWithoutIds)
{
    auto badHeader = block(0x06, 0x10, 7);
    badHeader[0] = 0x01;
    auto truncated = block(0x06, 0x10, 7);
    // One byte short of a full block, with the header intact.
    truncated.resize(127);
    auto withoutName = block(0x06, 0x10, 7);
    for (const auto& [edid, hasIds] : std::vector<std::pair<Bytes, bool>> {
             { {}, false },
             { truncated, false },
             { badHeader, false },
             { withoutName, true },
         }) {
        auto info = ns::qt::parseEdid(edid);
        EXPECT_EQ(info.productID.has_value(), hasIds) << edid.size();
        EXPECT_EQ(info.vendorID.has_value(), hasIds);
        EXPECT_TRUE(info.productNames.empty());
    }
}

}
