/*
 * Builds a private desktop session for tests and takes it down again. The constructor makes the
 * folders, points the environment at them, starts a bus and, if asked, an X server; each step
 * relies on the variables set before it, since child processes inherit this process's environment.
 * Long-running programs go through start(), which keeps them for the destructor, while short
 * commands go through shell(), which blocks until they end.
 */
#include "tests/dock/linuxsession.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <stdexcept>

namespace baylo::test {

ShellRun shell(const QString& line)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), line});
    // A timeout or a failed start gives the default ShellRun, code -1 with no output, so callers
    // need only test for a nonzero code.
    if (!p.waitForFinished(60'000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()).trimmed()};
}

QStringList missingTools(const QStringList& tools)
{
    QStringList missing;
    for (const QString& tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    return missing;
}

LinuxSession::LinuxSession(Display display)
    : m_home(QStringLiteral("home o'dock $x"))
{
    QDir().mkpath(configHome());
    QDir().mkpath(dataHome());
    const QString runtime = m_home.file(QStringLiteral(".run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setEnv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    setEnv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    setEnv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    setEnv("XDG_DATA_DIRS", QByteArray("/usr/local/share:/usr/share"));
    setEnv("GSETTINGS_BACKEND", QByteArray("dconf"));

    // The bus starts dconf's service on the first write, with the environment above.
    const ShellRun bus = shell(QStringLiteral("dbus-daemon --session --fork --print-address=1 --print-pid=1"));
    // The address comes first and the pid second, as in "unix:path=/tmp/x" then "4242"; fewer than
    // two lines means there is no pid to end the bus with later.
    const QStringList lines = bus.out.split(QLatin1Char('\n'));
    if (bus.code != 0 || lines.size() < 2)
        throw std::runtime_error("the session bus did not start");
    m_busPid = lines[1].trimmed();
    setEnv("DBUS_SESSION_BUS_ADDRESS", lines[0].trimmed().toUtf8());

    if (display == Display::xvfb) {
        QProcess& x =
            start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        // Xvfb prints its display's number once it takes connections.
        if (!x.waitForReadyRead(30'000))
            throw std::runtime_error("Xvfb did not start");
        const QByteArray number = x.readLine().trimmed();
        // A printed "99" becomes DISPLAY ":99". With Display::none the variable keeps whatever
        // value it had.
        setEnv("DISPLAY", QByteArray(":") + number);
    }
}

LinuxSession::~LinuxSession()
{
    // Programs end newest first, while the bus and display they may be using still run; Xvfb was
    // started first, so it goes last.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        stop(**it);
    // The bus forked itself away and is no QProcess of ours, so it is ended by pid.
    if (!m_busPid.isEmpty())
        shell(QStringLiteral("kill ") + m_busPid);
    m_children.clear();
    // Popping from the back undoes the variables in reverse, so a name set twice ends with its
    // earliest value; clear() promises no such order.
    while (!m_env.empty())
        m_env.pop_back();
}

void LinuxSession::setEnv(const char* name, const QByteArray& value)
{
    m_env.push_back(std::make_unique<ScopedEnv>(name, value));
}

QProcess& LinuxSession::start(const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, arguments);
    if (!process->waitForStarted(30'000))
        throw std::runtime_error(("could not start " + program).toStdString());
    // Only a started process is kept. The vector holds pointers, so the returned reference stays
    // valid as more are added.
    m_children.push_back(std::move(process));
    return *m_children.back();
}

void LinuxSession::stop(QProcess& process)
{
    // The destructor also visits processes a test has already stopped; for those this does
    // nothing.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10'000)) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace baylo::test
