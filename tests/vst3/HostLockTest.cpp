// A host that holds its own lock across each call into the plug-in and takes it again in its
// component handler, as some DAWs do: nothing the plug-in does inside a host call may call the
// handler, or such a host hangs.
#include "tests/vst3/PluginFixture.h"

#include "tools/vst3host/LockingComponentHandler.h"
#include "tools/vst3host/PresetFiles.h"

#include <chrono>
#include <filesystem>
#include <functional>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

namespace fs = std::filesystem;

// Plain values indexed by parameter id. They differ from the defaults, for example Mix 45 against
// 30, so a load that did nothing can't pass.
const std::vector<double> kOtherValues = {45.0, 200.0, 120.0, 50.0, 3.0, 0.0, 20.0, 2.0};

// Adds a locking handler to the fixture's controller. UnderHostLock marks the calls a host would
// make with its lock held, and the handler's Deadlocks() count then tells whether the plug-in
// called back during one.
class HostLock : public PluginFixture {
protected:
    void SetUp() override {
        // The base comes first because Connect needs the controller it creates; TearDown runs the
        // other way round, so the handler is detached while the controller still exists.
        PluginFixture::SetUp();
        Connect();
    }
    void TearDown() override {
        Disconnect();
        PluginFixture::TearDown();
    }
    void Connect() {
        handler = new LockingComponentHandler();
        ASSERT_EQ(Controller()->setComponentHandler(handler), kResultOk);
    }
    void Disconnect() {
        // The controller lets go of the handler before the fixture drops its own reference.
        // Clearing the pointer makes a second Disconnect do nothing.
        if (handler != nullptr) {
            Controller()->setComponentHandler(nullptr);
            handler->release();
            handler = nullptr;
        }
    }
    template <typename Call>
    auto UnderHostLock(Call call) {
        // The scope is a named object so that it lasts until the call has returned its result; a
        // temporary would end on this line.
        LockingComponentHandler::HostCall scope(*handler);
        return call();
    }
    // A program chosen from the host's program menu: the value queued for the next block and
    // given to the controller, then the block, then the block's output changes told back.
    void SelectProgramAsHostsDo(int32 program, int32 steps) {
        // Program 3 of 8 steps gives 0.375. Eighths are exact in a float, so nothing is lost on
        // the way to the double the tests compare with. The step count must not be zero.
        const float value = static_cast<float>(program) / static_cast<float>(steps);
        ParameterChanges in;
        // The result is dropped on purpose: the controller refuses the preset id, and the point
        // queued for the block is what selects the program.
        UnderHostLock([&] {
            in.AddPoint(kPresetId, 0, value);
            return Controller()->setParamNormalized(kPresetId, value);
        });
        // The block runs without the host lock; just the controller calls before and after it take
        // the lock.
        ProcessBuffers buffers(2, 2, 64, kSample32);
        ParameterChanges out;
        ProcessData& data = buffers.Prepare(64, &in);
        // data refers to the structure inside buffers, so the output list must be set after
        // Prepare has filled it and before the block runs.
        data.outputParameterChanges = &out;
        ASSERT_EQ(Processor()->process(data), kResultOk);
        for (int32 q = 0; q < out.getParameterCount(); ++q) {
            IParamValueQueue* queue = out.getParameterData(q);
            int32 offset = 0;
            ParamValue told = 0.0;
            // The last point of a queue is the value at the end of the block, which is the one the
            // controller should end up with.
            ASSERT_EQ(queue->getPoint(queue->getPointCount() - 1, offset, told), kResultOk);
            UnderHostLock(
                [&] { return Controller()->setParamNormalized(queue->getParameterId(), told); });
        }
    }

    LockingComponentHandler* handler = nullptr;
};

TEST_F(HostLock, EveryStateLoadReturnsWithoutCallingTheHost) {
    const std::vector<uint8_t> bytes = EncodeState({kOtherValues, 1});
    const struct {
        const char* route;
        // std::function lets three different lambdas share one table. They fetch the component or
        // controller when called, not when the table is built, so they follow the instance through
        // Renew.
        std::function<tresult(IBStream*)> load;
    } routes[] = {
        {"IComponent::setState", [&](IBStream* s) { return Component()->setState(s); }},
        {"IEditController::setComponentState",
         [&](IBStream* s) { return Controller()->setComponentState(s); }},
        {"IEditController::setState", [&](IBStream* s) { return Controller()->setState(s); }},
    };
    for (const auto& r : routes) {
        Renew();
        // Reading moves the position in a stream, so each route gets a new one over the same
        // bytes.
        MemoryStream stream(bytes);
        EXPECT_EQ(UnderHostLock([&] { return r.load(&stream); }), kResultOk) << r.route;
        EXPECT_EQ(handler->Deadlocks(), 0u) << r.route;
        // The host reads the values back itself once its call returned.
        EXPECT_EQ(State().plain, kOtherValues) << r.route;
        EXPECT_DOUBLE_EQ(Controller()->getParamNormalized(kBypassId), 1.0) << r.route;
    }
}

TEST_F(HostLock, EveryFactoryPresetLoadsFromItsFileAndFromTheProgramList) {
    ProgramListInfo list = {};
    ASSERT_EQ(UnitInfo()->getProgramListInfo(0, list), kResultOk);
    // The clock count in the name keeps the folders of separate runs apart.
    const fs::path folder =
        fs::temp_directory_path() /
        ("tidewell-host-lock-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder);
    for (int32 program = 0; program < list.programCount; ++program) {
        Renew();
        // Processing must be started before a program can be chosen, and with the same sample size
        // and 64-frame limit that SelectProgramAsHostsDo uses for its block.
        Start(2, kSample32, 64, 48000.0);
        SelectProgramAsHostsDo(program, list.programCount - 1);
        EXPECT_EQ(handler->Deadlocks(), 0u) << "program " << program;
        EXPECT_DOUBLE_EQ(Controller()->getParamNormalized(kPresetId),
                         static_cast<double>(program) / (list.programCount - 1));
        // These values are kept as the reference for the file: after Renew, loading it must bring
        // back the same numbers bit for bit.
        const std::vector<double> values = State().plain;
        const std::string file = (folder / (std::to_string(program) + ".vstpreset")).string();
        std::string error;
        ASSERT_TRUE(UnderHostLock([&] { return SavePresetFile(*instance, file, error); })) << error;

        Renew();
        EXPECT_TRUE(UnderHostLock([&] { return LoadPresetFile(*instance, file, error); })) << error;
        EXPECT_EQ(handler->Deadlocks(), 0u) << "file of program " << program;
        EXPECT_EQ(State().plain, values) << "file of program " << program;
    }
    // The overload with an error code doesn't throw, so a folder that can't be removed doesn't
    // fail the test.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

TEST_F(HostLock, TheHostsOtherCallsReturnWithoutCallingItBack) {
    // Results are ignored here, as some of these values may be refused. What counts is that the
    // calls return without reaching the handler.
    UnderHostLock([&] {
        for (ParamID id = 0; id < kEffectParamCount; ++id) {
            Controller()->setParamNormalized(id, 0.75);
        }
        Controller()->setParamNormalized(kBypassId, 1.0);
        Controller()->setParamNormalized(kPresetId, 0.5);
        return kResultOk;
    });
    UnderHostLock([&] {
        Start(2, kSample64, 128, 96000.0);
        return Processor()->setProcessing(false);
    });
    // Processing was switched off in the block above, since a component has to stop processing
    // before it is deactivated.
    UnderHostLock([&] { return Component()->setActive(false); });
    EXPECT_EQ(handler->Deadlocks(), 0u);
}

} // namespace

} // namespace tidewell
