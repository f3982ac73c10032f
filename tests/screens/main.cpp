#include "tests/support/isolation.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <gtest/gtest.h>

// The screens need a GUI application (windows, fonts, clipboard).
int main(int argc, char** argv)
{
    if (const auto code = baylo::test::listTestsWhenAsked(argc, argv))
        return *code;
    QGuiApplication app(argc, argv);
    // Start-up's status-item attempts find no host here; their developer lines are noise.
    QLoggingCategory::setFilterRules(QStringLiteral("baylo.screens=false"));
    if (const auto code = baylo::test::refuseUnisolatedRun(baylo::test::TestNeeds::BAYLO_TEST_NEEDS))
        return *code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
