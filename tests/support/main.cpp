#include <QCoreApplication>
#include <gtest/gtest.h>

// Test binaries that need a GUI application define their own main.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
