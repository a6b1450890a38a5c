#pragma once
// What the benchmarks that start the real program share: the environment of a timed
// start and the clock that times it.
#include "harness.h"

#include <chrono>
#include <optional>

namespace pindrel::bench {

using Clock = std::chrono::steady_clock;

// Milliseconds from `t0` to `t`.
inline double ms_since(Clock::time_point t0, Clock::time_point t = Clock::now()) {
    return std::chrono::duration<double, std::milli>(t - t0).count();
}

// `env` without an accessibility or a session bus: no start waits on either, and every
// program measured is treated alike.
inline e2e::EnvChanges without_buses(e2e::EnvChanges env) {
    env.insert_or_assign("NO_AT_BRIDGE", std::optional<std::string>("1"));
    env.insert_or_assign("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    return env;
}

// A program with its home in `home` on the display of `x`, without the buses.
inline e2e::EnvChanges start_env(const e2e::XServer& x, const e2e::Sandbox& home) {
    e2e::EnvChanges env = home.env();
    for (const auto& [k, v] : x.env())
        env[k] = v;
    return without_buses(std::move(env));
}

} // namespace pindrel::bench
