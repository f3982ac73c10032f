/*
 * Works out whose Dock settings a command is for and builds the shell lines that probe, read and
 * replace them; the lines are returned as text and nothing here runs them. ofHome() records a
 * folder's cleaned path and its owner's ids, and the other methods build on those. An empty home
 * stands for Baylo's own user, whose lines inSession() leaves unchanged. The lines for the domain
 * file have no such branch, so they need a user with a home.
 */
#include "app/dock/dockuser.h"

#include "app/dock/itemedits.h"
#include "app/storage/text.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace baylo {

namespace {

const QString kDomainFile = QStringLiteral("/Library/Preferences/com.apple.dock.plist");

// Which of DomainReach applies, for a line run as the user: their Dock, else their preferences daemon.
QString reachLine(const QString& uid)
{
    // The closing true gives exit status 0 even when neither process is found, so empty output
    // means the file case and not a failure.
    return QStringLiteral("pgrep -x -u %1 Dock > /dev/null && echo dock || { pgrep -x -u %1 cfprefsd > /dev/null "
                          "&& echo session; true; }")
        .arg(uid);
}

} // namespace

DockUser DockUser::ofHome(const QString& home, bool isTemplate)
{
    const QFileInfo info(home);
    if (home.isEmpty() || !info.isDir())
        throw ItemInputError(QStringLiteral("%1 is not a folder").arg(home).toStdString());
    DockUser user;
    user.m_home = QDir::cleanPath(info.absoluteFilePath());
    // One's own home is one's own Dock, with its undo history.
    if (!isTemplate && user.m_home == QDir::cleanPath(QDir::homePath()))
        return {};
    user.m_template = isTemplate;
    struct stat st {};
    if (::stat(QFile::encodeName(user.m_home).constData(), &st) == 0) {
        user.m_uid = st.st_uid;
        user.m_gid = st.st_gid;
    }
    return user;
}

QString DockUser::domainFile() const { return m_home + kDomainFile; }

QString DockUser::forWhom() const
{
    if (isSelf())
        return {};
    return (m_template ? QStringLiteral("for the template ") : QStringLiteral("for ")) + m_home;
}

QString DockUser::inSession(const QString& line) const
{
    if (isSelf())
        return line;
#ifdef Q_OS_MACOS
    // Reviewed on paper: the preferences daemon and the Dock of another user are reached only from within
    // that user's bootstrap namespace, and as that user.
    if (m_uid == ::geteuid())
        return line;
    // arg() fills in the uid before the quoted line is appended, so a %1 inside the line survives.
    // bash -c takes its script as one argument, hence the quoting of the whole line.
    return QStringLiteral("launchctl asuser %1 sudo -u '#%1' /bin/bash -c ").arg(m_uid) + shellQuote(line);
#else
    // Exported rather than set as a prefix, since a prefix would cover only the first command of a
    // longer line.
    return QStringLiteral("export HOME=") + shellQuote(m_home) + QStringLiteral("; ") + line;
#endif
}

QString DockUser::reachCommand() const
{
#ifdef Q_OS_MACOS
    return reachLine(QString::number(m_uid));
#else
    return inSession(reachLine(QStringLiteral("\"$(id -u)\"")));
#endif
}

QString DockUser::readFileCommand() const
{
    return QStringLiteral("plutil -convert xml1 -o - ") + shellQuote(domainFile());
}

QString DockUser::replaceFileCommand(const QString& source) const
{
    const QString target = shellQuote(domainFile());
    const QString fresh = shellQuote(domainFile() + QStringLiteral(".baylo-new"));
    struct stat st {};
    const bool known = ::stat(QFile::encodeName(domainFile()).constData(), &st) == 0;
    // Keeps the permission bits and drops the file type: 0100644 becomes 0644, written below in
    // octal as 644. A domain file that does not exist yet gets 600.
    const uint mode = known ? (st.st_mode & 07777) : 0600;
    QString line = QStringLiteral("plutil -convert binary1 -o ") + fresh + QLatin1Char(' ') + shellQuote(source) +
                   QStringLiteral(" && chmod ") + QString::number(mode, 8) + QLatin1Char(' ') + fresh;
    // Only root can give a file away; anyone else writes files of their own, as the old one was.
    if (known && ::geteuid() == 0)
        line += QStringLiteral(" && chown %1:%2 ").arg(st.st_uid).arg(st.st_gid) + fresh;
    // A failure at any step of the && chain reaches the block, which removes the new file; false
    // then keeps the exit status a failure, as rm -f would succeed.
    return line + QStringLiteral(" && mv -f ") + fresh + QLatin1Char(' ') + target + QStringLiteral(" || { rm -f ") +
           fresh + QStringLiteral("; false; }");
}

QList<DockUser> DockUser::allWithPreferences(const QString& homesFolder, const QString& templateFolder)
{
    QList<DockUser> users;
    const QDir homes(homesFolder);
    for (const QString& name : homes.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // For Baylo's own home ofHome() gives the default DockUser, so the list can hold an entry
        // whose home() is empty.
        const QString home = homes.filePath(name);
        if (QFileInfo(home + QStringLiteral("/Library")).isDir())
            users.append(ofHome(home));
    }
    if (!templateFolder.isEmpty() && QFileInfo(templateFolder + kDomainFile).isFile())
        users.append(ofHome(templateFolder, true));
    return users;
}

QString defaultHomesFolder()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("/Users");
#else
    return QStringLiteral("/home");
#endif
}

QString defaultTemplateFolder()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("/Library/User Template/Non_localized");
#else
    return {};
#endif
}

} // namespace baylo
