/*
 * Checks how a program path is written for a desktop entry's Exec line, and how an autostart entry
 * is turned on, read back and turned off. Each autostart test works in its own temporary folder,
 * so the user's real login items are not touched. The state is read through isEnabled and compared
 * with the file on disk, because the desktop can change that file too.
 */
#include "host/loginitem.h"
#include "tests/support/helpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using baylo::host::AutostartEntry;
using baylo::host::desktopExecArgument;

TEST(DesktopExec, QuotesAndEscapesOnlyWhatItMust)
{
    // A percent sign starts a field code in Exec, so it is doubled, which alone calls for no
    // quotes. A backslash goes through both escapes: the one in a\b becomes two by quoting, then
    // four by the string's own escaping.
    const struct {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/usr/local/bin/baylo", "/usr/local/bin/baylo"},
        {"/home/ann/My Apps/baylo", "\"/home/ann/My Apps/baylo\""},
        // Quoting escapes " ` $ \ with a backslash; the string's own escaping doubles each backslash.
        {"/opt/$x/baylo", "\"/opt/\\\\$x/baylo\""},
        {"/opt/a\\b/baylo", "\"/opt/a\\\\\\\\b/baylo\""},
        {"/opt/100%/baylo", "/opt/100%%/baylo"},
        {"/opt/it's/baylo", "\"/opt/it's/baylo\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopExecArgument(QString::fromUtf8(c.program)), QString::fromUtf8(c.exec)) << c.program;
}

TEST(Autostart, OffUntilTurnedOnThenOffAgain)
{
    QTemporaryDir root;
    const QString dir = root.path() + QStringLiteral("/config/autostart"); // made when first needed
    AutostartEntry entry(dir, root.path() + QStringLiteral("/My Apps/baylo"));
    EXPECT_FALSE(entry.isEnabled());
    EXPECT_TRUE(entry.setEnabled(false)); // nothing to remove

    ASSERT_TRUE(entry.setEnabled(true));
    EXPECT_TRUE(entry.isEnabled());
    QFile file(entry.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The space in "My Apps" forces the quotes. The closing newline in the pattern makes sure that
    // nothing follows the path on that line.
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"%1/My Apps/baylo\"\n").arg(root.path()))) << text.toStdString();
    if (const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        !validate.isEmpty()) {
        // The validator runs only where it is installed; elsewhere the checks above have to do.
        QProcess check;
        check.start(validate, {entry.path()});
        ASSERT_TRUE(check.waitForFinished());
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    }

    ASSERT_TRUE(entry.setEnabled(false));
    EXPECT_FALSE(entry.isEnabled());
    EXPECT_FALSE(QFile::exists(entry.path()));
}

TEST(Autostart, AnEntrySwitchedOffByTheDesktopReadsOff)
{
    QTemporaryDir root;
    AutostartEntry entry(root.path(), QStringLiteral("/usr/bin/baylo"));
    // Either marker alone must switch the entry off, so each is written to an otherwise complete
    // entry.
    for (const QByteArray& marker : {QByteArray("Hidden=true"), QByteArray("X-GNOME-Autostart-enabled=false")}) {
        baylo::test::writeAll(entry.path(), "[Desktop Entry]\nType=Application\nExec=/usr/bin/baylo\n" + marker + "\n");
        EXPECT_FALSE(entry.isEnabled()) << marker.constData();
    }
    // Turning it on writes a fresh entry over the marked one.
    ASSERT_TRUE(entry.setEnabled(true));
    EXPECT_TRUE(entry.isEnabled());
}

TEST(Autostart, AFolderThatCannotBeMadeIsARefusalThatChangesNothing)
{
    QTemporaryDir root;
    // A plain file takes the folder's name, so the folder cannot be created. This works for root
    // too, which a read-only parent would not stop.
    baylo::test::writeAll(root.path() + QStringLiteral("/autostart"), "not a folder");
    AutostartEntry entry(root.path() + QStringLiteral("/autostart"), QStringLiteral("/usr/bin/baylo"));
    EXPECT_FALSE(entry.setEnabled(true));
    EXPECT_FALSE(entry.isEnabled());
    QFile file(root.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "not a folder");
}
