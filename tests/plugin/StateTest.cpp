/*
 * Checks the saved form of the parameter values and how reading it back copes with short, damaged
 * or misplaced data. SerializeParams appends eight bytes for each parameter in index order, and
 * UnserializeParams returns the position after the last value, or -1 when data runs out or the
 * start is negative. Reading sets values through the records' limits, so bad numbers are not
 * failures. Every parameter is notified even when reading fails, which keeps listeners in step
 * with values that were already replaced.
 */
#include "plugin/IPlugBase.h"
#include "plugin/IStateChunk.h"
#include "tests/plugin/TestPlug.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace tidewell {

namespace {

// One notification for each parameter, in index order.
const std::vector<int> kAllUpdated = {0, 1, 2, 3, 4, 5, 6, 7};

void AppendLittleEndian(IStateChunk& chunk, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) {
        // Shifting takes the lowest byte first on any machine, so the chunk does not depend on the
        // byte order of the processor running the test.
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    chunk.AppendBytes(bytes, 8);
}

class StateTest : public ::testing::Test {
protected:
    StateTest() { DefineEffectParams(plug); }

    // Every value away from what the tests' chunks hold, so that one left alone shows.
    void MoveEveryParam() {
        const double moved[8] = {70, 200, 10, 50, 3, 1, 45, 3};
        for (int i = 0; i < 8; ++i) {
            // Set on the record itself, which adds nothing to plug.updated; the tests can then
            // compare it with one full round.
            plug.GetParam(i)->SetValue(moved[i]);
        }
    }

    std::vector<double> Values() const {
        std::vector<double> values;
        for (int i = 0; i < plug.NParams(); ++i) {
            values.push_back(plug.GetParam(i)->Value());
        }
        return values;
    }

    TestPlug plug;
};

TEST_F(StateTest, ValuesAreWrittenAsLittleEndianDoublesAfterWhatTheChunkHeld) {
    IStateChunk chunk;
    ASSERT_TRUE(plug.SerializeParams(chunk));
    EXPECT_EQ(chunk.Size(), 64);
    // 30.0 has the bits 0x403E000000000000, so its two bytes that are not zero come last.
    const unsigned char thirty[8] = {0, 0, 0, 0, 0, 0, 0x3e, 0x40};
    EXPECT_EQ(std::memcmp(chunk.Data(), thirty, 8), 0);

    IStateChunk prefixed;
    // Nine digits and the terminating zero make ten bytes; the zero must survive like any other
    // byte.
    const char prefix[10] = "012345678";
    prefixed.AppendBytes(prefix, 10);
    ASSERT_TRUE(plug.SerializeParams(prefixed));
    EXPECT_EQ(prefixed.Size(), 74);
    EXPECT_EQ(std::memcmp(prefixed.Data(), prefix, 10), 0);
    EXPECT_EQ(std::memcmp(prefixed.Data() + 10, chunk.Data(), 64), 0);
}

TEST_F(StateTest, ReadingFromTheWrittenOffsetRestoresEveryValue) {
    IStateChunk chunk;
    chunk.AppendBytes("0123456789", 10);
    plug.SerializeParams(chunk);
    const std::vector<double> saved = Values();
    MoveEveryParam();
    // The start at 10 plus 64 bytes of values gives 74, where a reader of further data would go
    // on.
    EXPECT_EQ(plug.UnserializeParams(chunk, 10), 74);
    EXPECT_EQ(Values(), saved);
    EXPECT_EQ(plug.updated, kAllUpdated);

    EXPECT_EQ(plug.UnserializeParams(chunk, 0), 64) << "wrong offset: wrong values, no failure";
}

TEST_F(StateTest, ShortChunkZeroesTheValueItRunsOutAtAndLeavesLaterOnes) {
    IStateChunk chunk;
    for (double v : {10.0, 20.0, 30.0, 40.0, 1.0}) {
        AppendLittleEndian(chunk, v);
    }
    chunk.AppendBytes("abc", 3);
    MoveEveryParam();
    const std::vector<double> before = Values();
    // The chunk has 5 * 8 + 3 = 43 bytes. The sixth value would need bytes 40 to 47, so it becomes
    // 0, and the last two are not touched.
    EXPECT_EQ(plug.UnserializeParams(chunk, 0), -1);
    const std::vector<double> after = Values();
    EXPECT_EQ(after[0], 10.0);
    EXPECT_EQ(after[3], 40.0);
    EXPECT_EQ(after[4], 1.0);
    EXPECT_EQ(after[5], 0.0) << "0.0 limited to the range";
    EXPECT_EQ(after[6], before[6]);
    EXPECT_EQ(after[7], before[7]);
    EXPECT_EQ(plug.updated, kAllUpdated);
}

TEST_F(StateTest, SixtyByteChunkLimitsTheZeroOfTheLastParameter) {
    IStateChunk full;
    plug.SerializeParams(full);
    IStateChunk chunk;
    chunk.AppendBytes(full.Data(), 60);
    MoveEveryParam();
    // 60 bytes hold seven whole values and half of the eighth, so parameter 6 is restored and
    // parameter 7 gets the zero.
    EXPECT_EQ(plug.UnserializeParams(chunk, 0), -1);
    EXPECT_EQ(plug.GetParam(6)->Value(), 30.0);
    EXPECT_EQ(plug.GetParam(7)->Value(), 0.0);
    EXPECT_EQ(plug.updated, kAllUpdated);
}

TEST_F(StateTest, DamagedValuesAreLimitedOrIgnored) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    IStateChunk chunk;
    for (double v : {nan, inf, -inf, 1000.0, -5.0, nan, 1e308, -0.0}) {
        AppendLittleEndian(chunk, v);
    }
    MoveEveryParam();
    const std::vector<double> before = Values();
    // Reading succeeds, because success depends on the number of bytes and not on what they hold.
    EXPECT_EQ(plug.UnserializeParams(chunk, 0), 64);
    const std::vector<double> after = Values();
    EXPECT_EQ(after[0], before[0]) << "NaN leaves the value";
    EXPECT_EQ(after[1], 310.0) << "+inf becomes max";
    EXPECT_EQ(after[2], 0.0) << "-inf becomes min";
    EXPECT_EQ(after[3], 91.0) << "above max becomes max";
    EXPECT_EQ(after[4], 0.0) << "below min becomes min";
    EXPECT_EQ(after[5], before[5]);
    EXPECT_EQ(after[6], 50.0);
    EXPECT_EQ(plug.updated, kAllUpdated);
}

TEST_F(StateTest, NegativePositionReadsNothingButStillNotifies) {
    IStateChunk chunk;
    plug.SerializeParams(chunk);
    MoveEveryParam();
    const std::vector<double> before = Values();
    EXPECT_EQ(plug.UnserializeParams(chunk, -1), -1);
    EXPECT_EQ(Values(), before);
    EXPECT_EQ(plug.updated, kAllUpdated);
}

TEST(StateWithoutParams, WritesNothingAndSucceeds) {
    TestPlug plug(0);
    IStateChunk chunk;
    EXPECT_TRUE(plug.SerializeParams(chunk));
    EXPECT_EQ(chunk.Size(), 0);
}

} // namespace

} // namespace tidewell
