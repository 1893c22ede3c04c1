#pragma once

namespace tidewell {

// A point between two forms of one signal: exactly `from` at amount 0 and exactly `to` at
// amount 1 (a double or a frame's lanes).
template <typename Value>
inline Value Crossfade(const Value& from, const Value& to, double amount) {
    return from * (1.0 - amount) + to * amount;
}

} // namespace tidewell
