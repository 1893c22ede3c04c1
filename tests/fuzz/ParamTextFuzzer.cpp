// The parameter text and display conversions with any id, any double and any text: display
// texts are terminated inside their field, values read from text are normalized values
// (finite, 0 to 1), and the conversions between plain and normalized stay in range.
//
// Input: a byte choosing the id, eight bytes of a double, then UTF-16 text (two bytes a unit).

#include "tests/fuzz/FuzzInput.h"
#include "tests/stress/InProcessEffect.h"
#include "vst3/Vst3Ids.h"

#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

InProcessEffect& Shared() {
    static InProcessEffect* effect = new InProcessEffect(); // lives until the process ends
    return *effect;
}

ParamID PickId(FuzzInput& input) {
    const std::uint8_t pick = input.Byte();
    if (pick < 200) {
        return pick % 8;
    }
    if (pick < 220) {
        return kBypassParamId;
    }
    if (pick < 240) {
        return kPresetParamId;
    }
    return pick; // an id nobody registered
}

bool Terminated(const String128 text) {
    for (int i = 0; i < 128; ++i) {
        if (text[i] == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IEditController* controller = Shared().Controller();
    FuzzInput input(data, size);
    const ParamID id = PickId(input);
    const double value = input.Double();
    const bool effectParam = id < 8;

    String128 display;
    for (TChar& unit : display) {
        unit = 0x5a5a; // not terminated unless the plug-in terminates it
    }
    const tresult shown = controller->getParamStringByValue(id, value, display);
    if (effectParam) {
        FUZZ_CHECK(shown == kResultOk);
    }
    if (shown == kResultOk) {
        FUZZ_CHECK(Terminated(display));
    }

    String128 text = {};
    int length = 0;
    while (length < 127 && input.RestSize() >= 2) {
        const std::uint8_t low = input.Byte();
        const std::uint8_t high = input.Byte();
        text[length++] = static_cast<TChar>(low | (high << 8));
    }
    text[length] = 0;
    ParamValue parsed = -1.0;
    if (controller->getParamValueByString(id, text, parsed) == kResultOk &&
        (effectParam || id == kBypassParamId)) {
        FUZZ_CHECK(std::isfinite(parsed) && parsed >= 0.0 && parsed <= 1.0);
    }

    // The host's conversions must not crash on anything. A normalized value maps into the
    // range (outside 0 to 1 the mapping is not limited); a finite plain value to 0 to 1.
    const ParamValue plain = controller->normalizedParamToPlain(id, value);
    const ParamValue normalized = controller->plainParamToNormalized(id, value);
    if (effectParam) {
        const IParamRecord* record = Shared().Effect().GetParam(static_cast<int>(id));
        if (value >= 0.0 && value <= 1.0) {
            FUZZ_CHECK(plain >= record->Min() && plain <= record->Max());
        }
        if (std::isfinite(value)) {
            FUZZ_CHECK(normalized >= 0.0 && normalized <= 1.0);
        }
    }
    return 0;
}

} // namespace tidewell
