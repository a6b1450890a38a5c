/*
 * Reads ISO 8601 times as seconds since 1970 in UTC, so that notes written under different offsets
 * compare by the actual moment. instant_of reads the fixed-width date and time first, then an
 * optional fraction, then the required offset, and refuses anything left over. changed_instant
 * applies it to a record and gives none when the member is absent or malformed.
 */
#include "core/store/changed_time.h"

#include <cctype>
#include <string>

namespace pindrel {

namespace {

// Days from 1970-01-01 to the date, in the proleptic Gregorian calendar.
long long days_from_civil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the end of the year.
    y -= m <= 2;
    // Rounds down for negative years too: January of year 0 becomes year -1 and belongs to era -1.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March is month 0 and February month 11; the formula gives the days before the month, such as
    // 31 for April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01 the first two terms add up to 719468, so
    // the result is 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

bool is_leap(long long y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The `n` digits at `at` as a number; none unless all are digits.
std::optional<int> digits(std::string_view s, std::size_t at, std::size_t n) {
    if (at + n > s.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return std::nullopt;
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

} // namespace

std::optional<long long> instant_of(std::string_view s) {
    const auto y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2);
    const auto h = digits(s, 11, 2), mi = digits(s, 14, 2), se = digits(s, 17, 2);
    // The digit checks must come first: once the seconds are read, the text has at least 19 bytes
    // and the separators can be indexed.
    if (!y || !mo || !d || !h || !mi || !se || s[4] != '-' || s[7] != '-' || s[10] != 'T' ||
        s[13] != ':' || s[16] != ':')
        return std::nullopt;
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes DAYS. Second 60 is let through for leap seconds and
    // counts as the start of the next minute.
    if (*mo < 1 || *mo > 12 || *d < 1 || *d > DAYS[*mo - 1] + (*mo == 2 && is_leap(*y) ? 1 : 0) ||
        *h > 23 || *mi > 59 || *se > 60)
        return std::nullopt;
    std::size_t at = 19;
    if (at < s.size() && s[at] == '.') {
        ++at;
        const std::size_t first = at;
        while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])))
            ++at;
        if (at == first)
            return std::nullopt;
    }
    long long offset = 0;
    if (at < s.size() && s[at] == 'Z') {
        ++at;
    } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
        const auto oh = digits(s, at + 1, 2), om = digits(s, at + 4, 2);
        if (!oh || !om || at + 3 >= s.size() || s[at + 3] != ':' || *oh > 23 || *om > 59)
            return std::nullopt;
        offset = (s[at] == '-' ? -1 : 1) * (*oh * 3600LL + *om * 60LL);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != s.size())
        return std::nullopt;
    const long long days =
        days_from_civil(*y, static_cast<unsigned>(*mo), static_cast<unsigned>(*d));
    // Local time is ahead of UTC by the offset, so it is subtracted: 18:30 at +08:00 is 10:30 UTC.
    return days * 86400 + *h * 3600LL + *mi * 60LL + *se - offset;
}

std::optional<long long> changed_instant(const Json& record) {
    if (!record.is_object())
        return std::nullopt;
    const auto it = record.find(CHANGED_KEY);
    if (it == record.end() || !it->is_string())
        return std::nullopt;
    return instant_of(it->get_ref<const std::string&>());
}

} // namespace pindrel
