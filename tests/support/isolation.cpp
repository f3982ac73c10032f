/*
 * Decides at the start of a test binary whether it lists its tests, refuses to run or goes on.
 * Both entry points for main return an exit code to leave with, or nothing to continue; a refusal
 * rests on isolationProblem, which asks the `defaults` on PATH to identify itself when the Dock is
 * needed.
 */
#include "tests/support/isolation.h"

#include "tests/support/docksimhome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace baylo::test {

namespace {

// Whether the `defaults` on PATH is the Dock stand-in (it answers --docksim-build-id); the real one
// would write the user's own Dock preferences.
bool defaultsIsDocksim()
{
    const BashRun run = bash(QStringLiteral("defaults --docksim-build-id 2>/dev/null"), std::chrono::seconds(10));
    // Output is required besides exit code 0, so a tool that ignores the option and succeeds
    // silently is not accepted.
    return run.ok() && !run.out.trimmed().isEmpty();
}

} // namespace

QString isolationProblem(TestNeeds needs)
{
    if (needs == TestNeeds::Nothing)
        return {};
#ifdef Q_OS_MACOS
    return QStringLiteral("on macOS a temporary HOME does not keep `defaults` away from the real Dock's "
                          "preferences; these tests run only against the Linux Dock stand-in");
#else
    if (needs == TestNeeds::Dock && !defaultsIsDocksim())
        return QStringLiteral("the `defaults` on PATH is not the Dock stand-in (run scripts/install-docksim)");
    return {};
#endif
}

std::optional<int> listTestsWhenAsked(int& argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            ::testing::InitGoogleTest(&argc, argv);
            // With this flag parsed by InitGoogleTest, the call prints the test names and runs
            // none of them.
            return RUN_ALL_TESTS();
        }
    }
    return std::nullopt;
}

std::optional<int> refuseUnisolatedRun(TestNeeds needs)
{
    const QString problem = isolationProblem(needs);
    if (problem.isEmpty())
        return std::nullopt;
    // Only the value 1 turns a skip into a failure; unset or non-numeric values read as 0.
    if (needs == TestNeeds::Dock && qEnvironmentVariableIntValue("BAYLO_REQUIRE_DOCKSIM") == 1) {
        std::fprintf(stderr, "Failed: %s\n", qPrintable(problem));
        return 1;
    }
    std::printf("Skipped: %s\n", qPrintable(problem));
    return kSkippedExitCode;
}

} // namespace baylo::test
