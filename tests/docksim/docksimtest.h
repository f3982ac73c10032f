#pragma once

#include "tests/support/docksimhome.h"
#include "tests/support/scopedenv.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QThread>
#include <chrono>
#include <csignal>

namespace docksim::test {

using baylo::test::ScopedEnv;

// Polls `done` until it holds; whether it did within `limit`.
template <typename F>
bool eventually(F&& done, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    QDeadlineTimer deadline(limit);
    for (;;) {
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
}

// Ends the preferences daemon of HOME (it writes what it holds first) and waits until it has gone,
// so the next tool starts a new one that reads the files afresh.
inline bool restartPrefs(const QString& home = QString())
{
    const QString env = home.isEmpty() ? QString() : "HOME=" + home + " ";
    (void)baylo::test::bash(env + "killall cfprefsd 2>/dev/null");
    return eventually([&] { return baylo::test::bash(env + "pgrep -x cfprefsd").exitCode == 1; });
}

// A domain with one tile of every type the Dock knows, each folder option, keys it does not know, a
// tile of a type it does not know, one without a type and one that is no tile at all. Only the
// Safari tile has a GUID.
inline const QByteArray everyKindOfTile = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>version</key><integer>1</integer>
  <key>tilesize</key><integer>48</integer>
  <key>persistent-apps</key>
  <array>
    <dict>
      <key>GUID</key><integer>4242</integer>
      <key>tile-type</key><string>file-tile</string>
      <key>tile-data</key>
      <dict>
        <key>bundle-identifier</key><string>com.apple.Safari</string>
        <key>file-data</key>
        <dict><key>_CFURLString</key><string>file:///Applications/Safari.app/</string>
          <key>_CFURLStringType</key><integer>15</integer></dict>
        <key>file-label</key><string>Safari</string>
        <key>file-type</key><integer>41</integer>
        <key>book</key><data>Ym9va21hcmsgYnl0ZXM=</data>
        <key>x-not-known</key><string>kept</string>
      </dict>
    </dict>
    <dict><key>tile-type</key><string>spacer-tile</string><key>tile-data</key><dict/></dict>
    <dict><key>tile-type</key><string>small-spacer-tile</string><key>tile-data</key><dict/></dict>
    <dict><key>tile-type</key><string>flex-spacer-tile</string></dict>
  </array>
  <key>persistent-others</key>
  <array>
    <dict><key>tile-type</key><string>file-tile</string><key>tile-data</key><dict>
      <key>file-data</key><dict><key>_CFURLString</key><string>file:///Users/me/Documents/Report.pdf</string>
        <key>_CFURLStringType</key><integer>15</integer></dict>
      <key>file-label</key><string>Report</string><key>file-type</key><integer>32</integer></dict></dict>
    <dict><key>tile-type</key><string>directory-tile</string><key>tile-data</key><dict>
      <key>arrangement</key><integer>3</integer><key>displayas</key><integer>1</integer>
      <key>showas</key><integer>2</integer>
      <key>file-data</key><dict><key>_CFURLString</key><string>file:///Users/me/Projects/</string>
        <key>_CFURLStringType</key><integer>15</integer></dict>
      <key>file-label</key><string>Projects</string><key>file-type</key><integer>2</integer>
      <key>preferreditemsize</key><integer>-1</integer></dict></dict>
    <dict><key>tile-type</key><string>directory-tile</string><key>tile-data</key><dict>
      <key>arrangement</key><integer>5</integer><key>displayas</key><integer>0</integer>
      <key>showas</key><integer>3</integer>
      <key>file-data</key><dict><key>_CFURLString</key><string>file:///Users/me/Downloads/</string>
        <key>_CFURLStringType</key><integer>15</integer></dict>
      <key>file-label</key><string>Downloads</string></dict></dict>
    <dict><key>tile-type</key><string>url-tile</string><key>tile-data</key><dict>
      <key>url</key><dict><key>_CFURLString</key><string>https://example.com/docs</string>
        <key>_CFURLStringType</key><integer>15</integer></dict>
      <key>label</key><string>Docs</string></dict></dict>
    <dict><key>tile-type</key><string>url-tile</string><key>tile-data</key><dict>
      <key>url</key><dict><key>_CFURLString</key><string>https://example.org/</string>
        <key>_CFURLStringType</key><integer>15</integer></dict></dict></dict>
    <dict><key>tile-type</key><string>widget-tile</string><key>tile-data</key><dict>
      <key>file-label</key><string>Gadget</string></dict></dict>
    <string>not a tile</string>
    <dict><key>tile-data</key><dict>
      <key>file-data</key><dict><key>_CFURLString</key><string>file:///Users/me/Loose%20Notes.txt</string>
        <key>_CFURLStringType</key><integer>15</integer></dict></dict></dict>
  </array>
</dict>
</plist>
)";

// A domain with `count` pinned apps, none with a GUID, and no persistent-others.
inline QByteArray domainWithApps(int count)
{
    QByteArray apps;
    for (int i = 0; i < count; ++i)
        apps += QStringLiteral("<dict><key>tile-type</key><string>file-tile</string><key>tile-data</key><dict>"
                               "<key>bundle-identifier</key><string>com.example.app%1</string>"
                               "<key>file-label</key><string>App %1</string></dict></dict>\n")
                    .arg(i)
                    .toUtf8();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>version</key><integer>1</integer><key>persistent-apps</key><array>\n" +
           apps + "</array><key>persistent-others</key><array/></dict></plist>\n";
}

// Gives HOME's Dock a new domain the way Baylo does: the Dock is stopped so it cannot write its tiles
// back over the import, then killed; the pid of the Dock that starts from it, 0 when that failed.
inline qint64 importWhileStopped(const baylo::test::DockSimHome& home, const QByteArray& plist)
{
    QFile file(home.file(QStringLiteral("imported.plist")));
    if (!file.open(QIODevice::WriteOnly) || file.write(plist) != plist.size())
        return 0;
    file.close();
    const qint64 pid = home.waitForDock();
    if (pid == 0 || ::kill(pid_t(pid), SIGSTOP) != 0 ||
        !eventually([&] { return baylo::test::DockSimHome::processState(pid) == 'T'; }))
        return 0;
    const bool imported = baylo::test::bash(QStringLiteral("defaults import com.apple.dock ~/imported.plist")).ok();
    ::kill(pid_t(pid), SIGKILL);
    return imported ? home.waitForNewDock(pid) : 0;
}

} // namespace docksim::test
