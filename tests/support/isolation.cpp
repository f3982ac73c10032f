#include "tests/support/isolation.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace baylo::test {

namespace {

// Whether the `defaults` on PATH is the Dock stand-in (it answers --docksim-build-id); the real one
// would write the user's own Dock preferences.
bool defaultsIsDocksim()
{
    const QString defaults = QStandardPaths::findExecutable(QStringLiteral("defaults"));
    if (defaults.isEmpty())
        return false;
    QProcess probe;
    probe.setStandardInputFile(QProcess::nullDevice());
    probe.start(defaults, {QStringLiteral("--docksim-build-id")});
    if (!probe.waitForStarted() || !probe.waitForFinished(10000)) {
        probe.kill();
        probe.waitForFinished();
        return false;
    }
    return probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0 &&
           !probe.readAllStandardOutput().trimmed().isEmpty();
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

std::optional<int> refuseUnisolatedRun(TestNeeds needs)
{
    const QString problem = isolationProblem(needs);
    if (problem.isEmpty())
        return std::nullopt;
    if (needs == TestNeeds::Dock && qEnvironmentVariableIntValue("BAYLO_REQUIRE_DOCKSIM") == 1) {
        std::fprintf(stderr, "Failed: %s\n", qPrintable(problem));
        return 1;
    }
    std::printf("Skipped: %s\n", qPrintable(problem));
    return kSkippedExitCode;
}

} // namespace baylo::test
