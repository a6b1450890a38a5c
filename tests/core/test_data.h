#pragma once
// The repository's test files: tests/data (PINDREL_TEST_DATA, set by ctest) and the
// folders beside it.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace pindrel::testing {

// A path below tests/data; "../fuzz/corpus" reaches the fuzz corpora. The folder arrives
// as a Unix path; under Wine that is drive Z:.
inline std::filesystem::path test_data(const std::string& name) {
    const char* dir = std::getenv("PINDREL_TEST_DATA");
    std::string base = dir != nullptr ? dir : "";
#ifdef _WIN32
    if (!base.empty() && base.front() == '/') {
        base = "Z:" + base;
    }
#endif
    return (std::filesystem::path(base) / name).lexically_normal();
}

} // namespace pindrel::testing
