#include "app/runner/runner.h"

#include "app/runner/log.h"
#include "app/storage/text.h"

#include <QCoro/QCoroTimer>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace baylo {

namespace {

// Decodes a child's output as UTF-8; a byte sequence that is not UTF-8 is a failure of the command.
bool decodeUtf8(const QByteArray& bytes, QString& text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString quoted(const QString& text, QChar emptyMark)
{
    return QLatin1Char('"') + (text.isEmpty() ? QString(emptyMark) : text) + QLatin1Char('"');
}

std::chrono::milliseconds& timeLimit()
{
    static std::chrono::milliseconds limit = kCommandTimeLimit;
    return limit;
}

QString& shellProgram()
{
    static QString program = QStringLiteral("/bin/bash");
    return program;
}

} // namespace

void setCommandShell(const QString& program) { shellProgram() = program; }

QString commandShell() { return shellProgram(); }

void setCommandTimeLimit(std::chrono::milliseconds limit) { timeLimit() = limit; }

std::chrono::milliseconds commandTimeLimit() { return timeLimit(); }

QCoro::Task<ProcessOutcome> runProcess(QString program, QStringList arguments, ChildSession session)
{
    ProcessOutcome outcome;
    // On the heap: a child that must finish on its own outlives this coroutine when it takes too long.
    auto proc = std::make_unique<QProcess>();
    proc->setProgram(program);
    proc->setArguments(arguments);
    proc->setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    if (session == ChildSession::own) {
        // Runs in the child between fork and exec. A new session leaves the signals sent to Baylo's
        // group behind; once Baylo is gone its pipes have no reader, and a write to them must fail
        // rather than end the command line halfway.
        proc->setChildProcessModifier([] {
            ::setsid();
            ::signal(SIGPIPE, SIG_IGN);
        });
    } else {
        // A group of its own, so that a command that hangs can be stopped with whatever it started.
        proc->setChildProcessModifier([] { ::setpgid(0, 0); });
    }
#else
    Q_UNUSED(session);
#endif
    // A program that cannot start leaves "Starting" without ever sending started(), so follow the
    // state rather than wait for that signal. The wait is a timer that the state's change cuts short.
    QTimer starting;
    starting.setSingleShot(true);
    QObject::connect(proc.get(), &QProcess::stateChanged, &starting, [&starting](QProcess::ProcessState state) {
        if (state != QProcess::Starting && starting.isActive())
            starting.start(0);
    });
    proc->start();
    while (proc->state() == QProcess::Starting) {
        starting.start(std::chrono::seconds(30));
        co_await qCoro(starting).waitForTimeout();
    }
    if (proc->error() == QProcess::FailedToStart) {
        outcome.failure = proc->errorString();
        co_return outcome;
    }
    outcome.started = true;
    const auto limit = commandTimeLimit();
    // One timer, one wake-up: it runs for the limit, and the child's end makes it fire at once. It never
    // fires twice (a second queued wake-up would reach an awaiter that is gone).
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(proc.get(), &QProcess::finished, &wake, [&wake] {
        if (wake.isActive())
            wake.start(0);
    });
    if (proc->state() != QProcess::NotRunning) {
        wake.start(limit);
        co_await qCoro(wake).waitForTimeout();
    }
    const bool timedOut = proc->state() != QProcess::NotRunning;
    if (timedOut) {
        const QString waited = QStringLiteral("no answer within %1 s").arg(double(limit.count()) / 1000.0);
#ifdef Q_OS_UNIX
        if (session == ChildSession::own) {
            QProcess* running = proc.release();
            QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
            outcome.failure = waited + QStringLiteral("; left to finish");
            co_return outcome;
        }
        ::kill(-pid_t(proc->processId()), SIGKILL);
#endif
        proc->kill();
        proc->waitForFinished(5000); // a killed child ends at once
        outcome.failure = waited + QStringLiteral("; stopped");
        co_return outcome;
    }
    if (proc->exitStatus() == QProcess::CrashExit) {
        outcome.failure = QStringLiteral("crashed: ") + proc->errorString();
        co_return outcome;
    }
    outcome.exitCode = proc->exitCode();
    outcome.out = proc->readAllStandardOutput();
    outcome.err = proc->readAllStandardError();
    co_return outcome;
}

namespace {

// Whether the OUT line holds what the command printed, or only how much (a whole domain is no log line).
enum class OutputLog { text, size };

QCoro::Task<CommandResult> runLogged(QString tag, QString commandLine, ChildSession session, OutputLog outputLog)
{
    // The CMD line reaches memory before this coroutine first suspends, so concurrent calls log in call order.
    const QString cmdLine = QStringLiteral("  CMD[") + tag + QStringLiteral("]: ") + echoOf(commandLine);
    co_await ActivityLog::write(cmdLine);

    // g++ 12 mishandles a temporary passed to a coroutine inside a co_await expression: either the task
    // is named first, as here where its arguments are built inline, or every argument of the awaited
    // coroutine is a named value (`co_await ActivityLog::write(line)`); do not fold them back inline.
    auto run = runProcess(commandShell(), {QStringLiteral("-c"), commandLine}, session);
    const ProcessOutcome outcome = co_await run;
    QString failure = outcome.failure;
    const int exitCode = outcome.exitCode;
    QString out;
    QString err;
    if (failure.isEmpty() && (!decodeUtf8(outcome.out, out) || !decodeUtf8(outcome.err, err)))
        failure = QStringLiteral("output is not valid UTF-8");

    if (!failure.isEmpty()) {
        const QString errLine = QStringLiteral("  ERR[") + tag + QStringLiteral("]: ") + failure;
        co_await ActivityLog::write(errLine);
        co_return CommandResult{};
    }

    err = err.trimmed();
    CommandResult result;
    result.ok = exitCode == 0;
    result.exitCode = exitCode;
    QString shown;
    if (outputLog == OutputLog::size) {
        result.data = outcome.out;
        shown = QString::number(outcome.out.size()) + QStringLiteral(" bytes");
    } else {
        result.out = out.trimmed();
        shown = quoted(result.out, QChar(0x2205));
    }
    const QString outLine = QStringLiteral("  OUT[") + tag + QStringLiteral("]: exit=") + QString::number(exitCode) +
                            QStringLiteral(" | ") + shown + QStringLiteral(" | err=") + quoted(err, QChar(0x2014));
    co_await ActivityLog::write(outLine);
    co_return result;
}

} // namespace

QCoro::Task<CommandResult> runCommand(QString tag, QString commandLine, ChildSession session)
{
    auto run = runLogged(tag, commandLine, session, OutputLog::text);
    co_return co_await run;
}

QCoro::Task<CommandResult> runCommandForData(QString tag, QString commandLine)
{
    auto run = runLogged(tag, commandLine, ChildSession::shared, OutputLog::size);
    co_return co_await run;
}

QCoro::Task<int> countFromCommand(QString tag, QString commandLine)
{
    const QString fullTag = QStringLiteral("cnt-") + tag;
    const CommandResult r = co_await runCommand(fullTag, commandLine);
    const QString first = r.out.section(QLatin1Char('\n'), 0, 0).trimmed();
    bool ok = false;
    int count = first.toInt(&ok);
    if (!ok)
        count = 0;
    const QString countLine = QStringLiteral("  \U0001F4CA [") + tag + QStringLiteral("]=") + QString::number(count);
    co_await ActivityLog::write(countLine);
    co_return count;
}

QString launchTileCountCommand()
{
    return QStringLiteral(
        "defaults read com.apple.dock persistent-apps 2>/dev/null|grep -c 'tile-type' 2>/dev/null|head -1||echo 0");
}

QCoro::Task<int> countLaunchTiles()
{
    const QString commandLine = launchTileCountCommand();
    const int count = co_await countFromCommand(QStringLiteral("launch"), commandLine);
    co_return count;
}

QCoro::Task<int> countFileTiles(QString path, QString tag)
{
    const QString commandLine =
        QStringLiteral("plutil -p ") + shellQuote(path) + QStringLiteral(" 2>/dev/null|grep -c 'tile-type'||echo 0");
    const int count = co_await countFromCommand(tag, commandLine);
    co_return count;
}

} // namespace baylo
