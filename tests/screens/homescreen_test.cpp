// The home screen through its real QML, without touching any Dock: nothing here may start a writer.
#include "app/history/journal.h"
#include "app/runner/log.h"
#include "app/screens/looks/painteditems.h"
#include "app/screens/looks/palette.h"
#include "app/screens/models/dialoghost.h"
#include "tests/screens/screenfixture.h"
#include "tests/support/async.h"
#include "tests/support/fakepreferences.h"
#include "tests/support/temphome.h"

#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace baylo;
using namespace std::chrono_literals;
using baylo::test::ScreenFixture;

namespace {

// Reads the QML property by name through the meta-object, so it works on items of different types;
// an item without a color property gives an invalid QColor, so a wrong item shows up as a
// mismatch.
QColor colourOf(QQuickItem* item) { return item->property("color").value<QColor>(); }
QRgb argbOf(QQuickItem* item) { return colourOf(item).rgba(); }

} // namespace

// Checks both ends of the mode switch on one screen: the wording and the accent must change
// together, so the same items are read once before the switch and once after it.
TEST(HomeScreen, StartsInNormalModeInTealAndTurnsBlueInMinimal)
{
    // Declared before the fixture because locals are destroyed in reverse order: the screen is
    // gone before the temporary home it runs in.
    test::TempHome home;
    ScreenFixture f;
    EXPECT_EQ(f.item("modeTitle")->property("text").toString(), "Normal Mode");
    EXPECT_EQ(f.item("modeSubtitle")->property("text").toString(), "All pinned apps are visible");
    const QColor subtitle = colourOf(f.item("modeSubtitle"));
    // The subtitle is a see-through accent, so it is checked in two parts: the mask 0xFFFFFF drops
    // the alpha byte on both sides here, and the opacity of 0.6 is checked by itself.
    EXPECT_EQ(subtitle.rgb() & 0xFFFFFF, kNormalAccent & 0xFFFFFF);
    EXPECT_NEAR(subtitle.alphaF(), 0.6, 0.01);
    EXPECT_EQ(argbOf(f.item("makerLink")), kNormalAccent);
    EXPECT_TRUE(f.item("normalTab")->property("selected").toBool());

    f.screen()->setShowLogs(true);
    f.screen()->dock()->setMode(Mode::minimal);
    // Puts the switch animation at 1.0 by hand, so that the colours below are read there and not
    // at whatever frame the clock has reached.
    f.screen()->dock()->switchAnimation().setValue(1.0);
    ScreenFixture::settle();
    EXPECT_EQ(f.item("modeTitle")->property("text").toString(), "Minimal Mode");
    EXPECT_EQ(f.item("modeSubtitle")->property("text").toString(), "Only running apps are visible");
    EXPECT_EQ(argbOf(f.item("makerLink")), kMinimalAccent);
    EXPECT_EQ(argbOf(f.item("logsPillText")), kMinimalAccent);
    EXPECT_TRUE(f.item("minimalTab")->property("selected").toBool());
}

// The header has to answer while the gate is busy, and flipping the scheme must not rebuild the
// log pane or send the user back to the main page.
TEST(HomeScreen, HeaderWorksWhileBusyAndTheSchemeFlipKeepsTheLogPane)
{
    test::TempHome home;
    ScreenFixture f;
    // Awaited so that the entry is in the log before the pane opens; the list is then expected to
    // hold exactly one row.
    test::await(ActivityLog::write(QStringLiteral("  CMD[sz]: defaults read com.apple.dock tilesize")));
    f.screen()->gate()->setOutsideOperation(true);

    f.click("logsPill");
    EXPECT_TRUE(f.screen()->showLogs());
    EXPECT_TRUE(f.item("logPane")->isVisible());
    EXPECT_FALSE(f.item("mainPage")->isVisible());
    QQuickItem* list = f.item("logList");
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return list->property("count").toInt() == 1; }));
    ScreenFixture::settle();
    // value(0) gives null for an empty child list where an index would be out of range, so a
    // missing row stops at the assertion below.
    QQuickItem* row = list->property("contentItem").value<QQuickItem*>()->childItems().value(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(argbOf(row), 0xFF8E8E93);

    // The row pointer taken above is read again after the flip. The new colour has to reach that
    // same item, which is what shows that the list was recoloured and not refilled.
    f.click("schemeToggle");
    ScreenFixture::settle();
    EXPECT_FALSE(f.screen()->dark());
    EXPECT_TRUE(f.screen()->showLogs());
    EXPECT_TRUE(f.item("logPane")->isVisible());
    EXPECT_EQ(argbOf(row), 0xFF44444A) << "the pane is recoloured in place";
    EXPECT_EQ(argbOf(f.view().rootObject()->findChild<QQuickItem*>(QStringLiteral("home"))), 0xFFE8E8ED);

    f.click("logsPill");
    EXPECT_FALSE(f.screen()->showLogs());
    EXPECT_TRUE(f.item("mainPage")->isVisible());
}

TEST(HomeScreen, WindowDotsAndDragsGoThroughWindowManagement)
{
    test::TempHome home;
    // Takes the place of window management and counts the requests, so nothing really closes,
    // minimizes or moves.
    test::ScopedWindow window;
    ScreenFixture f;
    f.click("zoomDot");
    // The counters only matter as a sum here: zero means that none of the three requests was made.
    EXPECT_EQ(window->closes + window->minimizes + window->drags, 0) << "the green dot does nothing";
    f.click("minimizeDot");
    EXPECT_EQ(window->minimizes, 1);
    f.click("closeDot");
    EXPECT_EQ(window->closes, 1);

    // A drag on a part that takes no input moves the window; a click there does not.
    QQuickItem* label = f.item("presetsLabel");
    f.clickAt(f.at(label));
    EXPECT_EQ(window->drags, 0);
    // The counter rises by one for the whole gesture, from 0 to 1, and the next drag, which starts
    // on the mode title, takes it to 2.
    f.drag(f.at(label), f.at(label) + QPoint(40, 30), 4);
    EXPECT_EQ(window->drags, 1);
    f.drag(f.at(f.item("modeTitle")), f.at(f.item("modeTitle")) + QPoint(0, 50), 4);
    EXPECT_EQ(window->drags, 2);
    EXPECT_EQ(window->closes, 1);
}

// A command line's operation, as the host hears it, holds the screen's controls still while it runs; the news
// arrives on a later turn.
TEST(HomeScreen, HoldsStillWhileTheHostSaysACommandRuns)
{
    test::TempHome home;
    ScreenFixture f;
    engine::HostEvents* events = engine::Services::instance().events();
    emit events->outsideOperationStarted();
    EXPECT_FALSE(f.screen()->gate()->busy());
    EXPECT_TRUE(ScreenFixture::waitUntil([&] { return f.screen()->gate()->busy(); }));
    // Not a silent busy: the mode card says who holds the Dock.
    EXPECT_EQ(f.item("modeSubtitle")->property("text").toString(), "Another Baylo is changing the Dock…");
    emit events->outsideOperationEnded(false);
    EXPECT_TRUE(ScreenFixture::waitUntil([&] { return !f.screen()->gate()->busy(); }));
    EXPECT_EQ(f.item("modeSubtitle")->property("text").toString(), "All pinned apps are visible");

    // A command that announced itself while the window's own operation ran keeps the screen still after it.
    ASSERT_FALSE(f.screen()->gate()->enter().has_value());
    emit events->outsideOperationStarted();
    // Waiting for busy() would prove nothing here, as the gate is busy already; the queue is
    // flushed by hand so that the gate has heard of the outside command before its own operation
    // ends.
    QCoreApplication::sendPostedEvents(); // the queued news is delivered
    EXPECT_FALSE(f.screen()->gate()->heldByAnother()) << "our own operation is what the screen shows";
    // Leaving ends only the window's own hold. The outside command was remembered meanwhile, so
    // busy() stays true with no gap and heldByAnother() turns true at once.
    f.screen()->gate()->leave();
    EXPECT_TRUE(f.screen()->gate()->busy());
    EXPECT_TRUE(f.screen()->gate()->heldByAnother());
    emit events->outsideOperationEnded(false);
    EXPECT_TRUE(ScreenFixture::waitUntil([&] { return !f.screen()->gate()->busy(); }));
}

// Fills the log with 400 entries, then checks three things that depend on that length: the view
// follows the newest line, rows are built lazily, and the copy holds one line for an entry.
TEST(LogPane, CopiesFourHundredEntriesAndKeepsTheNewestInView)
{
    test::TempHome home;
    ScreenFixture f(860);
    for (int i = 0; i < 400; ++i) {
        // Entry 10 carries a real line break, so that the copy further down can show how a break
        // inside an entry is written.
        const QString message = (i == 10) ? QStringLiteral("  OUT[x]: two\nlines") : QStringLiteral("  line %1").arg(i);
        test::await(ActivityLog::write(message));
    }
    f.screen()->setShowLogs(true);
    QQuickItem* list = f.item("logList");
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return list->property("count").toInt() == 400; }));
    ScreenFixture::settle();
    EXPECT_TRUE(list->property("atYEnd").toBool());
    EXPECT_LT(list->height(), list->property("contentHeight").toDouble()) << "never sized to its content";
    // The content item's children are the rows that exist as items, while count is the number of
    // entries; fewer than 100 for 400 entries means that the rest were not built.
    const int built = list->property("contentItem").value<QQuickItem*>()->childItems().size();
    EXPECT_LT(built, 100) << "rows are built only when shown";

    // Scrolled up by hand, the next rebuild brings the newest line back.
    list->setProperty("contentY", list->property("originY"));
    EXPECT_FALSE(list->property("atYEnd").toBool());
    test::await(ActivityLog::write(QStringLiteral("  ✅ one more")));
    // This is entry 401, but the log holds 400, so count stays the same and cannot tell that the
    // line has arrived. Being back at the end can.
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return list->property("atYEnd").toBool(); }, 2s));

    // Emptied first, so that the text read below can only come from this copy.
    QGuiApplication::clipboard()->clear();
    f.click("copyLogs");
    // The toast is the sign that the copy is done; the clipboard is read only after it.
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return f.screen()->toasts()->message() == "Copied"; }));
    EXPECT_FALSE(f.screen()->toasts()->error());
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied, ActivityLog::lines().join('\n'));
    EXPECT_EQ(ActivityLog::lines().size(), 400);
    // 400 entries joined by line breaks have 399 of them. A raw break inside entry 10 would make
    // it 400.
    EXPECT_EQ(copied.count('\n'), 399) << "one line per entry: the line break inside one is shown escaped";
    // The first break is a backslash followed by an n, the second a real one that ends the entry.
    // Entry 10 is still there because only the oldest entry made room for the new one.
    EXPECT_TRUE(copied.contains("  OUT[x]: two\\nlines\n"));
    EXPECT_FALSE(copied.endsWith('\n'));
    EXPECT_TRUE(f.item("logPaneToast")->isVisible());
}

TEST(LogPane, ClearEmptiesTheLogAndItsFileWithoutAsking)
{
    test::TempHome home;
    ScreenFixture f;
    test::await(ActivityLog::write(QStringLiteral("  ✅ something")));
    // The file must hold something first, or the size of 0 after clearing would prove nothing.
    ASSERT_GT(QFile(home.logFile()).size(), 0);
    f.screen()->setShowLogs(true);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return f.item("logList")->isVisible(); }));
    EXPECT_FALSE(f.item("noLogs")->isVisible());

    f.click("clearLogs");
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return f.item("noLogs")->isVisible(); }));
    EXPECT_EQ(f.item("noLogs")->property("text").toString(), "No logs yet.");
    EXPECT_FALSE(f.item("logList")->isVisible());
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
    EXPECT_EQ(QFile(home.logFile()).size(), 0);
    EXPECT_FALSE(f.screen()->dialogs()->confirmOpen());
}

// Goes through the ways a question can end: a click outside, accept, cancel, and being replaced by
// another question. Only accept gives true.
TEST(Dialogs, ConfirmationAnswersByButtonAndNoWhenClosedOutside)
{
    test::TempHome home;
    ScreenFixture f(860);
    DialogHost* host = f.screen()->dialogs();

    // The answer is kept and awaited only after the click. Awaiting it here would wait for an
    // answer that nobody has given yet.
    auto outside = host->confirm("Reset Dock?", "Body", "Reset", ConfirmRole::Destructive);
    // The button may not exist until the dialog has been built, so find() is checked for null
    // before its visibility is asked.
    ASSERT_TRUE(
        ScreenFixture::waitUntil([&] { return f.find("confirmAccept") && f.find("confirmAccept")->isVisible(); }));
    EXPECT_EQ(f.item("confirmAccept")->property("label").toString(), "Reset");
    EXPECT_EQ(f.item("confirmAccept")->property("colour").value<QColor>().rgba(), kRedAccent);
    // Near the bottom left corner of a window 860 high, well away from the dialog.
    f.clickAt(QPoint(5, 840));
    // The limit of 5 seconds turns a question that never gets its answer into a failure instead of
    // a hang.
    EXPECT_FALSE(test::await(std::move(outside), 5s));
    EXPECT_FALSE(host->confirmOpen());

    auto accepted = host->confirm("Load preset?", "Body", "Load", ConfirmRole::Accent);
    ASSERT_TRUE(
        ScreenFixture::waitUntil([&] { return f.find("confirmAccept") && f.find("confirmAccept")->isVisible(); }));
    EXPECT_EQ(f.item("confirmAccept")->property("colour").value<QColor>().rgba(), kNormalAccent);
    ScreenFixture::settle();
    f.click("confirmAccept");
    EXPECT_TRUE(test::await(std::move(accepted), 5s));

    auto cancelled = host->confirm("Delete?", "Body", "Delete", ConfirmRole::Destructive);
    ASSERT_TRUE(
        ScreenFixture::waitUntil([&] { return f.find("confirmCancel") && f.find("confirmCancel")->isVisible(); }));
    ScreenFixture::settle();
    f.click("confirmCancel");
    EXPECT_FALSE(test::await(std::move(cancelled), 5s));

    // A second question dismisses the first, which hears no.
    auto first = host->confirm("First", "Body", "Yes", ConfirmRole::Accent);
    auto second = host->confirm("Second", "Body", "Yes", ConfirmRole::Accent);
    EXPECT_FALSE(test::await(std::move(first), 5s));
    // Answered through the host without the button: by now the only open question is the second,
    // so true goes to that one.
    host->answerConfirm(true);
    EXPECT_TRUE(test::await(std::move(second), 5s));
}

TEST(Dialogs, PresetRequestsWaitForTheirDialogOrAreDismissed)
{
    // A bare host with no screen, so no QML is connected to its signals until the test connects
    // its own handlers.
    DialogHost host;
    // Nothing listens yet (the preset dialogs are not there): dismissed at once.
    EXPECT_EQ(test::await(host.askName(), 2s), std::nullopt);
    EXPECT_FALSE(test::await(host.editPreset(nullptr), 2s));

    // Raised when a request arrives, before its timer fires. The requests are awaited one after
    // the other, so the first answer sees 1 and gives a name, and the second sees 2 and gives an
    // empty QVariant.
    int asked = 0;
    QObject::connect(&host, &DialogHost::nameRequested, &host, [&] {
        ++asked;
        // Answers from a timer and not inside the signal, so the reply comes while the caller is
        // already waiting, as it does with a person at a dialog.
        QTimer::singleShot(10, &host,
                           [&] { host.answerName(asked == 1 ? QVariant(QStringLiteral(" Work ")) : QVariant()); });
    });
    QObject::connect(&host, &DialogHost::editPresetRequested, &host,
                     [&] { QTimer::singleShot(10, &host, [&] { host.answerEditPreset(true); }); });
    // The spaces around the name come back untouched: the host passes on what it was given and
    // does not trim it.
    EXPECT_EQ(test::await(host.askName(), 2s), std::optional<QString>(" Work "));
    // An invalid QVariant stands for a dialog closed without a name and becomes an empty optional.
    EXPECT_EQ(test::await(host.askName(), 2s), std::nullopt);
    EXPECT_TRUE(test::await(host.editPreset(nullptr), 2s));
}

TEST(Dialogs, SpacerInfoOpensAndCloses)
{
    test::TempHome home;
    ScreenFixture f;
    // The gate is made busy first: the information has to open and close even while the Dock
    // controls are held still.
    f.screen()->gate()->setOutsideOperation(true);
    f.click("spacerInfoButton");
    ASSERT_TRUE(
        ScreenFixture::waitUntil([&] { return f.find("spacerInfoClose") && f.find("spacerInfoClose")->isVisible(); }));
    ScreenFixture::settle();
    // After closing, the button may be hidden or gone altogether; the wait below takes either as
    // closed.
    f.click("spacerInfoClose");
    ASSERT_TRUE(ScreenFixture::waitUntil(
        [&] { return !f.find("spacerInfoClose") || !f.find("spacerInfoClose")->isVisible(); }));
    EXPECT_TRUE(ScreenFixture::commands("spc").isEmpty());
}

namespace {

// The platform's cache folder, in the test's HOME.
class HomeCacheLocations : public engine::FileLocations {
public:
    explicit HomeCacheLocations(QString dir)
        : m_dir(std::move(dir))
    {
    }
    [[nodiscard]] QString applicationCacheDirectory() const override { return m_dir; }

private:
    QString m_dir;
};

} // namespace

// The About page is written where the platform keeps caches, then handed to an opener that fails.
TEST(Footer, ReportsAnOpenerThatCannotStart)
{
    test::TempHome home;
    engine::Services::instance().setFileLocations(std::make_shared<HomeCacheLocations>(home.file("cache")));
    ScreenFixture f;
    QTemporaryDir emptyPath;
    const QByteArray oldPath = qgetenv("PATH");
    // With an empty folder as the whole PATH, a program looked up by its name is not found, so the
    // opener cannot start.
    qputenv("PATH", QFile::encodeName(emptyPath.path()));
    f.click("makerLink");
    // The result is kept, not asserted, so that PATH is restored first: a failing ASSERT returns
    // at once and would leave the changed PATH to the tests that follow.
    const bool shown = ScreenFixture::waitUntil([&] { return !f.screen()->toasts()->message().isEmpty(); });
    qputenv("PATH", oldPath);
    ASSERT_TRUE(shown);
    EXPECT_EQ(f.screen()->toasts()->message(), "Could not open website");
    EXPECT_TRUE(f.screen()->toasts()->error());
    EXPECT_TRUE(ActivityLog::lines().isEmpty()) << "opening the site leaves no log entry";
    // The page is written before the opener is tried, so it exists even though opening it failed.
    EXPECT_TRUE(QFile::exists(home.file("cache/About Baylo.md")));
    engine::Services::instance().setFileLocations(nullptr);
}

TEST(HomeScreen, EveryControlHasANameAnAccessibleNameAndARole)
{
    test::TempHome home;
    ScreenFixture f;
    // Shows the log pane once and goes back, so that items built only on first showing are also in
    // the list that is walked.
    f.screen()->setShowLogs(true);
    ScreenFixture::settle();
    f.screen()->setShowLogs(false);
    ScreenFixture::settle();
    int controls = 0;
    for (QQuickItem* item : f.allItems()) {
        // A control is what takes clicks or drags: the parent of a mouse area, or a Quick control.
        QQuickItem* control = nullptr;
        // Compared by prefix because a type extended in QML gets a longer class name with the same
        // beginning. The name and role are expected on the parent, since the mouse area is only
        // its input part.
        if (QByteArray(item->metaObject()->className()).startsWith("QQuickMouseArea"))
            control = item->parentItem();
        else if (item->inherits("QQuickAbstractButton") || item->inherits("QQuickSlider"))
            control = item;
        if (!control)
            continue;
        ++controls;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(a, nullptr);
        const QString what = control->metaObject()->className() + QStringLiteral(" ") + control->objectName();
        EXPECT_FALSE(control->objectName().isEmpty()) << what.toStdString();
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << what.toStdString();
        EXPECT_NE(a->role(), QAccessible::NoRole) << what.toStdString();
        // Qt Quick reports Client for an item that was given no role, so this value counts as
        // missing just as NoRole does.
        EXPECT_NE(a->role(), QAccessible::Client) << what.toStdString();
    }
    // A loop that finds nothing would pass all its checks, so a minimum is required. The count is
    // of input areas: a parent with two mouse areas counts twice.
    EXPECT_GE(controls, 35);
}

TEST(Glyphs, PaintInTheirColourAndOpacityAndNothingForAnUnknownName)
{
    // Calls paint() directly on a transparent image of the glyph's own size, with no window or
    // scene, so each pixel that is not transparent comes from the glyph.
    const auto paint = [](const QString& name, const QColor& colour) {
        GlyphPainter glyph;
        glyph.setSize({24, 24});
        glyph.setName(name);
        glyph.setColor(colour);
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        glyph.paint(&painter);
        return image;
    };
    // Finds the pixel with the highest alpha. Edges are only partly covered and look fainter, so
    // this one shows the colour as it was asked for; an image with nothing painted gives alpha 0.
    const auto strongest = [](const QImage& image) {
        QColor best(Qt::transparent);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > best.alpha())
                    best = image.pixelColor(x, y);
        return best;
    };

    const QColor opaque = strongest(paint(QStringLiteral("spaceBar"), QColor(0xFF, 0x52, 0x52)));
    EXPECT_EQ(opaque.alpha(), 255);
    EXPECT_EQ(opaque.rgb(), QColor(0xFF, 0x52, 0x52).rgb());

    const QColor faded = strongest(paint(QStringLiteral("alertCircle"), QColor(0x32, 0xAF, 0xA0, 128)));
    // Blending at half opacity rounds the stored values, so a small distance is allowed: alpha
    // from 126 to 130, and green from 172 to 178 around 0xAF, which is 175.
    EXPECT_NEAR(faded.alpha(), 128, 2);
    EXPECT_NEAR(faded.green(), 0xAF, 3);

    EXPECT_EQ(strongest(paint(QStringLiteral("noSuchGlyph"), Qt::white)).alpha(), 0);
}

TEST(HomeScreen, RowsScrolledOutOfViewLeaveTheFooterAlone)
{
    // A window too short for the main page: the rows that do not fit lie under the footer.
    test::TempHome home;
    ScreenFixture f(860);
    ScreenFixture::settle(700ms);
    QQuickItem* footer = f.item(QStringLiteral("footer"));
    const QImage shot = f.view().grabWindow();
    // The grabbed image is in device pixels and the items are in logical ones. On a display with
    // two pixels to one, a view 400 wide gives an image 800 wide and a scale of 2, so 100 logical
    // pixels become 200.
    const qreal scale = qreal(shot.width()) / f.view().width();
    const QRgb background = colourOf(f.item(QStringLiteral("home"))).rgb();
    const QPointF top = footer->mapToScene({0, 0});
    int other = 0;
    // The footer's left part, below its hair line and away from its centred text.
    for (int y = int((top.y() + 2) * scale); y < int((top.y() + footer->height()) * scale); ++y)
        for (int x = 0; x < int(100 * scale); ++x)
            other += shot.pixel(x, y) != background;
    EXPECT_EQ(other, 0);
}

namespace {

// The system's login item: it remembers what it was told, or refuses.
struct FakeLoginItem : engine::LoginItem {
    bool on = false;
    bool refuse = false;
    bool isEnabled() const override { return on; }
    bool setEnabled(bool enabled) override
    {
        // A refusal returns before the state is touched, so what isEnabled() reports stays what it
        // was.
        if (refuse)
            return false;
        on = enabled;
        return true;
    }
};

// Services is shared by the whole process, so the registration is tied to a scope: the destructor
// takes it back even when an ASSERT leaves the test early, and the next test starts without a
// login item.
struct RegisteredLoginItem {
    explicit RegisteredLoginItem(std::shared_ptr<engine::LoginItem> item)
    {
        engine::Services::instance().setLoginItem(std::move(item));
    }
    ~RegisteredLoginItem() { engine::Services::instance().setLoginItem(nullptr); }
};

} // namespace

TEST(HomeScreen, StartAtLoginIsOffUntilTurnedOnAndShowsWhatTheSystemHolds)
{
    test::TempHome home;
    {
        ScreenFixture f; // a system without login items shows no switch for them
        EXPECT_TRUE(f.item("appCard")->isVisible());
        EXPECT_FALSE(f.item("startAtLoginSwitch")->isVisible());
    }
    auto item = std::make_shared<FakeLoginItem>();
    // Registered after the first screen is gone and before the second is built, so the second one
    // finds it; being declared earlier, it also outlives that screen.
    RegisteredLoginItem registered(item);
    ScreenFixture f;
    ASSERT_TRUE(f.item("appCard")->isVisible());
    QQuickItem* toggle = f.item("startAtLoginSwitch");
    EXPECT_FALSE(toggle->property("checked").toBool());

    f.click("startAtLoginSwitch");
    EXPECT_TRUE(item->on);
    EXPECT_TRUE(toggle->property("checked").toBool());

    // Refused: the switch goes back to what the system holds and says why.
    item->refuse = true;
    // This click asks for off. The item refuses, so it stays on and the switch has to return to
    // checked; the wait allows for it to show off for a moment.
    f.click("startAtLoginSwitch");
    EXPECT_TRUE(item->on);
    EXPECT_TRUE(ScreenFixture::waitUntil([&] { return toggle->property("checked").toBool(); }));
    EXPECT_EQ(f.screen()->toasts()->message(), "Could not turn off Start at login");
    EXPECT_TRUE(f.screen()->toasts()->error());
}

TEST(HomeScreen, KeepUndoHistoryIsOnUntilTurnedOffAndStoredWithThePreferences)
{
    test::TempHome home;
    test::ScopedPreferences prefs;
    ScreenFixture f;
    QQuickItem* toggle = f.item("undoHistorySwitch");
    ASSERT_TRUE(toggle->isVisible());
    // Nothing has been stored yet, so this is the default and not a saved value.
    EXPECT_TRUE(toggle->property("checked").toBool());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(toggle)->text(QAccessible::Name), "Keep undo history");

    f.click("undoHistorySwitch");
    EXPECT_EQ(prefs->values.value("undoHistory"), "false");
    // Asks the history code itself, so the switch is shown to change the setting that the feature
    // reads and not just its own look.
    EXPECT_FALSE(undoHistoryEnabled());
    EXPECT_FALSE(toggle->property("checked").toBool());

    // From here the store refuses to save. It still holds false, so the click that asks for on
    // must end with the switch off.
    prefs->failing = true;
    f.click("undoHistorySwitch");
    EXPECT_TRUE(ScreenFixture::waitUntil([&] { return !toggle->property("checked").toBool(); }))
        << "shows what the store holds";
    EXPECT_EQ(f.screen()->toasts()->message(), "Could not save the setting");
}
