#include "tests/support/isolation.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Test binaries that need a GUI application define their own main.
int main(int argc, char** argv)
{
    if (const auto code = baylo::test::listTestsWhenAsked(argc, argv))
        return *code;
    QCoreApplication app(argc, argv);
    if (const auto code = baylo::test::refuseUnisolatedRun(baylo::test::TestNeeds::BAYLO_TEST_NEEDS))
        return *code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
