/*
 * Checks that resource_path puts a name in a resources folder whose parent also holds the test
 * program, and that a non-ASCII name survives the conversion to a path.
 */
#include "core/store/paths.h"

#include <gtest/gtest.h>

using namespace pindrel;

namespace fs = std::filesystem;

TEST(Paths, ResourcesLieBesideTheExecutable) {
    const fs::path icon = resource_path("pindrel.ico");
    EXPECT_EQ(icon.filename(), "pindrel.ico");
    EXPECT_EQ(icon.parent_path().filename(), "resources");
    bool beside_tests = false;
    for (const auto& e : fs::directory_iterator(icon.parent_path().parent_path())) {
        beside_tests = beside_tests || e.path().stem() == "pindrel_core_tests";
    }
    EXPECT_TRUE(beside_tests) << icon;
    EXPECT_TRUE(resource_path("图标.ico").filename() == fs::path(u8"图标.ico"));
}
