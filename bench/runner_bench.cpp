// What runCommand adds to a command: the bare start and wait of the same bash is the floor.
#include "app/runner/runner.h"
#include "tests/support/temphome.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

void BM_sh(benchmark::State& state)
{
    const baylo::test::TempHome home;
    const QString tag = QStringLiteral("bench");
    const QString commandLine = QStringLiteral("true");
    for (auto _ : state) {
        auto run = baylo::runCommand(tag, commandLine);
        const baylo::CommandResult r = QCoro::waitFor(std::move(run));
        if (!r.ok)
            state.SkipWithError("runCommand failed");
    }
}
BENCHMARK(BM_sh)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_bashSpawn(benchmark::State& state)
{
    char bash[] = "/bin/bash";
    char dashC[] = "-c";
    char command[] = "true";
    char* argv[] = {bash, dashC, command, nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (::posix_spawn(&pid, bash, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("posix_spawn failed");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
}
BENCHMARK(BM_bashSpawn)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
