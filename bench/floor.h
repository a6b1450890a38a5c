#pragma once
// What the drawing benchmarks measure against: the floor, one card-sized copy between
// buffers that rotate through more memory than the caches hold, and a reporter that keeps
// the medians so the ratios to the floor can be printed after the run; and the median of
// samples a benchmark takes itself.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace pindrel::bench {

inline constexpr std::size_t CARD_BYTES = 1020u * 1140u * 4u; // 4,651,200
inline constexpr std::size_t POOL_BYTES = 150u * 1024u * 1024u;

inline void BM_Floor(benchmark::State& state) {
    const std::size_t n = POOL_BYTES / CARD_BYTES;
    std::vector<std::vector<char>> pool(n, std::vector<char>(CARD_BYTES, 1));
    std::size_t i = 0;
    for (auto _ : state) {
        std::memcpy(pool[(i + 1) % n].data(), pool[i % n].data(), CARD_BYTES);
        benchmark::DoNotOptimize(pool[(i + 1) % n].data());
        benchmark::ClobberMemory();
        ++i;
    }
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians_ms; // by benchmark name and arguments

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_ms[run.run_name.function_name + run.run_name.args] =
                    run.GetAdjustedRealTime() * to_ms(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

private:
    static double to_ms(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kSecond:
            return 1e3;
        case benchmark::kMillisecond:
            return 1;
        case benchmark::kMicrosecond:
            return 1e-3;
        case benchmark::kNanosecond:
            return 1e-6;
        }
        return 1;
    }
};

} // namespace pindrel::bench
