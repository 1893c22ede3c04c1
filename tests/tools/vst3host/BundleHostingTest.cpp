// The host helpers on the built bundle: loading, instancing, processing and unloading again.
#include <gtest/gtest.h>

#include <string>

#include "tools/vst3host/HostApplication.h"
#include "tools/vst3host/PluginInstance.h"
#include "tools/vst3host/ProcessBuffers.h"
#include "tools/vst3host/Vst3Module.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

TEST(BundleHosting, LoadsProcessesAndUnloadsTwiceInARow) {
    // A second round in the same process catches state that unloading left behind, since the
    // bundle is loaded again from the same path.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string error;
        std::unique_ptr<Vst3Module> module = Vst3Module::Load(TIDEWELL_TEST_BUNDLE, error);
        ASSERT_TRUE(module) << error;
        // Declared after the module and outside the inner block, so the plug-in goes first, then
        // this host, and the module is unloaded last, when no object needs its code.
        HostApplication host;
        {
            std::unique_ptr<PluginInstance> plugin = PluginInstance::Create(*module, &host, error);
            ASSERT_TRUE(plugin) << error;
            EXPECT_STREQ(plugin->ClassInfo().category, "Audio Module Class");
            ASSERT_TRUE(
                plugin->StartProcessing(2, MakeProcessSetup(48000.0, 256, kSample32), error))
                << error;
            ProcessBuffers buffers(2, 2, 256, kSample32);
            buffers.Input32(0)[0] = 0.5f;
            EXPECT_EQ(plugin->Processor()->process(buffers.Prepare(256)), kResultOk);
            EXPECT_NE(buffers.Output32(0)[0], 0.0f);
        }
        // Everything the plug-in held of the host was given back.
        EXPECT_EQ(host.addRef(), 2u);
        // Undoes the addRef above, which was only a way to read the count: 2 there means the host
        // alone was left at 1.
        host.release();
    }
}

} // namespace tidewell
