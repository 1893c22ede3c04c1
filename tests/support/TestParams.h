#pragma once

#include "plugin/IParamRecord.h"
#include "plugin/IPlugBase.h"

namespace tidewell {

// The effect's eight parameters, as the effect declares them, for tests that run the editor on
// a bare core without the effect and the adapter.
inline void DefineEffectParamsForTest(IPlugBase& plug) {
    plug.GetParam(0)->DefineDouble("Mix", 30, 0, 100, 0.01, "%", 1.0);
    plug.GetParam(1)->DefineDouble("Master Volume", 110, 0, 310, 0.01, "%", 2.0);
    plug.GetParam(2)->DefineDouble("Reverb Volume", 90, 0, 250, 0.01, "%", 2.0);
    plug.GetParam(3)->DefineDouble("Reverb Depth", 30, 10, 91, 0.01, "%", 2.0);
    plug.GetParam(4)->DefineInt("Reverb Pitch", 2, 0, 4, "");
    plug.GetParam(5)->DefineBool("Stereo Switch", 1, "");
    plug.GetParam(6)->DefineDouble("Stereo Width", 30, 0, 50, 0.01, "%", 1.0);
    plug.GetParam(7)->DefineInt("Reverb Time", 0, 0, 4, "");
}

} // namespace tidewell
