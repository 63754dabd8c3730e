// Test entry point for the logic suites: a QCoreApplication exists for the
// Qt classes that want one (timers, paths), and no window is ever created.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
