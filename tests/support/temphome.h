#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace baylo::test {

// A fresh HOME and a private activity-log file for one test; both are put back on destruction.
// Refuses (throws) on macOS, where HOME does not keep `defaults` away from the real Dock.
class TempHome {
public:
    explicit TempHome(const QString& dirName = QString());
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    [[nodiscard]] QString path() const { return m_home; }
    [[nodiscard]] QString file(const QString& relative) const { return m_home + QLatin1Char('/') + relative; }
    [[nodiscard]] QString logFile() const { return m_dir.path() + QStringLiteral("/baylo.log"); }

private:
    QTemporaryDir m_dir;
    QString m_home;
    QByteArray m_oldHome;
    bool m_hadHome = false;
    QString m_oldLog;
};

} // namespace baylo::test
