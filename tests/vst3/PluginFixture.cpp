/*
 * Gives the plug-in tests a loaded module, a live instance and short ways to start it, run blocks
 * and read its state. SetUp creates the host object and then the instance; a test calls Start or
 * StartBuses before it processes. Process, ProcessPoint and Automate then send blocks, and State
 * decodes what the controller saves.
 */
#include "tests/vst3/PluginFixture.h"

#include "tools/vst3host/Utf16Text.h"

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

// The static is filled on the first call and shared by the whole process, so the bundle is loaded
// once however many tests ask for it.
Vst3Module& TidewellModule() {
    static std::unique_ptr<Vst3Module> module = [] {
        std::string error;
        std::unique_ptr<Vst3Module> loaded = Vst3Module::Load(TIDEWELL_BUNDLE_PATH, error);
        if (!loaded) {
            ADD_FAILURE() << "cannot load " << TIDEWELL_BUNDLE_PATH << ": " << error;
            // Callers use the reference at once, so no test could go on without a module.
            std::abort();
        }
        return loaded;
    }();
    return *module;
}

StateValues DecodeState(const std::vector<std::uint8_t>& bytes) {
    StateValues state;
    size_t at = 0;
    // Stops at the parameter count or when fewer than 8 bytes are left, so short input gives fewer
    // values instead of reading past the end.
    for (; at + 8 <= bytes.size() && state.plain.size() < kTidewellParamCount; at += 8) {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            // Bytes are put together lowest first by shifting, which gives the same result on any
            // machine byte order.
            bits |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
        }
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof(value));
        state.plain.push_back(value);
    }
    // With eight values the flag sits in bytes 64 to 67. If those are missing, bypass keeps its
    // initial value.
    if (at + 4 <= bytes.size()) {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            bits |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
        }
        state.bypass = static_cast<std::int32_t>(bits);
    }
    return state;
}

// The inverse of DecodeState. It writes as many values as it is given and doesn't check the count.
std::vector<std::uint8_t> EncodeState(const StateValues& state) {
    std::vector<std::uint8_t> bytes;
    for (double value : state.plain) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        for (int i = 0; i < 8; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        }
    }
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(state.bypass) >> (8 * i)));
    }
    return bytes;
}

void PluginFixture::SetUp() {
    host = new HostApplication("Test Host");
    std::string error;
    instance = PluginInstance::Create(TidewellModule(), host, error);
    ASSERT_NE(instance, nullptr) << error;
}

void PluginFixture::TearDown() {
    // The interface pointer goes before the instance it belongs to, and the host goes last because
    // the instance was created with it. The null checks cover a SetUp that stopped early.
    if (unitInfo != nullptr) {
        unitInfo->release();
        unitInfo = nullptr;
    }
    instance.reset();
    if (host != nullptr) {
        host->release();
        host = nullptr;
    }
}

IUnitInfo* PluginFixture::UnitInfo() {
    // Asked for on first use and then kept. The fixture owns this reference, so tests must not
    // release it.
    if (unitInfo == nullptr) {
        void* object = nullptr;
        EXPECT_EQ(Controller()->queryInterface(IUnitInfo::iid, &object), kResultOk);
        unitInfo = static_cast<IUnitInfo*>(object);
    }
    return unitInfo;
}

void PluginFixture::Start(int32 channels, int32 sampleSize, int32 maxBlock, double sampleRate) {
    std::string error;
    // A failed assertion leaves just this helper; the calling test carries on with its next line.
    ASSERT_TRUE(instance->StartProcessing(
        channels, MakeProcessSetup(sampleRate, maxBlock, sampleSize), error))
        << error;
}

void PluginFixture::StartBuses(int32 inputChannels, int32 outputChannels, int32 sampleSize,
                               int32 maxBlock) {
    std::string error;
    ASSERT_TRUE(instance->StartProcessing(inputChannels, outputChannels,
                                          MakeProcessSetup(44100.0, maxBlock, sampleSize), error))
        << error;
}

void PluginFixture::Process(ProcessBuffers& buffers, int32 frames, IParameterChanges* changes) {
    EXPECT_EQ(Processor()->process(buffers.Prepare(frames, changes)), kResultOk);
}

void PluginFixture::ProcessPoint(ProcessBuffers& buffers, ParamID id, double value) {
    ParameterChanges changes;
    // Offset 0 puts the change at the first sample, so it covers the whole block.
    changes.AddPoint(id, 0, value);
    Process(buffers, buffers.MaxFrames(), &changes);
}

void PluginFixture::Automate(ParamID id, double value) {
    ProcessBuffers buffers(2, 2, 1, kSample32);
    ParameterChanges changes;
    changes.AddPoint(id, 0, value);
    // A block of zero frames carries the parameter change without any audio; the one-frame buffers
    // are there just to supply the process data.
    Process(buffers, 0, &changes);
}

StateValues PluginFixture::State() {
    MemoryStream stream;
    EXPECT_EQ(Controller()->getState(&stream), kResultOk);
    return DecodeState(stream.Bytes());
}

std::string PluginFixture::DisplayText(ParamID id, double normalized) {
    String128 text = {};
    if (Controller()->getParamStringByValue(id, normalized, text) != kResultOk) {
        // A marker that no formatted value looks like, so tests can compare refusals as text.
        return "<refused>";
    }
    return Utf16ToUtf8(text);
}

} // namespace tidewell
