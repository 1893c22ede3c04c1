/*
 * Pins down the exact behaviour of four small containers: a byte buffer, an owning pointer list, a
 * text holder and a state chunk. The buffer tests follow the allocated size separately from the
 * used size, through growth, permitted shrinking and failed requests. The list tests use elements
 * that log their destruction, which makes ownership and order visible. The remaining tests cover
 * null text and reads outside the stored bytes.
 */
#include "plugin/IHeapBuffer.h"
#include "plugin/IHeapText.h"
#include "plugin/IPtrList.h"
#include "plugin/IStateChunk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tidewell {

namespace {

// With granularity 4096 the expected sizes are a multiple of 4096 less 96: for 16384 bytes, 24480
// + 96 = 6 * 4096. With 128 they are not rounded: 10 gives 10 + 128 = 138, and 1000 gives 1500.
TEST(HeapBufferGrowth, AllocationsFollowTheGrowthRule) {
    const struct {
        int granularity;
        int size;
        int allocated;
    } cases[] = {
        {4096, 64, 4000},     {4096, 4000, 8096},     {4096, 4001, 8096},
        {4096, 16384, 24480}, {4096, 100000, 147360}, {128, 10, 138},
        {128, 1000, 1500},    {4096, 0, 0},           {4096, 20000000, 24190880},
    };
    for (const auto& c : cases) {
        IHeapBuffer buffer(c.granularity);
        buffer.SetUsedSize(c.size);
        EXPECT_EQ(buffer.Allocated(), c.allocated) << c.granularity << "/" << c.size;
        EXPECT_EQ(buffer.Size(), c.size);
        if (c.granularity >= 4096 && c.size > 0) {
            EXPECT_EQ((buffer.Allocated() + 96) % 4096, 0);
        }
    }
}

TEST(HeapBufferGrowth, GrowsOnlyPastTheAllocationAndKeepsContents) {
    IHeapBuffer buffer(4096);
    auto* bytes = static_cast<unsigned char*>(buffer.SetUsedSize(64));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 64; ++i) {
        bytes[i] = static_cast<unsigned char>(i);
    }
    // 4000 bytes just fill the existing allocation, so it stays, while a new buffer asked for 4000
    // gets 8096 in the table above.
    buffer.SetUsedSize(4000);
    EXPECT_EQ(buffer.Allocated(), 4000);
    // The pointer is taken again because growing may move the data.
    bytes = static_cast<unsigned char*>(buffer.SetUsedSize(4001));
    EXPECT_EQ(buffer.Allocated(), 8096);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(bytes[i], i);
    }
}

TEST(HeapBufferShrink, ShrinksOnlyWhenAllowedAndFarBelowTheAllocation) {
    IHeapBuffer buffer(4096);
    buffer.SetUsedSize(1000000);
    const int large = buffer.Allocated();
    buffer.SetUsedSize(10);
    EXPECT_EQ(buffer.Allocated(), large) << "shrinking not allowed";
    // Restores the large used size within the same allocation, so the next call is a real
    // reduction.
    buffer.SetUsedSize(1000000);
    buffer.SetUsedSize(800000, true);
    EXPECT_EQ(buffer.Allocated(), large) << "above half the allocation";
    buffer.SetUsedSize(1000000);
    buffer.SetUsedSize(400000, true);
    // 593824 + 96 is 145 * 4096, so a shrunken buffer keeps the same rounding and still has room
    // above 400000.
    EXPECT_EQ(buffer.Allocated(), 593824);

    IHeapBuffer small(4096);
    small.SetUsedSize(4001);
    small.SetUsedSize(1, true);
    EXPECT_EQ(small.Allocated(), 8096) << "threshold of a small buffer is 1";
    // One byte still keeps the whole allocation; a size of zero with shrinking allowed releases
    // it.
    EXPECT_EQ(small.SetUsedSize(0, true), nullptr);
    EXPECT_EQ(small.Allocated(), 0);
}

TEST(HeapBufferShrink, EmptyBufferHasNoDataEvenWhileStorageIsKept) {
    IHeapBuffer buffer(4096);
    EXPECT_EQ(buffer.Data(), nullptr);
    buffer.SetUsedSize(100);
    // A negative size counts as zero. Shrinking was not allowed, so the 4000 bytes stay although
    // Data gives null.
    EXPECT_EQ(buffer.SetUsedSize(-5), nullptr);
    EXPECT_EQ(buffer.Size(), 0);
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Allocated(), 4000);
}

TEST(HeapBufferGrowth, SizeBeyondTheIntRangeFailsAndKeepsTheBuffer) {
    IHeapBuffer buffer(4096);
    buffer.SetUsedSize(64);
    // This is 647 below the largest int, so adding room for growth would overflow. The request
    // must leave both size and allocation as they were.
    buffer.SetUsedSize(2147483000);
    EXPECT_EQ(buffer.Size(), 64);
    EXPECT_EQ(buffer.Allocated(), 4000);
}

// Records the order in which list elements are destroyed.
struct Tracked {
    // The log is not owned and must outlive the element, so the tests declare the vector before
    // the list.
    Tracked(int id, std::vector<int>* log) : id(id), log(log) {}
    ~Tracked() { log->push_back(id); }
    int id;
    std::vector<int>* log;
};

std::vector<int> Ids(const IPtrList<Tracked>& list) {
    std::vector<int> ids;
    for (int i = 0; i < list.GetSize(); ++i) {
        ids.push_back(list.Get(i)->id);
    }
    return ids;
}

TEST(PtrList, InsertsAndDeletesInPlace) {
    std::vector<int> destroyed;
    IPtrList<Tracked> list;
    list.Add(new Tracked(1, &destroyed));
    list.Add(new Tracked(2, &destroyed));
    list.Insert(1, new Tracked(3, &destroyed));
    // Positions outside the list are clamped: 1 3 2 becomes 4 1 3 2 for -4, then 4 1 3 2 5 for 99.
    list.Insert(-4, new Tracked(4, &destroyed));
    list.Insert(99, new Tracked(5, &destroyed));
    EXPECT_EQ(Ids(list), (std::vector<int>{4, 1, 3, 2, 5}));
    list.Delete(2);
    EXPECT_EQ(destroyed, (std::vector<int>{3}));
    EXPECT_EQ(Ids(list), (std::vector<int>{4, 1, 2, 5}));
    // An index past the end deletes nothing.
    list.Delete(7);
    EXPECT_EQ(list.GetSize(), 4);
    EXPECT_EQ(list.Get(4), nullptr);
    EXPECT_EQ(list.Get(-1), nullptr);
}

TEST(PtrList, DestroysElementsLastToFirst) {
    std::vector<int> destroyed;
    {
        IPtrList<Tracked> list;
        for (int id = 1; id <= 3; ++id) {
            list.Add(new Tracked(id, &destroyed));
        }
    }
    EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1}));
}

TEST(HeapText, HoldsACopyAndIsNeverNull) {
    IHeapText text;
    EXPECT_STREQ(text.Get(), "");
    std::string name = "Main Input";
    text.Set(name.c_str());
    // Changing the source afterwards shows that Set took a copy.
    name[0] = 'X';
    EXPECT_STREQ(text.Get(), "Main Input");
    text.Set(nullptr);
    EXPECT_STREQ(text.Get(), "");
}

TEST(StateChunk, ReadsOnlyBytesInsideTheChunk) {
    IStateChunk chunk;
    const unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(chunk.AppendBytes(bytes, 6), 6);
    // AppendBytes returns the new total, 6 + 2 = 8, and the chunk now holds 1 2 3 4 5 6 1 2.
    EXPECT_EQ(chunk.AppendBytes(bytes, 2), 8);
    unsigned char out[4] = {9, 9, 9, 9};
    // Reading four bytes from 4 yields 5 6 1 2 and returns 8, the position after them.
    EXPECT_EQ(chunk.ReadBytes(out, 4, 4), 8);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[3], 2);
    unsigned char untouched[4] = {9, 9, 9, 9};
    // 5 + 4 is 9, one past the end, so the whole read is refused instead of being cut short.
    EXPECT_EQ(chunk.ReadBytes(untouched, 4, 5), -1);
    EXPECT_EQ(chunk.ReadBytes(untouched, 4, -2), -1);
    // Here position plus length would overflow an int, and the read must still be refused.
    EXPECT_EQ(chunk.ReadBytes(untouched, 4, 2147483646), -1);
    EXPECT_EQ(untouched[0], 9);
}

} // namespace

} // namespace tidewell
