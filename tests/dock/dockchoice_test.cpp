// Which dock a process manages: BAYLO_DOCK first, else what runs on this session's bus.

#include "app/dock/dockchoice.h"
#include "tests/support/scopedenv.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace baylo;
using baylo::test::ScopedEnv;

namespace {

void writeTool(const QString& dir, const QString& name, const QByteArray& body)
{
    QFile tool(dir + "/" + name);
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\n" + body);
    tool.close();
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

TEST(DockChoice, BayloDockNamesTheDockOrIsRefusedNeverGuessed)
{
    const struct {
        const char* value;
        std::optional<DockKind> kind;
    } cases[] = {
        {"plank", DockKind::plank}, {"Dash-To-Dock", DockKind::dashToDock}, {" mac ", DockKind::mac},
        {"ubuntu", std::nullopt},   {"plank;rm -rf ~", std::nullopt},
    };
    for (const auto& c : cases) {
        const ScopedEnv env("BAYLO_DOCK", c.value);
        const DockChoice chosen = chooseDock();
        EXPECT_EQ(chosen.kind, c.kind) << c.value;
        if (!c.kind) {
            EXPECT_TRUE(chosen.problem.contains(QString::fromUtf8(c.value).trimmed())) << chosen.problem.toStdString();
            EXPECT_TRUE(chosen.problem.contains("mac|plank|dash-to-dock")) << chosen.problem.toStdString();
        } else {
            EXPECT_TRUE(chosen.problem.isEmpty());
        }
    }
}

// The detection line against stand-ins of dbus-send and gsettings: what the session's bus lists, and which shell
// extensions are enabled, choose the dock.
TEST(DockChoice, TheDetectionTakesTheDockOnThisSessionsBus)
{
    const struct {
        const char* names;      // what the bus lists
        const char* extensions; // org.gnome.shell enabled-extensions
        bool standIn;           // the Mac's stand-in is installed
        std::optional<DockKind> kind;
    } cases[] = {
        {R"("org.freedesktop.DBus" "net.launchpad.plank")", "@as []", true, DockKind::plank},
        {R"("org.gnome.Shell")", "['dash-to-dock@micxgx.gmail.com']", true, DockKind::dashToDock},
        {R"("org.gnome.Shell")", "['ding@rastersoft.com', 'ubuntu-dock@ubuntu.com']", false, DockKind::dashToDock},
        // GNOME Shell without a dock extension is not a dock; a Plank name of another spelling is not Plank's.
        {R"("org.gnome.Shell")", "['ding@rastersoft.com']", true, DockKind::mac},
        {R"("net.launchpad.plank.extra")", "@as []", true, DockKind::mac},
        {R"("org.freedesktop.DBus")", "@as []", false, std::nullopt},
    };
    for (const auto& c : cases) {
        QTemporaryDir bin;
        writeTool(bin.path(), "dbus-send", QByteArray("echo '   array [ string ") + c.names + "'\n");
        writeTool(bin.path(), "gsettings", QByteArray("echo \"") + c.extensions + "\"\n");
        if (c.standIn)
            writeTool(bin.path(), "docksim-view", "exit 0\n");
        QProcess detect;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", bin.path() + ":/usr/bin:/bin");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        detect.setProcessEnvironment(env);
        detect.start("/bin/sh", {"-c", dockDetectionCommand()});
        ASSERT_TRUE(detect.waitForFinished());
        const DockChoice chosen = dockChoiceFromDetection(QString::fromUtf8(detect.readAllStandardOutput()));
        EXPECT_EQ(chosen.kind, c.kind) << c.names << " " << c.extensions;
        EXPECT_EQ(chosen.problem.isEmpty(), c.kind.has_value()) << chosen.problem.toStdString();
    }
}

// Without a session bus no bus is asked (nor started through X11): the stand-in, when it is installed, else none.
TEST(DockChoice, WithoutABusOnlyTheStandInIsLookedFor)
{
    for (const bool standIn : {true, false}) {
        QTemporaryDir bin;
        // A dbus-send that would answer Plank: never asked.
        writeTool(bin.path(), "dbus-send", "echo '\"net.launchpad.plank\"'\n");
        if (standIn)
            writeTool(bin.path(), "docksim-view", "exit 0\n");
        const ScopedEnv path("PATH", QFile::encodeName(bin.path()));
        const ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", QByteArray());
        const ScopedEnv runtime("XDG_RUNTIME_DIR", QFile::encodeName(bin.path()));
        const ScopedEnv dock("BAYLO_DOCK", QByteArray());
        const DockChoice chosen = chooseDock();
        EXPECT_EQ(chosen.kind, standIn ? std::optional(DockKind::mac) : std::nullopt);
        EXPECT_EQ(chosen.problem, standIn ? QString() : noDockFoundText());
    }
}
