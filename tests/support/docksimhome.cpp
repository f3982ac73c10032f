#include "tests/support/docksimhome.h"

#include "app/storage/text.h"

#if __has_include("docksim/buildid.h")
#include "docksim/buildid.h"
#endif

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <stdexcept>

namespace baylo::test {

namespace {

// The pause between two attempts in pollUntil, so a wait can run past its limit by about this much
// plus the length of one attempt.
constexpr auto pollStep = std::chrono::milliseconds(20);

// The environment is copied at the moment of the call, so programs started while a ToolShim lives
// get its PATH. Only HOME differs from this process.
QProcessEnvironment environmentFor(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    return env;
}

// The exit code stays at -1 unless the program ended by itself, so a failed start, a timeout and a
// crash all make ok() false. The null device as standard input gives a program that reads input an
// immediate end of file instead of leaving it waiting.
BashRun runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                   std::chrono::milliseconds limit)
{
    BashRun run;
    QProcess proc;
    proc.setProcessEnvironment(env);
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.start(program, args);
    if (!proc.waitForStarted()) {
        run.err = proc.errorString();
        return run;
    }
    // After the kill, the second wait lets the process be reaped before proc is destroyed. What it
    // printed up to then is dropped, and err carries the reason instead.
    if (!proc.waitForFinished(int(limit.count()))) {
        proc.kill();
        proc.waitForFinished();
        run.err = QStringLiteral("ran past its time limit");
        return run;
    }
    run.out = QString::fromUtf8(proc.readAllStandardOutput());
    run.err = QString::fromUtf8(proc.readAllStandardError());
    // A crashed program keeps exit code -1, though the output it wrote before the crash is still
    // returned.
    if (proc.exitStatus() == QProcess::NormalExit)
        run.exitCode = proc.exitCode();
    return run;
}

// The name and state letter of a process, from /proc; an empty name when there is none.
std::pair<QByteArray, char> nameAndState(qint64 pid)
{
    if (pid <= 0)
        return {};
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The name stands in parentheses and may itself hold spaces or parentheses, hence the first
    // '(' and the last ')'. For "42 (Dock) S 1" open is 3 and close is 8: the name is the 4 bytes
    // from 4, and the state is the byte at 10, past the space.
    const qsizetype open = text.indexOf('(');
    const qsizetype close = text.lastIndexOf(')');
    if (open < 0 || close < 0 || close + 2 >= text.size())
        return {};
    return {text.mid(open + 1, close - open - 1), text.at(close + 2)};
}

// Whether pid is a live process named exactly Dock.
bool isLiveDock(qint64 pid)
{
    const auto [name, state] = nameAndState(pid);
    // A killed process keeps its /proc entry as a zombie until its parent reaps it, so the name
    // alone would still report it as running. A pid with no process has an empty name and fails
    // the first test.
    return name == "Dock" && state != 'Z' && state != 'X';
}

// Tries until `attempt` succeeds or the time is up; whether it succeeded.
template <typename F>
bool pollUntil(std::chrono::milliseconds limit, F&& attempt)
{
    // The attempt comes before the deadline check, so it runs at least once even with a limit of
    // zero, and a success on the last try still counts.
    QDeadlineTimer deadline(limit);
    for (;;) {
        if (attempt())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(pollStep.count());
    }
}

} // namespace

// Runs with this process's own HOME; commands meant for a DockSimHome's Dock go through
// environmentFor instead.
BashRun bash(const QString& commandLine, std::chrono::milliseconds limit)
{
    return runProgram(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), commandLine},
                      QProcessEnvironment::systemEnvironment(), limit);
}

QString docksimInstallProblem()
{
#ifdef DOCKSIM_BUILD_ID
    // Evaluated on the first call and kept, so tools installed while the process runs do not
    // change the answer. Without DOCKSIM_BUILD_ID nothing is checked and the answer is empty.
    static const QString problem = [] {
        const QString expected = QStringLiteral(DOCKSIM_BUILD_ID);
        const QString docksim = QStandardPaths::findExecutable(QStringLiteral("docksim"));
        // A tool that is not found becomes an empty string, which the loop below reports as not
        // installed. Dock is expected in the same folder as docksim, and PlistBuddy at its fixed
        // path.
        const QStringList tools = {
            QStandardPaths::findExecutable(QStringLiteral("defaults")),
            QStandardPaths::findExecutable(QStringLiteral("plutil")),
            QStringLiteral("/usr/libexec/PlistBuddy"),
            docksim,
            docksim.isEmpty() ? QString() : QFileInfo(docksim).path() + QStringLiteral("/Dock"),
            QStandardPaths::findExecutable(QStringLiteral("cfprefsd")),
            QStandardPaths::findExecutable(QStringLiteral("launchctl")),
            QStandardPaths::findExecutable(QStringLiteral("killall")),
            QStandardPaths::findExecutable(QStringLiteral("pgrep")),
        };
        const QString fix = QStringLiteral(" Run scripts/install-docksim (or scripts/setup) and run the tests again.");
        const QString older = QStringLiteral(" They are a newer version than this tree's docksim (%1 > %2): merge "
                                             "main to pick it up, then run scripts/install-docksim.");
        // The first tool that is missing or differs decides the message; the ones after it are not
        // asked.
        for (const QString& tool : tools) {
            if (tool.isEmpty() || !QFileInfo(tool).isExecutable())
                return QStringLiteral("The Dock stand-ins are not installed (defaults, plutil, docksim, Dock, "
                                      "cfprefsd, launchctl, killall and pgrep on PATH, /usr/libexec/PlistBuddy).") +
                       fix;
            const BashRun run = runProgram(tool, {QStringLiteral("--docksim-build-id")},
                                           QProcessEnvironment::systemEnvironment(), std::chrono::seconds(10));
            const QString id = run.out.trimmed();
            if (id == expected)
                continue;
            // The version only chooses the advice once the build ids differ. With DOCKSIM_VERSION
            // at 7, an answer of 8 advises merging, while 7 or less advises installing again.
            // Output that is not a number counts as 0 and so also advises installing.
            const int installed = runProgram(tool, {QStringLiteral("--docksim-version")},
                                             QProcessEnvironment::systemEnvironment(), std::chrono::seconds(10))
                                      .out.trimmed()
                                      .toInt();
            const QString problem =
                QStringLiteral("The installed Dock stand-in %1 has build id \"%2\", but this tree's docksim has "
                               "build id \"%3\": it was installed from other sources.")
                    .arg(tool, id, expected);
            return problem + (installed > DOCKSIM_VERSION ? older.arg(installed).arg(DOCKSIM_VERSION) : fix);
        }
        return QString();
    }();
    return problem;
#else
    return QString();
#endif
}

DockSimHome::DockSimHome(const QString& dirName)
    : TempHome(dirName)
{
    // Comes before the start, so a stale or missing tool is reported with its remedy instead of as
    // an unexplained start failure.
    if (const QString problem = docksimInstallProblem(); !problem.isEmpty())
        throw std::runtime_error(problem.toStdString());
    // The supervisor ends by itself when this test process dies without stopping it.
    const BashRun run = runProgram(
        QStringLiteral("docksim"),
        {QStringLiteral("start"), QStringLiteral("--owner"), QString::number(QCoreApplication::applicationPid())},
        environmentFor(path()), std::chrono::seconds(20));
    if (!run.ok())
        throw std::runtime_error(("docksim start failed for " + path() + ": " + run.err.trimmed()).toStdString());
    m_started = true;
    if (waitForDock() == 0)
        throw std::runtime_error(("the Dock did not come up for " + path()).toStdString());
}

// The base class is destroyed after this body, so path() can still be used for the stop command.
// Its result is ignored, as a destructor has no way to report it.
DockSimHome::~DockSimHome()
{
    if (m_started)
        (void)runProgram(QStringLiteral("docksim"), {QStringLiteral("stop")}, environmentFor(path()),
                         std::chrono::seconds(20));
}

bool DockSimHome::isDock(qint64 pid) { return isLiveDock(pid); }

char DockSimHome::processState(qint64 pid) { return nameAndState(pid).second; }

// All three conditions are needed: the exit code and either wording show that killall matched
// nothing, and the last rules out a Dock that is in fact still alive, where the failure would be
// real.
bool DockSimHome::killallMissedKilledDock(const BashRun& run, qint64 before)
{
    return run.exitCode == 1 &&
           (run.err.contains(QStringLiteral("No matching processes belonging to you were found")) ||
            run.err.contains(QStringLiteral("Dock: no process found"))) &&
           !isLiveDock(before);
}

// A file that is absent or does not parse, such as one caught half written, gives an empty object,
// so pollers treat both as not ready yet.
QJsonObject DockSimHome::state() const
{
    QFile f(stateFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The pid in the state file must equal the one in dock.pid and belong to a live Dock. A state left
// by an earlier Dock therefore gives 0 until both files name the same process. With no state the
// pid is 0, which is never live.
qint64 DockSimHome::dockPid() const
{
    const qint64 pid = state().value(QStringLiteral("pid")).toInteger();
    QFile current(file(QStringLiteral("Library/Application Support/docksim/dock.pid")));
    if (!current.open(QIODevice::ReadOnly) || current.readAll().trimmed().toLongLong() != pid)
        return 0;
    return isLiveDock(pid) ? pid : 0;
}

qint64 DockSimHome::waitForDock(std::chrono::milliseconds limit) const
{
    qint64 pid = 0;
    pollUntil(limit, [&] { return (pid = dockPid()) != 0; });
    return pid;
}

qint64 DockSimHome::waitForNewDock(qint64 previousPid, std::chrono::milliseconds limit) const
{
    qint64 pid = 0;
    pollUntil(limit, [&] {
        pid = dockPid();
        return pid != 0 && pid != previousPid;
    });
    // After a timeout pid holds the last attempt's result, which may be the old Dock. If 100 was
    // to be replaced and still runs, pid is 100 here and the caller gets 0.
    return pid != previousPid ? pid : 0;
}

QJsonObject DockSimHome::waitForState(const std::function<bool(const QJsonObject&)>& accept,
                                      std::chrono::milliseconds limit) const
{
    QJsonObject found;
    pollUntil(limit, [&] {
        const QJsonObject s = state();
        // The state is read first and its pid compared with a fresh dockPid(), so a state whose
        // Dock has been replaced meanwhile is refused. The caller's accept is not called for an
        // empty or mismatched state.
        if (s.isEmpty() || s.value(QStringLiteral("pid")).toInteger() != dockPid() || !accept(s))
            return false;
        found = s;
        return true;
    });
    return found;
}

bool DockSimHome::setRunningApps(const QStringList& bundleIds, std::chrono::milliseconds limit) const
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so a reader sees the
    // old list or the new one but never half of it.
    QSaveFile f(file(QStringLiteral("Library/Application Support/docksim/running-apps")));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write((bundleIds.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!f.commit())
        return false;
    const QJsonObject shown = waitForState(
        [&](const QJsonObject& s) {
            // Compares order and duplicates as well as content. A state without "running" counts
            // as an empty list, so it satisfies an empty bundleIds.
            return s.value(QStringLiteral("running")).toVariant().toStringList() == bundleIds;
        },
        limit);
    return !shown.isEmpty();
}

// A key set to an empty string gives an empty QString, while a failed read gives nullopt; callers
// can tell the two apart.
std::optional<QString> DockSimHome::read(const QString& key, const QString& domain) const
{
    const BashRun run = runProgram(QStringLiteral("defaults"), {QStringLiteral("read"), domain, key},
                                   environmentFor(path()), std::chrono::seconds(10));
    if (!run.ok())
        return std::nullopt;
    return run.out.trimmed();
}

std::optional<QString> DockSimHome::readType(const QString& key, const QString& domain) const
{
    const BashRun run = runProgram(QStringLiteral("defaults"), {QStringLiteral("read-type"), domain, key},
                                   environmentFor(path()), std::chrono::seconds(10));
    if (!run.ok())
        return std::nullopt;
    // "Type is boolean"
    return run.out.trimmed().split(QLatin1Char(' ')).last();
}

QByteArray DockSimHome::exported() const
{
    const BashRun run = runProgram(QStringLiteral("defaults"),
                                   {QStringLiteral("export"), QStringLiteral("com.apple.dock"), QStringLiteral("-")},
                                   environmentFor(path()), std::chrono::seconds(10));
    return run.ok() ? run.out.toUtf8() : QByteArray();
}

// Apps come first and others second whatever their order in the export, which keeps results
// comparable. An array that is not there adds nothing, and a failed export gives an empty result.
QByteArray DockSimHome::tiles() const
{
    const QByteArray xml = exported();
    return withoutTileIds(xmlValueOf(xml, "persistent-apps") + xmlValueOf(xml, "persistent-others"));
}

QByteArray withoutTileIds(const QByteArray& xml)
{
    // The whitespace before the key is removed too, so no blank line stays behind to make two
    // otherwise equal sections differ.
    static const QRegularExpression guid(QStringLiteral("\\s*<key>GUID</key>\\s*<integer>-?\\d+</integer>"));
    return QString::fromUtf8(xml).remove(guid).toUtf8();
}

// Takes the first matching key element in the text, at whatever depth it stands. The end of the
// value is found by counting tags with the value's own name: for an array holding one array, depth
// goes 1, 2, 1, 0 and the slice ends at the last closing tag.
QByteArray xmlValueOf(const QByteArray& xml, const QByteArray& key)
{
    const QByteArray keyElement = "<key>" + key + "</key>";
    const qsizetype start = xml.indexOf(keyElement);
    if (start < 0)
        return {};
    qsizetype at = start + keyElement.size();
    // The value: one element, which may hold others of its kind.
    const qsizetype open = xml.indexOf('<', at);
    const qsizetype nameEnd = xml.indexOf('>', open);
    if (open < 0 || nameEnd < 0)
        return {};
    QByteArray name = xml.mid(open + 1, nameEnd - open - 1);
    // A self-closing value such as <true/> or <array/> has no closing tag to look for and ends
    // right here.
    if (name.endsWith('/'))
        return xml.mid(start, nameEnd + 1 - start);
    int depth = 0;
    // Scanning restarts at the opening tag itself, so the first pass raises depth to 1 before a
    // closing tag can lower it.
    at = open;
    while (at >= 0 && at < xml.size()) {
        const qsizetype tag = xml.indexOf('<', at);
        const qsizetype end = xml.indexOf('>', tag);
        if (tag < 0 || end < 0)
            return {};
        const QByteArray inner = xml.mid(tag + 1, end - tag - 1);
        // Nested self-closing tags read as "array/", match neither branch and leave the depth
        // alone. Tags of other names are skipped as well, and text that ends before depth returns
        // to 0 gives an empty result.
        if (inner == name)
            ++depth;
        else if (inner == "/" + name && --depth == 0)
            return xml.mid(start, end + 1 - start);
        at = end + 1;
    }
    return {};
}

// Each part is passed as its own argument with no shell between, so spaces and quotes in value
// need no escaping.
bool DockSimHome::write(const QString& key, const QString& type, const QString& value, const QString& domain) const
{
    return runProgram(QStringLiteral("defaults"), {QStringLiteral("write"), domain, key, type, value},
                      environmentFor(path()), std::chrono::seconds(10))
        .ok();
}

ToolShim::ToolShim(const QString& tool, const QString& body)
    : m_oldPath(qgetenv("PATH"))
{
    // Must be looked up before PATH changes, or REAL would name the shim and the script would call
    // itself. A second shim for the same tool finds the first one here, so shims stack; destroy
    // them in reverse order, since each restores the PATH it saw.
    const QString real = QStandardPaths::findExecutable(tool);
    if (real.isEmpty())
        throw std::runtime_error("no " + tool.toStdString() + " on PATH");
    QFile script(m_bin.filePath(tool));
    if (!script.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the stand-in for " + tool.toStdString());
    script.write(("#!/bin/bash\nREAL=" + shellQuote(real) + "\n" + body + "\n").toUtf8());
    // Closing flushes the script to disk before anything can start it. The execute permission set
    // next is what lets a PATH search pick it up.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(m_bin.path()) + ":" + m_oldPath);
}

// Runs before the members are destroyed, so PATH stops naming the temporary folder before that
// folder is removed.
ToolShim::~ToolShim() { qputenv("PATH", m_oldPath); }

// %1 is the verb and %2 the delay in seconds, so 250 ms becomes 0.25. With "read", the real tool
// runs first and its output and exit code are held back over the sleep. With "write", the first
// test is false and the sleep comes before the real tool. Calls with another verb reach the final
// exec undelayed. The verb goes into the script unquoted, so it must be one plain word.
SlowDefaults::SlowDefaults(const QString& verb, std::chrono::milliseconds delay)
    : m_shim(QStringLiteral("defaults"),
             QStringLiteral("if [ \"$1\" = read ] && [ read = %1 ]; then\n"
                            "  out=$(\"$REAL\" \"$@\"); rc=$?; sleep %2; [ -n \"$out\" ] && echo \"$out\"; exit $rc\n"
                            "fi\n"
                            "if [ \"$1\" = %1 ]; then sleep %2; fi\n"
                            "exec \"$REAL\" \"$@\"")
                 .arg(verb)
                 .arg(double(delay.count()) / 1000.0))
{
}

} // namespace baylo::test
