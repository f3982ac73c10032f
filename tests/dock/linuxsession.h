#pragma once

#include "tests/support/scopedenv.h"
#include "tests/support/temphome.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace baylo::test {

// What a short command of the tests' own printed, and its exit status.
struct ShellRun {
    int code = -1;
    QString out;
};
// Runs `line` through bash and waits for it (at most a minute).
ShellRun shell(const QString& line);

// The tools of `tools` that are not installed, by name; empty when all are.
[[nodiscard]] QStringList missingTools(const QStringList& tools);

// A desktop session for a Linux dock: a temporary HOME whose name needs quoting, with XDG folders inside it and a
// session bus of its own, so that dconf writes land in that HOME and never in the machine's; and, when asked, an
// X display (Xvfb) of its own. Everything it started is ended with it, and the environment put back.
class LinuxSession {
public:
    enum class Display { none, xvfb };
    explicit LinuxSession(Display display);
    ~LinuxSession();
    LinuxSession(const LinuxSession&) = delete;
    LinuxSession& operator=(const LinuxSession&) = delete;

    [[nodiscard]] QString home() const { return m_home.path(); }
    [[nodiscard]] QString configHome() const { return m_home.file(QStringLiteral(".config")); }
    [[nodiscard]] QString dataHome() const { return m_home.file(QStringLiteral(".local/share")); }
    [[nodiscard]] QString logFile() const { return m_home.logFile(); }
    // Sets an environment variable of this process (and so of what it starts) for the session's life.
    void setEnv(const char* name, const QByteArray& value);

    // Starts `program` with this session's environment; it runs until stop() or the session's end.
    QProcess& start(const QString& program, const QStringList& arguments);
    // Ends `process` and waits for it.
    static void stop(QProcess& process);

private:
    TempHome m_home;
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
    std::vector<std::unique_ptr<QProcess>> m_children;
    QString m_busPid;
};

} // namespace baylo::test
