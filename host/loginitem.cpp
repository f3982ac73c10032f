#include "host/loginitem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace baylo::host {

AutostartEntry::AutostartEntry(QString directory, QString program)
    : m_directory(std::move(directory))
    , m_program(std::move(program))
{
}

QString AutostartEntry::path() const { return m_directory + QStringLiteral("/baylo.desktop"); }

QString AutostartEntry::contents() const
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Baylo\n"
                          "Comment=Manage the Dock from the menu bar\n"
                          "Exec=%1\n"
                          "Icon=baylo\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(desktopExecArgument(m_program));
}

bool AutostartEntry::isEnabled() const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // An entry the user switched off in the desktop's own settings stays in place, marked.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

bool AutostartEntry::setEnabled(bool enabled)
{
    if (!enabled) {
        if (QFile::exists(path()) && !QFile::remove(path()))
            return false;
        return !isEnabled();
    }
    if (!QDir().mkpath(m_directory))
        return false;
    // Written whole or not at all: a half-written entry could start nothing, or something else.
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write(contents().toUtf8());
    return file.commit();
}

QString desktopExecArgument(const QString& program)
{
    // Exec's field codes start with '%': a literal one is doubled, quoted or not.
    QString arg = program;
    arg.replace(QLatin1Char('%'), QStringLiteral("%%"));
    const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool plain = std::none_of(arg.cbegin(), arg.cend(), [&](QChar c) { return reserved.contains(c); });
    if (plain && !arg.isEmpty())
        return arg;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : arg) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The key's value is a string first: its own escapes apply on top of the quoting's.
    QString value;
    for (const QChar c : quoted) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

#ifndef Q_OS_MACOS
std::shared_ptr<engine::LoginItem> loginItemForThisProgram()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_shared<AutostartEntry>(config + QStringLiteral("/autostart"),
                                            QCoreApplication::applicationFilePath());
}
#endif

} // namespace baylo::host
