// Writes screenshots of the presets section and of the name and edit dialogs in both schemes and both
// modes, for a person to look at, then the presets section with MANY presets (default 1000).
// Usage: presetscreens_snapshot OUTPUT_DIR [MANY]
#include "app/presets/presetindex.h"
#include "app/runner/log.h"
#include "app/screens/entry.h"
#include "app/screens/models/dialoghost.h"
#include "app/screens/models/homescreen.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// The folder of `path` must exist, since saving an image creates none; main() makes it first.
void save(QQuickView& view, const QString& path)
{
    view.grabWindow().save(path);
    std::printf("%s\n", qPrintable(path));
}

// Searches the visual tree depth first, a child before its own descendants, and returns the first
// match or null. `root` itself is not compared and must not be null.
QQuickItem* named(QQuickItem* root, const QString& name)
{
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = named(child, name))
            return found;
    }
    return nullptr;
}

// Only the size and auto-hide vary between the presets; the other settings are the same for all of
// them.
baylo::Tweaks tweaks(int size, bool autoHide)
{
    baylo::Tweaks t = baylo::Tweaks::object();
    t["mode"] = "normal";
    t["pos"] = "bottom";
    t["effect"] = "genie";
    t["autohideOn"] = autoHide;
    t["ahSpeed"] = 0.5;
    t["ahDelay"] = 0.2;
    t["size"] = size;
    t["magnification"] = true;
    t["magSize"] = 96;
    return t;
}

// A preset's layout file: apps (an empty name is a spacer) left of the divider, folders right of it.
QByteArray layout(const QStringList& apps, const QStringList& folders)
{
    // The parameters come as type, label, path, but the text needs the path first, so arg() gets
    // them in the opposite order. Filling all three at once keeps a percent sign in a label from
    // being replaced.
    const auto fileTile = [](const QString& type, const QString& label, const QString& path) {
        return QStringLiteral("<dict><key>tile-data</key><dict><key>file-data</key><dict><key>_CFURLString</key>"
                              "<string>file://%1/</string><key>_CFURLStringType</key><integer>15</integer></dict>"
                              "<key>file-label</key><string>%2</string></dict><key>tile-type</key>"
                              "<string>%3</string></dict>")
            .arg(path, label, type);
    };
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                 "<key>persistent-apps</key><array>");
    // For example "Mail", "", "Calendar" gives an app, a spacer and an app; the spacer has no
    // label or path.
    for (const QString& app : apps)
        xml += app.isEmpty() ? QStringLiteral("<dict><key>tile-data</key><dict/><key>tile-type</key>"
                                              "<string>spacer-tile</string></dict>")
                             : fileTile(QStringLiteral("file-tile"), app, "/Applications/" + app + ".app");
    xml += QStringLiteral("</array><key>persistent-others</key><array>");
    for (const QString& folder : folders)
        xml += fileTile(QStringLiteral("directory-tile"), folder, "/Users/me/" + folder);
    xml += QStringLiteral("</array><key>version</key><integer>1</integer></dict></plist>\n");
    return xml.toUtf8();
}

} // namespace

int main(int argc, char** argv)
{
    // Built before the arguments are read, because Qt takes the options it knows out of argc and
    // argv. What is left at argv[1] is the output folder.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // A home of its own, with three presets for the start-up to load.
    QTemporaryDir home;
    // Has to come before the preset paths are asked for and before the view loads, so that the
    // files written here are the ones the start-up finds and the user's own presets stay out of
    // it.
    qputenv("HOME", home.path().toLocal8Bit());
    baylo::ActivityLog::setFilePath(home.filePath(QStringLiteral("baylo.log")));
    // Newest first. The third record says 0 apps although its file below holds three, so its row
    // can show a count that differs from its icons.
    const QList<baylo::Preset> presets = {
        {QStringLiteral("1720000000000"), QStringLiteral("Deep Work"), QStringLiteral("2024-07-03T09:05:07.123"), 12,
         tweaks(48, false)},
        {QStringLiteral("1710000000000"), QStringLiteral("Presenting"), QStringLiteral("2024-03-09T17:45:00.000"), 5,
         tweaks(64, true)},
        {QStringLiteral("1700000000000"), QStringLiteral("Weekend"), QStringLiteral("2023-11-14T22:10:00.000"), 0,
         tweaks(200, false)},
    };
    QDir().mkpath(baylo::presetFolder());
    baylo::replaceFileAtomically(baylo::presetIndexFile(), baylo::encodeIndex(presets));
    // Thirteen entries, one of them a spacer, make the 12 apps of the record. That is more than
    // the eight icons a strip shows, so this row also pictures the overflow, "+4".
    baylo::replaceFileAtomically(presets[0].plist(),
                                 layout({"Finder", "Safari", "Mail", "", "Calendar", "Notes", "Terminal", "Xcode",
                                         "Firefox", "Music", "Photos", "Maps", "Settings"},
                                        {"Downloads", "Documents"}));
    baylo::replaceFileAtomically(presets[1].plist(), layout({"Keynote", "Safari", "Notes", "Zoom", "Preview"}, {}));
    baylo::replaceFileAtomically(presets[2].plist(),
                                 layout({"Music", "", "Photos", "Firefox"}, {"Downloads", "Pictures", "Movies"}));

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(baylo::appRootUrl());
    // Loading errors end the run with 1, a missing argument with 2. Past this point the root
    // object exists and can be searched.
    if (view.status() != QQuickView::Ready) {
        for (const auto& e : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        return 1;
    }
    view.resize(400, 860);
    view.show();
    auto* screen = view.rootObject()->findChild<baylo::HomeScreen*>();
    baylo::DockController* dock = screen->dock();
    // The wait keeps the event loop running, which the start-up needs. After 15 seconds the
    // failure is only reported, and the pictures are taken with whatever has loaded.
    if (!QTest::qWaitFor([&] { return screen->presets()->presets().size() == presets.size(); }, 15000))
        std::fprintf(stderr, "the presets did not load\n");

    // Four passes, named dark, dark-minimal, light and light-minimal in the file names.
    for (const bool dark : {true, false})
        for (const bool minimal : {false, true}) {
            const QString scheme = (dark ? QStringLiteral("dark") : QStringLiteral("light")) +
                                   (minimal ? QStringLiteral("-minimal") : QString());
            screen->setDark(dark);
            dock->setMode(minimal ? baylo::Mode::minimal : baylo::Mode::normal);
            // The animation is set straight to its end value, 1 for minimal and 0 for normal, so
            // the picture doesn't catch the switch halfway.
            dock->switchAnimation().setValue(minimal ? 1.0 : 0.0);
            QTest::qWait(700);
            save(view, out + QStringLiteral("/presets-") + scheme + QStringLiteral(".png"));

            // The call returns with the dialog still open, which lets the keys below reach it.
            // They are sent without a click first, so the name field must take the focus by
            // itself.
            auto asked = screen->dialogs()->askName();
            QTest::qWait(400);
            for (const char c : {'F', 'o', 'c', 'u', 's'})
                QTest::keyClick(&view, c);
            save(view, out + QStringLiteral("/name-") + scheme + QStringLiteral(".png"));
            QTest::keyClick(&view, Qt::Key_Escape);
            QTest::qWait(300);

            // The dialog gets a pointer to this local model, so the model has to outlive it:
            // Escape closes the dialog at the end of the pass, before the model goes out of scope.
            baylo::EditPresetModel model(presets.last(), dock->snapshotTweaks());
            auto edited = screen->dialogs()->editPreset(&model);
            QTest::qWait(500);
            save(view, out + QStringLiteral("/edit-") + scheme + QStringLiteral(".png"));
            // Without this item the pass only loses its scrolled pictures and goes on.
            if (QQuickItem* middle = named(view.contentItem(), QStringLiteral("editMiddle"))) {
                // The furthest scroll position is the content's height less the visible height:
                // 1400 of content in a 500 high view ends at 900.
                middle->setProperty("contentY", middle->property("contentHeight").toDouble() - middle->height());
                QTest::qWait(300);
                save(view, out + QStringLiteral("/edit-") + scheme + QStringLiteral("-end.png"));
                // The Advanced card opened, from its heading.
                if (QQuickItem* advanced = named(view.contentItem(), QStringLiteral("editCard3"))) {
                    advanced->setProperty("open", true);
                    QTest::qWait(300);
                    // Measured after the wait, once the card has opened, and relative to the
                    // scrolled content, so the current scroll position doesn't enter into it.
                    const double top =
                        advanced->mapToItem(middle->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y();
                    // Leaves 8 pixels above the card: with its top at 620 the view scrolls to 612.
                    middle->setProperty("contentY", top - 8);
                    QTest::qWait(300);
                    save(view, out + QStringLiteral("/edit-") + scheme + QStringLiteral("-advanced.png"));
                    advanced->setProperty("open", false);
                }
            }
            QTest::keyClick(&view, Qt::Key_Escape);
            QTest::qWait(300);
        }

    // Text that is not a number becomes 0, and the last picture then shows just the three presets.
    const int many = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;
    QList<baylo::Preset> longList = presets;
    // The ids count down from 1600000000000, below those of the three presets, so they stay unique
    // and the list stays newest first. The default makes 1003 rows, with app counts running from 0
    // to 29 over and over.
    for (int i = 0; i < many; ++i)
        longList.append({QString::number(1600000000000LL - i), QStringLiteral("Desk %1").arg(i + 1),
                         QStringLiteral("2020-09-13T12:26:40.000"), i % 30, tweaks(48, false)});
    // The passes above end in light and minimal, so scheme, mode and animation are all set back
    // here.
    screen->setDark(true);
    dock->setMode(baylo::Mode::normal);
    dock->switchAnimation().setValue(0.0);
    screen->presets()->setPresets(longList);
    QTest::qWait(700);
    save(view, out + QStringLiteral("/presets-many.png"));
    return 0;
}
