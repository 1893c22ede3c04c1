/*
 * Supplies editor time from one shared, stateless object over std::chrono::steady_clock, so
 * readings never go back when the system time is changed.
 */
#include "plugin/IEditorClock.h"

#include <chrono>

namespace tidewell {

namespace {

class SteadyClock final : public IEditorClock {
public:
    int64_t NowMs() const override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    }
};

} // namespace

const IEditorClock& SteadyEditorClock() {
    static const SteadyClock clock;
    return clock;
}

} // namespace tidewell
