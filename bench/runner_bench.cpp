// What runCommand adds to a command: the bare start and wait of the same bash is the floor. And what
// start-up pays to bring back the log: a huge file should cost what one holding just 400 entries does.
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "tests/support/temphome.h"

#include <QFile>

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

// A log file of about `bytes` (at least one entry's worth), made of entries like the sync's.
void writeLog(const QString& path, qint64 bytes)
{
    const QByteArray entry = "[12:00:00.000]   OUT[sz]: exit=0 | \"48\" | err=\"\xe2\x80\x94\"\n";
    QByteArray chunk;
    while (chunk.size() < 1024 * 1024)
        chunk += entry;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (qint64 done = 0; done + chunk.size() <= bytes; done += chunk.size())
        file.write(chunk);
    const qint64 rest = bytes % chunk.size();
    file.write(chunk.left(std::max<qint64>(entry.size(), rest - rest % entry.size())));
}

// Argument: the file's size in bytes.
void BM_logLoad(benchmark::State& state)
{
    const baylo::test::TempHome home;
    writeLog(baylo::ActivityLog::filePath(), state.range(0));
    for (auto _ : state) {
        baylo::ActivityLog::resetMemory();
        QCoro::waitFor(baylo::ActivityLog::load());
        if (baylo::ActivityLog::lines().isEmpty())
            state.SkipWithError("nothing loaded");
    }
}
// 400 entries of the shape above, and 100 MB.
BENCHMARK(BM_logLoad)->Arg(400 * 52)->Arg(100 * 1024 * 1024)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
