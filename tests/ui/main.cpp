#include "core/os/heap_release.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // As the program's own start: every thread allocates from the one heap.
    pindrel::platform::use_one_heap();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
