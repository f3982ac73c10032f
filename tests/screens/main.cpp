#include "app/runner/debugprint.h"
#include "tests/support/isolation.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

// The screens need a GUI application (windows, fonts, clipboard).
int main(int argc, char** argv)
{
    if (const auto code = baylo::test::listTestsWhenAsked(argc, argv))
        return *code;
    QGuiApplication app(argc, argv);
    // Start-up's status-item attempts find no host here; their developer lines are noise.
    baylo::setDebugPrintSink([](const QString&) {});
    if (const auto code = baylo::test::refuseUnisolatedRun(baylo::test::TestNeeds::BAYLO_TEST_NEEDS))
        return *code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
