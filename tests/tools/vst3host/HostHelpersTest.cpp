/*
 * Checks the host-side helpers by themselves, without loading a plug-in. The stream cases replay
 * lists of reads through one shared checker, while the other cases call a helper directly and
 * compare what comes back. Many checks build on the state that earlier calls left, such as a
 * stream position, a filled queue or a reference count, so the order of the calls within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vst3host/HostApplication.h"
#include "tools/vst3host/MemoryStream.h"
#include "tools/vst3host/ParameterChanges.h"
#include "tools/vst3host/RecordingComponentHandler.h"
#include "tools/vst3host/Utf16Text.h"
#include "tools/vst3host/Vst3Module.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

// Fills with 1, 2, 3 and so on, which stays free of zeros up to 255 bytes; the next value would
// wrap to 0.
std::vector<std::uint8_t> Bytes(size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i + 1);
    }
    return bytes;
}

struct ReadStep {
    int32 ask;
    tresult result;
    int32 got;
};

// Runs the steps in order on one stream, so each read starts where the one before it stopped. Only
// results and counts are compared, not the bytes delivered. No step may ask for more than the 128
// bytes of the buffer.
void ExpectReads(MemoryStream& stream, const std::vector<ReadStep>& steps) {
    std::uint8_t buffer[128] = {};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("read " + std::to_string(i + 1));
        // Starts at a count that no step expects, so a read that forgets to report its count fails
        // the check, even where 0 is expected.
        int32 got = -1;
        EXPECT_EQ(stream.read(buffer, steps[i].ask, &got), steps[i].result);
        EXPECT_EQ(got, steps[i].got);
    }
}

} // namespace

TEST(MemoryStreamReads, ShortReadsAndInjectedFailuresAnswerAsConfigured) {
    {
        SCOPED_TRACE("past the end: the rest, still a success");
        MemoryStream stream(Bytes(40));
        ExpectReads(stream, {{64, kResultOk, 40}, {4, kResultOk, 0}});
    }
    {
        SCOPED_TRACE("limit after 64 bytes of 68: the bypass read fails");
        MemoryStream stream(Bytes(68));
        stream.FailReadsAfter(64);
        // Four bytes are still left (68 - 64), so the failure comes from the limit and not from
        // the end of the data.
        ExpectReads(stream, {{64, kResultOk, 64}, {4, kResultFalse, 0}});
    }
    {
        SCOPED_TRACE("limit at the size: a cut-off stream fails where it ends");
        MemoryStream stream(Bytes(40));
        stream.FailReadsAfter(40);
        // The same 40 bytes arrive as in the first case, but the limit turns the short read from a
        // success into a failure.
        ExpectReads(stream, {{64, kResultFalse, 40}, {4, kResultFalse, 0}});
    }
    {
        SCOPED_TRACE("limit inside a read: delivers up to it, then fails");
        MemoryStream stream(Bytes(68));
        stream.FailReadsAfter(10);
        // The first read uses 8 of the 10 allowed bytes, the second gets the remaining 2 and
        // fails, and the third gets none.
        ExpectReads(stream, {{8, kResultOk, 8}, {8, kResultFalse, 2}, {8, kResultFalse, 0}});
    }
    {
        SCOPED_TRACE("second call fails, the others do not");
        MemoryStream stream(Bytes(68));
        stream.FailReadCall(2);
        ExpectReads(stream, {{8, kResultOk, 8}, {8, kResultFalse, 0}, {8, kResultOk, 8}});
        // The failed call counts too.
        EXPECT_EQ(stream.ReadCalls(), 3);
    }
}

TEST(MemoryStreamWrites, GrowSeekAndFailOnRequest) {
    MemoryStream stream;
    std::uint8_t data[4] = {1, 2, 3, 4};
    int32 written = 0;
    ASSERT_EQ(stream.write(data, 4, &written), kResultOk);
    EXPECT_EQ(written, 4);
    int64 position = -1;
    ASSERT_EQ(stream.seek(2, IBStream::kIBSeekSet, &position), kResultOk);
    EXPECT_EQ(position, 2);
    // Writing four bytes at position 2 replaces the 3 and 4 and adds two more, giving six bytes.
    // The null count pointer must be accepted.
    ASSERT_EQ(stream.write(data, 4, nullptr), kResultOk);
    EXPECT_EQ(stream.Bytes(), (std::vector<std::uint8_t>{1, 2, 1, 2, 3, 4}));
    EXPECT_EQ(stream.seek(-1, IBStream::kIBSeekSet, nullptr), kResultFalse);
    // The refused seek must leave the position where the last write ended: 2 + 4 = 6.
    ASSERT_EQ(stream.tell(&position), kResultOk);
    EXPECT_EQ(position, 6);

    stream.FailWrites(true);
    EXPECT_EQ(stream.write(data, 4, &written), kResultFalse);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(stream.Bytes().size(), 6u);
}

TEST(ParameterChangeQueues, KeepPointsInOrderWithinTheirFixedCapacity) {
    // Room for two queues of three points each; the calls below fill both limits and then go one
    // past each.
    ParameterChanges changes(2, 3);
    EXPECT_TRUE(changes.AddPoint(7, 100, 0.8));
    EXPECT_TRUE(changes.AddPoint(7, 0, 0.2));
    EXPECT_TRUE(changes.AddPoint(7, 100, 0.9)); // same offset: replaced
    EXPECT_TRUE(changes.AddPoint(7, 50, 0.5));
    EXPECT_FALSE(changes.AddPoint(7, 60, 0.6)); // queue full
    EXPECT_TRUE(changes.AddPoint(1, 0, 1.0));
    EXPECT_FALSE(changes.AddPoint(2, 0, 1.0)); // no queue left

    ASSERT_EQ(changes.getParameterCount(), 2);
    IParamValueQueue* queue = changes.getParameterData(0);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->getParameterId(), 7u);
    ASSERT_EQ(queue->getPointCount(), 3);
    // The points went in at offsets 100, 0 and 50 but must come out sorted, with 0.9 in place of
    // the replaced 0.8.
    const std::pair<int32, double> expected[] = {{0, 0.2}, {50, 0.5}, {100, 0.9}};
    for (int32 i = 0; i < 3; ++i) {
        int32 offset = -1;
        ParamValue value = -1;
        ASSERT_EQ(queue->getPoint(i, offset, value), kResultOk);
        EXPECT_EQ(offset, expected[i].first);
        EXPECT_EQ(value, expected[i].second);
    }
    int32 offset = 0;
    ParamValue value = 0;
    EXPECT_EQ(queue->getPoint(3, offset, value), kResultFalse);
    EXPECT_EQ(queue->getPoint(-1, offset, value), kResultFalse);
    EXPECT_EQ(changes.getParameterData(2), nullptr);

    int32 index = -1;
    // Both queues are taken, yet asking for an id that already has one returns that queue and its
    // index instead of failing.
    EXPECT_EQ(changes.addParameterData(1, index), changes.getParameterData(1));
    EXPECT_EQ(index, 1);

    changes.Clear();
    EXPECT_EQ(changes.getParameterCount(), 0);
    // Id 2 was refused while both queues were in use, so this shows that Clear frees them. The
    // count of 1 below shows that the old points are gone too.
    EXPECT_TRUE(changes.AddPoint(2, 0, 0.5));
    EXPECT_EQ(changes.getParameterData(0)->getPointCount(), 1);
}

TEST(HostObjects, AnswerOnlyTheirInterfacesAndCountReferences) {
    HostApplication host("Some Host");
    void* object = nullptr;
    ASSERT_EQ(host.queryInterface(IHostApplication::iid, &object), kResultOk);
    // The successful query added a reference, taking the count from 1 to 2; this gives it back.
    EXPECT_EQ(host.release(), 1u);
    // The pointer still holds the earlier answer here, so the null check that follows proves that
    // a refused query clears it.
    EXPECT_EQ(host.queryInterface(IComponentHandler::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    String128 name{};
    ASSERT_EQ(host.getName(name), kResultOk);
    EXPECT_EQ(Utf16ToUtf8(name), "Some Host");

    RecordingComponentHandler handler;
    ASSERT_EQ(handler.queryInterface(IComponentHandler3::iid, &object), kResultOk);
    static_cast<IComponentHandler3*>(object)->release();
    handler.SetAnswersHandler3(false);
    EXPECT_EQ(handler.queryInterface(IComponentHandler3::iid, &object), kNoInterface);

    handler.beginEdit(3);
    handler.performEdit(3, 0.25);
    handler.endEdit(3);
    handler.restartComponent(kLatencyChanged);
    const ParamID id = 4;
    EXPECT_EQ(handler.createContextMenu(nullptr, &id), nullptr);
    // The record holds begin, perform, end, restart and menu, in that order, which is what the
    // indexes below rely on. The menu request is kept even though it returned null.
    const std::vector<ComponentHandlerCall> calls = handler.Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[1].kind, ComponentHandlerCall::Kind::kPerformEdit);
    EXPECT_EQ(calls[1].id, 3u);
    EXPECT_EQ(calls[1].value, 0.25);
    EXPECT_EQ(calls[3].flags, kLatencyChanged);
    EXPECT_EQ(calls[4].id, 4u);
    EXPECT_EQ(handler.CountOf(ComponentHandlerCall::Kind::kEndEdit), 1u);
}

TEST(Utf16Texts, RoundTripAndStayWithinTheField) {
    // Covers characters of one, two, three and four UTF-8 bytes; the last kind takes two UTF-16
    // units.
    const std::string texts[] = {"Mix", "Größe", "音量", "\xF0\x9F\x8E\xB5 note"};
    for (const std::string& text : texts) {
        String128 field{};
        Utf8ToString128(text, field);
        EXPECT_EQ(Utf16ToUtf8(field), text);
    }
    String128 field;
    // Filling every unit first means that the zero at index 127 must have been written by the
    // conversion. Of the 300 letters, 127 fit beside it.
    for (TChar& unit : field) {
        unit = 'x';
    }
    Utf8ToString128(std::string(300, 'a'), field);
    EXPECT_EQ(field[127], 0);
    EXPECT_EQ(Utf16ToUtf8(field), std::string(127, 'a'));
}

TEST(BundlePaths, NameTheBinaryAfterTheBundle) {
    // The trailing slash must not lead to an empty binary name.
    EXPECT_EQ(Vst3Module::BinaryPath("/a/b/Tidewell.vst3/"),
              "/a/b/Tidewell.vst3/Contents/x86_64-linux/Tidewell.so");
    EXPECT_EQ(Vst3Module::BinaryPath("Other.vst3"), "Other.vst3/Contents/x86_64-linux/Other.so");
}

} // namespace tidewell
