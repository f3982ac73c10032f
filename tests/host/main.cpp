/*
 * Runs the tests inside one QApplication, after answering a listing request without it and giving
 * refuseUnisolatedRun the chance to end the run.
 */
#include "tests/support/isolation.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (const auto code = baylo::test::listTestsWhenAsked(argc, argv))
        return *code;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (const auto code = baylo::test::refuseUnisolatedRun(baylo::test::TestNeeds::BAYLO_TEST_NEEDS))
        return *code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
