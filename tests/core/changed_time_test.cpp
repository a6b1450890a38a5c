/*
 * Checks that a timestamp becomes seconds since 1970 in UTC only when date, time and offset are
 * all well formed, and that a record without a usable "changed" text gives nothing.
 */
#include "core/store/changed_time.h"

#include <gtest/gtest.h>

#include <optional>

using namespace pindrel;

namespace {

TEST(ChangedTime, ReadsTimesWithTheirOffsetOnly) {
    const struct {
        const char* text;
        // Whole seconds: 18:30 at +08:00 is 10:30 UTC, and the fraction .250 is dropped.
        std::optional<long long> instant;
    } cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"1970-01-01T08:00:00+08:00", 0},
        {"1969-12-31T19:30:00-04:30", 0},
        {"2027-01-04T18:30:00+08:00", 1799058600},
        {"2024-02-29T12:00:00.250+00:00", 1709208000},
        {"2027-01-04T18:30:00", std::nullopt}, // no offset: which moment is unknown
        {"2023-02-29T12:00:00Z", std::nullopt},
        {"2027-13-01T00:00:00Z", std::nullopt},
        {"2027-01-04 18:30:00Z", std::nullopt},
        {"2027-01-04T18:30:00+0800", std::nullopt},
        {"2027-01-04T18:30:00Z ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(instant_of(c.text), c.instant) << c.text;
    // A number under "changed" and a record that is no object are both answered with nullopt.
    EXPECT_EQ(changed_instant(Json{{"changed", 12}}), std::nullopt);
    EXPECT_EQ(changed_instant(Json::array()), std::nullopt);
}

} // namespace
