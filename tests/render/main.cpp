#include <QGuiApplication>
#include <gtest/gtest.h>

// Fonts and QPainter text need a GUI application object, offscreen in tests.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
