// The Dock's window: what it draws from the state of the Dock that runs, read the way an assistive
// tool reads it, and how it follows that Dock through restarts, settings and the pointer.

#include "docksim/view/dockwindow.h"
#include "tests/docksim/docksimtest.h"
#include "tests/support/docksimhome.h"

#include <QAccessible>
#include <QDeadlineTimer>
#include <QEnterEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

using baylo::test::bash;
using baylo::test::BashRun;
using baylo::test::DockSimHome;
using docksim::DockWindow;

namespace {

// Holds plain copies of one accessible child's values, so a list read before an event can still be
// compared with one read after it.
struct Shown {
    QString name;
    QString description;
    QAccessible::Role role = QAccessible::NoRole;
    QRect rect; // on the screen
};

// Reads the window only through its accessible interface, so a tile that is drawn but not exposed
// there would be missing. The list keeps the order of the children, which the tests rely on when
// they index it. It is a snapshot: call it again after anything that changes the picture.
QList<Shown> shown(DockWindow& view)
{
    QList<Shown> out;
    // Qt gives null when it has no interface for the object; the result is then an empty list, not
    // a crash.
    QAccessibleInterface* dock = QAccessible::queryAccessibleInterface(&view);
    if (!dock)
        return out;
    for (int i = 0; i < dock->childCount(); ++i) {
        QAccessibleInterface* c = dock->child(i);
        out.push_back({c->text(QAccessible::Name), c->text(QAccessible::Description), c->role(), c->rect()});
    }
    return out;
}

// Keeps the order but renumbers: an index into the result counts this role only. In the factory
// Dock the last ListItem has index 13, while in the full list the divider comes before it.
QList<Shown> ofRole(const QList<Shown>& items, QAccessible::Role role)
{
    QList<Shown> out;
    for (const Shown& s : items)
        if (s.role == role)
            out << s;
    return out;
}

QStringList names(const QList<Shown>& items)
{
    QStringList out;
    for (const Shown& s : items)
        out << s.name;
    return out;
}

// The full geometry, not the available one, so the edge checks are against the physical edges even
// where the desktop reserves room.
QRect screen() { return QGuiApplication::primaryScreen()->geometry(); }

// Tests the condition before the deadline, so a condition that already holds returns true without
// running any events, and one that comes true during the last pass still counts. `done` runs again
// on each pass, about every 10 ms, so it must be cheap and free of side effects.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(8))
{
    QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // A nested event loop rather than a sleep: the view lives in this thread and can only
        // react to timers, file changes and window events while events are processed.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Waits until the view draws the state of this HOME's Dock as it runs now.
bool showsCurrentDock(DockWindow& view, const DockSimHome& home)
{
    // Compares the pid the home reports with the pid in the state the view holds. A match proves
    // the view has read the state of this very process and not that of an earlier Dock. Pid 0 is
    // excluded, and the state is tested before it is dereferenced.
    return waitUntil([&] {
        const qint64 pid = home.dockPid();
        return pid != 0 && view.isVisible() && view.state() && view.state()->pid == pid;
    });
}

// Waits until the view draws the state of a Dock that came after `before`.
bool showsNewDock(DockWindow& view, const DockSimHome& home, qint64 before)
{
    // The first wait also ends when no Dock runs, since 0 differs from `before`; the second one
    // then waits for a real pid. Each has its own limit of 8 seconds, so a failure can take up to
    // 16.
    return waitUntil([&] { return home.dockPid() != before; }) && showsCurrentDock(view, home);
}

// Runs `line` and then `killall Dock`; the pid of the Dock that ran before, 0 when it went wrong.
// It returns at once, so the view sees the Dock go before the next one comes.
qint64 killallWith(const DockSimHome& home, const QString& line)
{
    // The pid has to be read before the line runs; afterwards it could already belong to the next
    // Dock.
    const qint64 before = home.waitForDock();
    // The kill runs only if the line succeeded. In a line of two commands joined by a semicolon,
    // the status of the second alone decides.
    const BashRun run = bash(line + QStringLiteral(" && killall Dock"));
    // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void. The
    // failure is recorded here and the returned 0 lets the caller's own ASSERT stop the test.
    EXPECT_TRUE(run.ok() || DockSimHome::killallMissedKilledDock(run, before)) << run.err.toStdString();
    return run.ok() || DockSimHome::killallMissedKilledDock(run, before) ? before : 0;
}

// Fields that are not set here keep their defaults, so the layout tests depend only on kind, label
// and section.
docksim::ViewTile tileOf(docksim::TileKind kind, const QString& label = {}, const QString& section = "apps")
{
    docksim::ViewTile t;
    t.section = section;
    t.label = label;
    t.kind = kind;
    return t;
}

// Compared as a whole list, so the order counts too. It names the ListItem children only; the
// divider before Downloads is not in it.
const QStringList factoryTiles{"Finder", "Launchpad", "Safari",          "Messages", "Mail",
                               "Maps",   "Photos",    "FaceTime",        "Calendar", "Notes",
                               "Music",  "App Store", "System Settings", "Downloads"};

} // namespace

TEST(DockView, DrawsTheFactoryDockAtTheBottomEdge)
{
    DockSimHome home;
    DockWindow view(home.stateFile());
    ASSERT_TRUE(showsCurrentDock(view, home));

    const QList<Shown> items = shown(view);
    const QList<Shown> apps = ofRole(items, QAccessible::ListItem);
    EXPECT_EQ(names(apps), factoryTiles);
    // One divider, between the apps and the Downloads stack.
    ASSERT_EQ(ofRole(items, QAccessible::Separator).size(), 1);
    // The last child is the Downloads stack, so the divider has to be the last but one.
    EXPECT_EQ(items[items.size() - 2].role, QAccessible::Separator);
    EXPECT_EQ(apps.first().description, "section finder; running");
    EXPECT_EQ(apps[2].description, "section apps; not running");
    EXPECT_EQ(apps.last().description, "section others; folder shown as a stack, view automatic");
    for (const docksim::DockTile* tile : view.tiles())
        if (tile->kind() == docksim::ItemKind::App) {
            EXPECT_EQ(tile->toolTip(), tile->accessibleName());
        }

    // Tiles of 48 px in a row along the bottom edge, the window centred on it.
    for (int i = 0; i < apps.size(); ++i) {
        EXPECT_EQ(apps[i].rect.size(), QSize(48, 48)) << apps[i].name.toStdString();
        EXPECT_TRUE(view.geometry().contains(apps[i].rect)) << apps[i].name.toStdString();
        if (i > 0) {
            // QRect::right() is left + width - 1. A 48 px tile at x = 100 has its right at 147, so
            // a neighbour that adjoins it at 148 passes.
            EXPECT_GE(apps[i].rect.left(), apps[i - 1].rect.right()) << apps[i].name.toStdString();
        }
    }
    EXPECT_EQ(view.geometry().bottom(), screen().bottom());
    // One pixel of slack, because the centre of a rectangle of even width falls between two pixels
    // and is rounded.
    EXPECT_LE(std::abs(view.geometry().center().x() - screen().center().x()), 1);
    EXPECT_LE(apps.last().rect.right() - apps.first().rect.left(), view.width());
}

TEST(DockView, FollowsTheSettingsOfEachNewDock)
{
    // `running` is set before the view is made, `line` is the shell command given to killallWith,
    // and `check` gets the live view with a snapshot taken once the new Dock is drawn.
    struct Case {
        const char* what;
        QStringList running;
        QString line;
        std::function<void(DockWindow&, const QList<Shown>&)> check;
    };
    const QList<Case> cases{
        {"Minimal: only the running apps",
         {"com.apple.Safari", "com.example.Editor"},
         "defaults write com.apple.dock static-only -bool true",
         [](DockWindow&, const QList<Shown>& items) {
             // Finder is listed although it is not among the running apps set for this case, and
             // the factory apps that do not run are gone.
             EXPECT_EQ(names(items), (QStringList{"Finder", "Safari", "Editor"}));
             for (const Shown& s : items)
                 EXPECT_TRUE(s.description.endsWith("; running")) << s.name.toStdString();
             // Safari is in the factory Dock's apps section, but here it is reported in the
             // section of running apps.
             EXPECT_EQ(items[1].description, "section running; running");
         }},
        {"a spacer leaves a tile's room empty",
         {},
         R"(defaults write com.apple.dock persistent-apps -array-add '{"tile-type"="spacer-tile";}')",
         [](DockWindow&, const QList<Shown>& items) {
             // Stays -1 if no spacer is found. The ASSERT below then ends the check before at - 1
             // is used as an index.
             qsizetype at = -1;
             for (qsizetype i = 0; i < items.size(); ++i)
                 if (items[i].role == QAccessible::Whitespace)
                     at = i;
             ASSERT_GT(at, 0);
             EXPECT_EQ(items[at].name, "Spacer");
             EXPECT_EQ(items[at].description, "section apps; spacer");
             EXPECT_EQ(items[at - 1].name, "System Settings");
             EXPECT_EQ(items[at + 1].role, QAccessible::Separator);
             // Counts the free pixels between the two neighbours. If System Settings ends at pixel
             // 747 and the divider starts at 796, that is 796 - 747 - 1 = 48, one tile.
             EXPECT_EQ(items[at + 1].rect.left() - items[at - 1].rect.right() - 1, 48);
         }},
        {"orientation left",
         {},
         "defaults write com.apple.dock orientation -string left",
         [](DockWindow& view, const QList<Shown>& items) {
             EXPECT_EQ(view.geometry().left(), screen().left());
             // On a side edge the row becomes a column, so the window must be taller than wide,
             // and the tiles below share one left side and follow each other downwards.
             EXPECT_LT(view.width(), view.height());
             const QList<Shown> apps = ofRole(items, QAccessible::ListItem);
             EXPECT_EQ(names(apps), factoryTiles);
             for (int i = 1; i < apps.size(); ++i) {
                 EXPECT_EQ(apps[i].rect.left(), apps[0].rect.left());
                 EXPECT_GE(apps[i].rect.top(), apps[i - 1].rect.bottom());
             }
             EXPECT_LT(apps[0].rect.left() - screen().left(), 12);
         }},
        {"orientation right",
         {},
         "defaults write com.apple.dock orientation -string right",
         [](DockWindow& view, const QList<Shown>&) { EXPECT_EQ(view.geometry().right(), screen().right()); }},
        {"hot corners: a mark in each corner that has an action, named for screen readers",
         {},
         "defaults write com.apple.dock wvous-tl-corner -int 13; defaults write com.apple.dock wvous-br-corner -int 1",
         [](DockWindow& view, const QList<Shown>&) {
             // Index 0 is the top-left corner. A corner without an action may have either no mark
             // at all or a hidden one, which is why the loop accepts both.
             const auto& marks = view.cornerMarks();
             ASSERT_NE(marks[0], nullptr);
             EXPECT_TRUE(marks[0]->isVisible());
             EXPECT_EQ(marks[0]->accessibleName(), "Top-left hot corner: Lock screen");
             EXPECT_EQ(marks[0]->geometry().topLeft(), screen().topLeft());
             for (std::size_t i = 1; i < marks.size(); ++i)
                 EXPECT_TRUE(!marks[i] || !marks[i]->isVisible()) << "corner " << i << " has no action";
         }},
        {"tilesize 64",
         {},
         "defaults write com.apple.dock tilesize -int 64",
         [](DockWindow& view, const QList<Shown>& items) {
             const QList<Shown> apps = ofRole(items, QAccessible::ListItem);
             EXPECT_EQ(apps.size(), factoryTiles.size());
             for (const Shown& s : apps)
                 EXPECT_EQ(s.rect.size(), QSize(64, 64)) << s.name.toStdString();
             // The window is thicker than its tiles, as it also holds the panel around them.
             EXPECT_GT(view.height(), 64);
         }},
    };
    // Each case gets its own home and view, so no setting leaks into the next. The view first
    // draws the Dock as it was before the change, which makes the check cover following a restart
    // and not just a first start.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DockSimHome home;
        ASSERT_TRUE(home.setRunningApps(c.running));
        DockWindow view(home.stateFile());
        ASSERT_TRUE(showsCurrentDock(view, home));
        const qint64 before = killallWith(home, c.line);
        ASSERT_NE(before, 0);
        ASSERT_TRUE(showsNewDock(view, home, before));
        c.check(view, shown(view));
    }
}

TEST(DockView, GoesAwayWhileTheDockRestartsAndComesBackWithItsNewState)
{
    DockSimHome home;
    DockWindow view(home.stateFile());
    ASSERT_TRUE(showsCurrentDock(view, home));
    // Kept by value, since the view's state is replaced when the next Dock comes.
    const qint64 first = view.state()->pid;

    // Connected only after the first Dock is drawn, so the list starts with the change the restart
    // causes. Visibility is read inside the signal, which proves the window has already been
    // hidden or shown when listeners hear of it.
    QList<std::pair<bool, bool>> seen; // (shown, visible) at each change
    QObject::connect(&view, &DockWindow::dockChanged, [&](bool shownNow) {
        seen.push_back({shownNow, view.isVisible()});
    });
    ASSERT_EQ(killallWith(home, "defaults write com.apple.dock tilesize -int 64"), first);
    ASSERT_TRUE(showsNewDock(view, home, first));

    // Gone first, as the Dock was, then back with the new Dock's state.
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen.first(), std::pair(false, false));
    EXPECT_EQ(seen.last(), std::pair(true, true));
    for (const Shown& s : ofRole(shown(view), QAccessible::ListItem))
        EXPECT_EQ(s.rect.size(), QSize(64, 64)) << s.name.toStdString();
}

TEST(DockView, FollowsThePointerUnlessTheDockIsStopped)
{
    DockSimHome home;
    DockWindow view(home.stateFile());
    // With delay and time modifier at 0, hiding and showing need no time, so the fractions below
    // can be compared with exactly 0.0 and 1.0.
    const qint64 before = killallWith(home, "defaults write com.apple.dock magnification -bool true && "
                                            "defaults write com.apple.dock autohide -bool true && "
                                            "defaults write com.apple.dock autohide-delay -float 0 && "
                                            "defaults write com.apple.dock autohide-time-modifier -float 0");
    ASSERT_NE(before, 0);
    ASSERT_TRUE(showsNewDock(view, home, before));
    const qint64 pid = view.state()->pid;

    // Auto-hide: away at first, only the edge strip left to bring it back.
    EXPECT_EQ(view.hiddenFraction(), 1.0);
    // The window stays visible in Qt's sense while the Dock is hidden, as showsNewDock has just
    // required; its mask is what leaves a single row of pixels.
    EXPECT_EQ(view.mask().boundingRect().height(), 1);
    // The middle of the lowest pixel row, height - 1, which is inside the strip that is left.
    const QPointF edge(view.width() / 2.0, view.height() - 1);
    // The events are made by hand and sent straight to the view, so the test does not depend on
    // where the real pointer is.
    QEnterEvent enter(edge, edge, view.mapToGlobal(edge));
    QCoreApplication::sendEvent(&view, &enter);
    ASSERT_TRUE(waitUntil([&] { return view.hiddenFraction() == 0.0; }));

    // Magnification: the tile under the pointer grows to largesize, one far away stays.
    const auto tileSizes = [&] {
        // Widths of the ListItem tiles only, read anew at each call; the divider is left out, so
        // index 2 is Safari.
        QList<int> sizes;
        for (const Shown& s : ofRole(shown(view), QAccessible::ListItem))
            sizes << s.rect.width();
        return sizes;
    };
    const auto moveTo = [&](const QPointF& at) {
        QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &move);
    };
    // Where the tiles are when nothing is magnified: Finder, Launchpad, Safari, …
    const docksim::DockFrame still = view.dockLayout().frame(std::nullopt, 0);
    // Aims with the positions at rest, because magnification moves the tiles. sendEvent returns
    // after the view has handled the move, so the sizes can be read at once.
    moveTo(still.items[2].center());
    QList<int> magnified = tileSizes();
    EXPECT_EQ(magnified[2], 128);
    // Eight tiles away from the pointer, out of reach of the magnification.
    EXPECT_EQ(magnified[10], 48);

    // Stopped: the pointer moves on and leaves, the picture stays as it was.
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    // An ASSERT that fails leaves the test early, and the destructor then still wakes the Dock. It
    // is declared after the home and the view, so it runs before they are destroyed. On the normal
    // path it sends a second SIGCONT, which does nothing to a process that already runs.
    struct Resume {
        qint64 pid;
        ~Resume() { ::kill(pid_t(pid), SIGCONT); }
    } resume{pid};
    // kill() returns before the process need have stopped. Without this wait the view could still
    // find it running and follow the next move.
    ASSERT_TRUE(waitUntil([&] { return DockSimHome::processState(pid) == 'T'; }));
    // If the view followed these two events, tile 8 would grow and the Dock would then hide; sizes
    // and fraction together rule out both.
    moveTo(still.items[8].center());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_EQ(tileSizes(), magnified);
    EXPECT_EQ(view.hiddenFraction(), 0.0);

    // Running again, it follows the pointer at once.
    ::kill(pid_t(pid), SIGCONT);
    ASSERT_TRUE(waitUntil([&] { return DockSimHome::processState(pid) != 'T'; }));
    // sendEvent does not take ownership, so the same event can be sent again. The pointer now
    // counts as gone: no tile is magnified and the Dock hides.
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_EQ(tileSizes(), QList<int>(magnified.size(), 48));
    EXPECT_EQ(view.hiddenFraction(), 1.0);
}

TEST(DockLayout, MagnifiedRowFitsItsWindowAndALongDockShrinksToTheScreen)
{
    docksim::ViewState state;
    state.settings.magnification = true;
    for (int i = 0; i < 14; ++i)
        state.tiles.push_back(tileOf(docksim::TileKind::App, QStringLiteral("App %1").arg(i)));
    const QRect laptop(0, 0, 1440, 900);
    // The layout needs no window or running Dock, only the items, the settings and a screen
    // rectangle, so this test is plain geometry.
    const docksim::DockLayout layout(docksim::dockItems(state), state.settings, laptop);
    // Frames are in window coordinates, so the window's rectangle is moved to the origin before
    // comparing.
    const QRectF window(QPointF(0, 0), layout.window().size());
    const docksim::DockFrame still = layout.frame(std::nullopt, 0);
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        // Puts the pointer on the resting centre of each tile in turn, the two end tiles included,
        // where growth is most likely to leave the window.
        const docksim::DockFrame f = layout.frame(still.items[i].center(), 0);
        EXPECT_DOUBLE_EQ(f.items[i].width(), 128);
        EXPECT_TRUE(f.items[i].contains(still.items[i].center()));
        for (const QRectF& r : f.items)
            EXPECT_TRUE(window.contains(r));
        // Four tiles from the pointer there must be no growth left: with the pointer on tile 4,
        // tile 0 keeps 48 px.
        if (i >= 4) {
            EXPECT_DOUBLE_EQ(f.items[i - 4].width(), 48);
        }
    }

    // Sixty apps at 64 px do not fit 1440 px: the tiles get smaller until they do.
    state.settings.tileSize = 64;
    state.settings.magnification = false;
    // Only the number of tiles matters here, so copies of the first will do. At 64 px they would
    // need 60 * 64 = 3840 px; to fit 1440 px a tile can have 24 px at most.
    while (state.tiles.size() < 60)
        state.tiles.push_back(state.tiles.first());
    const docksim::DockLayout crowded(docksim::dockItems(state), state.settings, laptop);
    EXPECT_LT(crowded.tileSize(), 64);
    EXPECT_LE(crowded.window().width(), laptop.width());
    const docksim::DockFrame f = crowded.frame(std::nullopt, 0);
    EXPECT_GE(f.panel.left(), 0);
    EXPECT_LE(f.panel.right(), crowded.window().width());
}

TEST(DockView, ShowsEveryKindOfTileByNameAndKind)
{
    DockSimHome home;
    // The import has to come before the view is made, so the first state the view draws already
    // has these tiles; 0 means it failed.
    ASSERT_NE(docksim::test::importWhileStopped(home, docksim::test::everyKindOfTile), 0);
    DockWindow view(home.stateFile());
    ASSERT_TRUE(showsCurrentDock(view, home));

    struct Expected {
        QString name;
        QAccessible::Role role;
        QString description;
    };
    // In the order of the row, spacers and divider included, since each entry is compared with the
    // child at the same index.
    const QList<Expected> expected{
        {"Finder", QAccessible::ListItem, "section finder; running"},
        {"Safari", QAccessible::ListItem, "section apps; not running"},
        {"Spacer", QAccessible::Whitespace, "section apps; spacer"},
        {"Small spacer", QAccessible::Whitespace, "section apps; spacer"},
        {"Flex spacer", QAccessible::Whitespace, "section apps; spacer"},
        {"Divider", QAccessible::Separator, "divider"},
        {"Report", QAccessible::ListItem, "section others; file"},
        {"Projects", QAccessible::ListItem, "section others; folder shown as a folder, view grid"},
        {"Downloads", QAccessible::ListItem, "section others; folder shown as a stack, view list"},
        {"Docs", QAccessible::ListItem, "section others; link to https://example.com/docs"},
        {"https://example.org/", QAccessible::ListItem, "section others; link to https://example.org/"},
        {"Gadget", QAccessible::ListItem, "section others; file"},
        {"Unnamed item", QAccessible::ListItem, "section others; file"},
        {"Loose Notes.txt", QAccessible::ListItem, "section others; file"},
    };
    const QList<Shown> items = shown(view);
    // An ASSERT, because the loop and the indices below are only valid when both lists have the
    // same length.
    ASSERT_EQ(items.size(), expected.size());
    for (int i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(items[i].name, expected[i].name);
        EXPECT_EQ(items[i].role, expected[i].role);
        EXPECT_EQ(items[i].description, expected[i].description);
    }

    // The flex spacer takes what the screen edge has left: the row reaches across it.
    const QRect small = items[3].rect;
    const QRect flex = items[4].rect;
    // Half of the 48 px tile.
    EXPECT_EQ(small.width(), 24);
    EXPECT_GE(view.width(), screen().width() - 4);
    // right() is the last pixel inside, so + 1 means the spacers and the divider adjoin with
    // neither gap nor overlap.
    EXPECT_EQ(flex.left(), small.right() + 1);
    EXPECT_EQ(items[5].rect.left(), flex.right() + 1);
    // From the divider to the last tile, both ends counted; `before` does the same from Finder to
    // the small spacer. What remains after both and the two paddings must be the flex spacer, give
    // or take the rounding to whole pixels.
    const int others = items.last().rect.right() - items[5].rect.left() + 1;
    const int before = small.right() - items[0].rect.left() + 1;
    EXPECT_NEAR(flex.width(), view.width() - others - before - 2 * 6, 2); // 6: the panel's padding at 48 px
}

TEST(DockView, ShowsADockOfSixtyTilesAndAnEmptyOne)
{
    for (const int count : {60, 0}) {
        SCOPED_TRACE(count);
        DockSimHome home;
        ASSERT_NE(docksim::test::importWhileStopped(home, docksim::test::domainWithApps(count)), 0);
        DockWindow view(home.stateFile());
        ASSERT_TRUE(showsCurrentDock(view, home));
        const QList<Shown> items = shown(view);
        const QList<Shown> apps = ofRole(items, QAccessible::ListItem);
        // One more than the imported apps, as Finder is there even when the domain has none.
        ASSERT_EQ(apps.size(), count + 1);
        EXPECT_EQ(apps.first().name, "Finder");
        if (count > 0) {
            // The labels count from 0, so the last of sixty is App 59.
            EXPECT_EQ(apps.last().name, QStringLiteral("App %1").arg(count - 1));
        }
        // Sixty do not fit the edge at 48 px: smaller tiles, all on the screen.
        EXPECT_EQ(view.dockLayout().tileSize() < 48, count == 60);
        for (const Shown& s : apps)
            EXPECT_TRUE(screen().contains(s.rect)) << s.name.toStdString();
        EXPECT_TRUE(ofRole(items, QAccessible::Separator).isEmpty());
    }
}

TEST(DockLayout, FlexSpacersShareTheFreeRoomOfTheEdge)
{
    using docksim::TileKind;
    const QRect laptop(0, 0, 1440, 900);
    // 1440 - 4 = 1436 px.
    const int room = laptop.width() - 4; // the edge less the gaps at its ends
    struct Case {
        const char* what;
        int apps;
        int flexes;
        int tileSize;
        bool magnified;
    };
    const Case cases[] = {
        {"one flex spacer", 5, 1, 48, false},
        {"two share the room", 5, 2, 48, false},
        {"magnified", 3, 2, 48, true},
        {"no free room: a small spacer's length", 60, 1, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        docksim::ViewState state;
        state.settings.tileSize = c.tileSize;
        state.settings.magnification = c.magnified;
        // A flex spacer after each of the first apps: App 0, flex, App 1, flex, App 2, …
        for (int i = 0; i < c.apps; ++i) {
            state.tiles.push_back(tileOf(TileKind::App, QStringLiteral("App %1").arg(i)));
            // The flex spacers follow the first apps one by one, so `flexes` must not exceed
            // `apps`, or fewer would be added than the case asks for.
            if (i < c.flexes)
                state.tiles.push_back(tileOf(TileKind::FlexSpacer));
        }
        const docksim::DockLayout layout(docksim::dockItems(state), state.settings, laptop);
        const int tile = layout.tileSize();
        const docksim::DockFrame still = layout.frame(std::nullopt, 0);
        QList<int> flexes;
        // Finds the spacers by kind, and remembers their indices so the loop over magnified tiles
        // can skip them.
        for (int i = 0; i < layout.items().size(); ++i)
            if (layout.items()[i].kind == docksim::ItemKind::FlexSpacer) {
                flexes << i;
                EXPECT_DOUBLE_EQ(still.items[i].width(), layout.flexLength());
                EXPECT_EQ(still.items[i].height(), tile);
            }
        ASSERT_EQ(flexes.size(), c.flexes);
        if (c.apps * tile + 2 * std::max(4, tile / 8) + c.flexes * tile / 2 > room) {
            EXPECT_LT(tile, c.tileSize);
            EXPECT_DOUBLE_EQ(layout.flexLength(), tile / 2.0);
            continue;
        }
        // The panel fills the edge; the spacers take all but the tiles and the padding.
        EXPECT_DOUBLE_EQ(still.panel.width(), room);
        // With five apps at 48 px the padding is 2 * max(4, 6) = 12 and the tiles take 240, so
        // 1436 - 12 - 240 = 1184 px are free: all for one spacer, or 592 px for each of two.
        EXPECT_DOUBLE_EQ(layout.flexLength() * c.flexes, room - 2 * std::max(4, tile / 8) - c.apps * tile);
        if (!c.magnified)
            continue;
        // Magnified tiles take their room from the spacers: the row's ends stay where they were, and
        // between spacers the tile under the pointer stays under it.
        for (int i = 0; i < layout.items().size(); ++i) {
            if (flexes.contains(i))
                continue;
            SCOPED_TRACE(i);
            // The tile under the pointer grows from 48 to 128 px. The row cannot get longer, so
            // those 80 px must come out of the spacers.
            const docksim::DockFrame f = layout.frame(still.items[i].center(), 0);
            EXPECT_DOUBLE_EQ(f.items[i].width(), 128);
            // The ends are sums of fractional lengths, so they are compared with a small tolerance
            // rather than exactly.
            EXPECT_NEAR(f.items.first().left(), still.items.first().left(), 1e-6);
            EXPECT_NEAR(f.items.last().right(), still.items.last().right(), 1e-6);
            // The row is app, flex, app, flex, app, so this picks a spacer next to tile i: index 1
            // for tile 0, otherwise the one before it.
            EXPECT_LT(f.items[i == 0 ? 1 : i - 1].width(), layout.flexLength());
            // Index 2 is App 1, the only tile with a spacer on both sides.
            if (i == 2) {
                EXPECT_TRUE(f.items[i].contains(still.items[i].center()));
            }
        }
    }
}
