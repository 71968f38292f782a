/*
 * Encodes copy-data frames and results to bytes and parses them back, telling complete, incomplete
 * and invalid input apart. The tests also patch or cut the encoded bytes to reach states the
 * encoder does not produce.
 */
#include "platform/system/CopyDataFrame.h"

#include <gtest/gtest.h>

namespace {
std::vector<std::byte> Bytes(std::initializer_list<int> values) {
    std::vector<std::byte> out;
    for (int v : values)
        out.push_back(static_cast<std::byte>(v));
    return out;
}
} // namespace

TEST(CopyDataFrame, RoundTripsEveryField) {
    // Each byte of the first two fields differs from its neighbours, so a swapped byte order or
    // shifted field would show.
    TCopyDataFrame frame{0xDEADBEEF, 0x0102030405060708, 42, Bytes({0, 1, 255})};
    std::vector<std::byte> wire = EncodeCopyDataFrame(frame);
    ASSERT_EQ(wire.size(), CopyDataHeaderSize + 3);
    EXPECT_EQ(wire[0], std::byte{0xEF}); // little-endian on the wire
    EXPECT_EQ(wire[4], std::byte{0x08});
    TFrameParse parse = ParseCopyDataFrame(wire);
    ASSERT_EQ(parse.Status, TFrameStatus::Complete);
    EXPECT_EQ(parse.Frame.Target, frame.Target);
    EXPECT_EQ(parse.Frame.WParam, frame.WParam);
    EXPECT_EQ(parse.Frame.DwData, frame.DwData);
    EXPECT_EQ(parse.Frame.Data, frame.Data);
}

TEST(CopyDataFrame, EveryShorterPrefixIsIncompleteAndALongerOneInvalid) {
    // One data byte makes the prefixes end inside the header as well as just before the data. A
    // surplus byte is an error, not the start of a next frame.
    std::vector<std::byte> wire = EncodeCopyDataFrame({1, 0, 0, Bytes({0})});
    for (std::size_t n = 0; n < wire.size(); ++n)
        EXPECT_EQ(ParseCopyDataFrame(std::span(wire).first(n)).Status, TFrameStatus::Incomplete)
            << n;
    wire.push_back(std::byte{0});
    EXPECT_EQ(ParseCopyDataFrame(wire).Status, TFrameStatus::Invalid);
}

TEST(CopyDataFrame, OversizedLengthIsInvalidBeforeItsBytesArrive) {
    std::vector<std::byte> wire = EncodeCopyDataFrame({1, 0, 0, {}});
    std::uint32_t length = CopyDataMaxBytes + 1;
    // Overwrites the length at offset 20, low byte first: i = 1 puts bits 8 to 15 into wire[21].
    // No data follows, so Invalid rather than Incomplete shows that the limit is checked first.
    for (int i = 0; i < 4; ++i)
        wire[20 + i] = static_cast<std::byte>(length >> (8 * i));
    EXPECT_EQ(ParseCopyDataFrame(wire).Status, TFrameStatus::Invalid);
}

TEST(CopyDataFrame, ResultRoundTripsAndNeedsExactlyEightBytes) {
    // A negative value shows that the sign survives the trip.
    std::vector<std::byte> wire = EncodeCopyDataResult(-2);
    EXPECT_EQ(ParseCopyDataResult(wire), -2);
    EXPECT_EQ(ParseCopyDataResult(std::span(wire).first(7)), std::nullopt);
    wire.push_back(std::byte{0});
    EXPECT_EQ(ParseCopyDataResult(wire), std::nullopt);
}
