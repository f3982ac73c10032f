// The name dialog and the edit-preset dialog through the real QML, asked through the dialogs interface.
#include "app/screens/models/dialoghost.h"
#include "app/screens/presets/editpresetrows.h"
#include "tests/presetscreens/presetfixture.h"
#include "tests/support/async.h"
#include "tests/support/temphome.h"

#include <QAccessible>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace baylo;
using baylo::test::ScreenFixture;

namespace {

// The window's top-left corner lies outside every dialog.
constexpr QPoint kOutside{6, 6};

// Googletest builds a new fixture for each test. Members are constructed in order, so the
// temporary home exists before the window and is destroyed after it.
class NameDialog : public ::testing::Test {
protected:
    test::TempHome home;
    ScreenFixture f;

    // Returns the question still pending. The settle gives the QML time to show the dialog, so the
    // caller can type or click at once; the answer is taken afterwards by awaiting the moved task.
    // The optional is empty when the dialog was dismissed and holds the text, even an empty one,
    // when it was confirmed.
    QCoro::Task<std::optional<QString>> ask()
    {
        auto asked = f.screen()->dialogs()->askName();
        ScreenFixture::settle();
        return asked;
    }
    // The keys go to the window, not to a named field, so this works only while the name field has
    // the focus.
    void type(const QString& text) { test::typeText(&f.view(), text); }
};

} // namespace

TEST_F(NameDialog, OpensWithAnEmptyFocusedFieldAndSaveReturnsTheTextAsTyped)
{
    auto asked = ask();
    QQuickItem* field = f.item("presetNameField");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_EQ(field->property("text").toString(), "");
    EXPECT_EQ(field->property("placeholderText").toString(), "e.g. Work, Home, Creative…");
    type(QStringLiteral("  Deep Work "));
    f.click("nameSave");
    const std::optional<QString> name = test::await(std::move(asked));
    ASSERT_TRUE(name.has_value());
    // The dialog does not trim: both leading spaces and the trailing one come back, and tidying
    // the name is left to whoever asked.
    EXPECT_EQ(*name, "  Deep Work ");
    // Let the window process the closing before the field is looked up, since the answer alone
    // does not show that the dialog has left the scene.
    ScreenFixture::settle();
    EXPECT_EQ(f.find("presetNameField"), nullptr) << "closed";

    // The next question starts empty again.
    auto again = ask();
    EXPECT_EQ(f.item("presetNameField")->property("text").toString(), "");
    type(QStringLiteral("Home"));
    // Return confirms as the Save button does, and the answer must hold only this second text,
    // with nothing left of the first.
    QTest::keyClick(&f.view(), Qt::Key_Return);
    const std::optional<QString> second = test::await(std::move(again));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, "Home");
}

TEST_F(NameDialog, ReturnInAnEmptyFieldAnswersAnEmptyText)
{
    auto asked = ask();
    QTest::keyClick(&f.view(), Qt::Key_Return);
    const std::optional<QString> name = test::await(std::move(asked));
    // An empty name is still an answer: the optional holds "", which a caller must keep apart from
    // the empty optional of a cancelled dialog.
    ASSERT_TRUE(name.has_value());
    EXPECT_TRUE(name->isEmpty());
}

TEST_F(NameDialog, CancelAndAClickOutsideAnswerNothing)
{
    auto cancelled = ask();
    // Text is typed before each way out, so an empty optional shows that the typed name was
    // dropped and not merely that there was none.
    type(QStringLiteral("Work"));
    f.click("nameCancel");
    EXPECT_FALSE(test::await(std::move(cancelled)).has_value());
    // The first dialog has to be gone before the next question, or the input below could reach the
    // wrong one.
    ScreenFixture::settle();

    auto dismissed = ask();
    type(QStringLiteral("Work"));
    f.clickAt(kOutside);
    EXPECT_FALSE(test::await(std::move(dismissed)).has_value());
    ScreenFixture::settle();
    EXPECT_EQ(f.find("presetNameField"), nullptr);
}

namespace {

// A preset whose icon size lies past the slider's end, with auto-hide off and magnification on.
Preset editedPreset()
{
    Tweaks t = Tweaks::object();
    t["mode"] = "normal";
    t["pos"] = "left";
    t["effect"] = "scale";
    t["autohideOn"] = false;
    t["ahSpeed"] = 0.5;
    t["ahDelay"] = 0.35;
    t["size"] = 200;
    t["magnification"] = true;
    t["magSize"] = 96;
    t["showRecents"] = false;
    return test::samplePreset("1720000000000", "Studio", "2024-07-03T09:05:07.123", 9, t);
}

// Every key that the edited preset also holds has a different value here, so a field that Fill
// fails to take over shows up. groupWindows is only in this snapshot.
Tweaks dockSnapshot()
{
    Tweaks t = Tweaks::object();
    t["mode"] = "minimal";
    t["pos"] = "bottom";
    t["effect"] = "genie";
    t["autohideOn"] = true;
    t["ahSpeed"] = 1.0;
    t["ahDelay"] = 0.2;
    t["size"] = 64;
    t["magnification"] = false;
    t["magSize"] = 128;
    t["showRecents"] = true;
    t["groupWindows"] = true;
    return t;
}

// The member order matters: the initializer of shown calls open(), which uses the window and the
// model, so both must be declared before it. Destruction runs the other way, so the task goes
// before the model it was given by pointer.
class EditDialog : public ::testing::Test {
protected:
    test::TempHome home;
    ScreenFixture f{860};
    EditPresetModel model{editedPreset(), dockSnapshot()};
    QCoro::Task<bool> shown = open();

    // The task ends with true for Save and false for Cancel or a click outside. A test can call
    // this again after closing, with the same model, to see what the dialog shows on a second
    // opening.
    QCoro::Task<bool> open()
    {
        auto task = f.screen()->dialogs()->editPreset(&model);
        ScreenFixture::settle();
        return task;
    }
    // Brings a control of the scrolling middle into view and returns it.
    QQuickItem* reveal(const QString& name)
    {
        QQuickItem* item = f.item(name);
        QQuickItem* flick = f.item("editMiddle");
        if (!item || !flick)
            return item;
        // In the coordinates of the visible middle, a negative top means the item is scrolled out
        // above, and a bottom beyond the height means it is cut off below. A fixed button such as
        // editSave may count as outside too; the middle then scrolls, but the button stays where
        // it is.
        const QRectF inFlick = item->mapRectToItem(flick, QRectF(0, 0, item->width(), item->height()));
        if (inFlick.top() < 0 || inFlick.bottom() > flick->height()) {
            const double contentY = flick->property("contentY").toDouble();
            // The furthest scroll position, held at zero when the content is shorter than the
            // view, because std::clamp needs its lower bound not to exceed the upper one.
            const double top = std::max(0.0, flick->property("contentHeight").toDouble() - flick->height());
            // Places the item 40 below the top edge where the content allows it: from contentY 0,
            // an item at 600 gives 560. Near either end the clamp wins and the item lands
            // elsewhere in the view.
            flick->setProperty("contentY", std::clamp(contentY + inFlick.top() - 40, 0.0, top));
            // Settle before returning, because callers turn the item's position into window
            // coordinates straight away.
            ScreenFixture::settle(std::chrono::milliseconds(100));
        }
        return item;
    }
    void clickOn(const QString& name)
    {
        QQuickItem* item = reveal(name);
        // A fatal assertion in a helper leaves only the helper: the test is marked as failed but
        // goes on with its next line.
        ASSERT_NE(item, nullptr);
        f.clickAt(f.at(item));
        ScreenFixture::settle(std::chrono::milliseconds(250));
    }
    // Fractions run from 0 at the left end to 1 at the right, measured inside a 5 pixel inset on
    // both sides. On a slider 210 wide, 0.5 gives x = 5 + 0.5 · 200 = 105.
    void dragSlider(const QString& name, double fromFraction, double toFraction)
    {
        QQuickItem* s = reveal(name);
        ASSERT_NE(s, nullptr);
        const double y = s->height() / 2;
        f.drag(f.at(s, {5 + fromFraction * (s->width() - 10), y}), f.at(s, {5 + toFraction * (s->width() - 10), y}), 6);
        ScreenFixture::settle(std::chrono::milliseconds(250));
    }
    QString text(const QString& name) { return f.item(name)->property("text").toString(); }
    void retype(const QString& text)
    {
        QQuickItem* field = f.item("editNameField");
        f.clickAt(f.at(field));
        // Selecting everything first makes the typed text replace the old name instead of being
        // inserted into it. On macOS Qt's ControlModifier stands for the Command key.
        QTest::keyClick(&f.view(), Qt::Key_A, Qt::ControlModifier);
        test::typeText(&f.view(), text);
    }
};

} // namespace

TEST_F(EditDialog, KeepsTheTypedNameWhileOtherControlsChangeAndSavesIt)
{
    EXPECT_EQ(text("editNameField"), "Studio");
    EXPECT_EQ(f.item("editNameField")->property("placeholderText").toString(), "Preset name…");
    // The name is typed first, so that each control used afterwards has the chance to reset the
    // field if it were rebuilt.
    retype(QStringLiteral("Late Night"));
    clickOn("editMode_minimal");
    clickOn("editPos_right");
    clickOn("editMag");
    clickOn("editGroup");
    // The drag starts at the right end because the stored size of 200 keeps the thumb there. Half
    // of the range is 16 + 0.5 · 112 = 72; the check below allows 2 either way, since the pointer
    // moves in pixels.
    dragSlider("editSize", 1.0, 0.5);
    EXPECT_EQ(text("editNameField"), "Late Night") << "the field is not rebuilt by other controls";
    EXPECT_EQ(model.name(), "Late Night");
    EXPECT_EQ(model.values().mode, "minimal");
    EXPECT_EQ(model.values().pos, "right");
    EXPECT_FALSE(model.values().magnification);
    EXPECT_TRUE(model.values().groupWindows);
    EXPECT_NEAR(model.values().size, 72, 2) << "half way along 16…128";
    // The tolerance above would also accept 71.6, so this separately requires a whole number.
    EXPECT_EQ(model.values().size, std::round(model.values().size)) << "on a step";
    EXPECT_EQ(text("editSizeValue"), QString::number(qint64(model.values().size)) + " px");

    clickOn("editSave");
    // Awaiting moves the task out of the member, so it can be done only once in a test; a reopened
    // dialog needs a task of its own.
    EXPECT_TRUE(test::await(std::move(shown)));
    const EditResult r = model.result();
    EXPECT_EQ(r.name, "Late Night");
    EXPECT_EQ(r.tweaks["mode"], "minimal");
    EXPECT_EQ(r.tweaks["groupWindows"], true);
    ScreenFixture::settle();
    EXPECT_EQ(f.find("editNameField"), nullptr) << "closed";
}

// A preset from before the newer settings holds none of them: each says so, and only what is chosen here joins it.
TEST_F(EditDialog, TheAdvancedCardAddsOnlyWhatIsChosenToAnOlderPreset)
{
    // While the card is closed its controls cannot be found at all, so the card has to be toggled
    // before anything in it is revealed or clicked.
    EXPECT_EQ(f.find("editLockSize"), nullptr) << "closed until opened";
    clickOn("editCard3Toggle");
    EXPECT_TRUE(f.item("editLockSizeAbsent")->isVisible());
    EXPECT_TRUE(f.item("editCornerTopLeftAbsent")->isVisible());
    // The part after the underscore is the option's value, and the same number is expected in the
    // saved tweaks.
    clickOn("editCornerTopLeft_13");
    clickOn("editCornerTopLeftKeys_1048576");
    // Keys combine instead of replacing each other: each is a separate bit, so the two clicks
    // store 1048576 + 524288 = 1572864.
    clickOn("editCornerTopLeftKeys_524288");
    clickOn("editLockSize");
    EXPECT_FALSE(f.item("editCornerTopLeftAbsent")->isVisible());
    EXPECT_FALSE(f.item("editLockSizeAbsent")->isVisible());
    // Choosing something for one corner must not give its neighbour a value.
    EXPECT_TRUE(f.item("editCornerTopRightAbsent")->isVisible());
    EXPECT_EQ(f.find("editCornerTopLeft_7"), nullptr) << "Dashboard is not offered";

    clickOn("editSave");
    ASSERT_TRUE(test::await(std::move(shown)));
    const Tweaks t = model.result().tweaks;
    EXPECT_EQ(t["cornerTopLeft"], 13);
    EXPECT_EQ(t["cornerTopLeftModifier"], 1048576 + 524288);
    EXPECT_EQ(t["lockSize"], true);
    // These settings must be missing from the result, not written with a default: a stored default
    // would make the older preset change settings it never mentioned.
    for (const char* left : {"cornerTopRight", "cornerTopRightModifier", "lockPosition", "mruSpaces", "noBouncing"})
        EXPECT_FALSE(t.contains(left)) << left;
}

TEST_F(EditDialog, AnIconSizePastTheEndShowsItselfWithTheThumbAtTheEndAndSavesUnchanged)
{
    EXPECT_EQ(text("editSizeValue"), "200 px");
    EXPECT_EQ(text("editSizeCaption"), "default 48 px");
    // The label reads the model while the thumb is held inside the slider's range, so 200 and a
    // position of 1.0 are both right at once.
    EXPECT_DOUBLE_EQ(f.item("editSize")->property("visualPosition").toDouble(), 1.0);
    // Saved without touching the slider. If merely showing the value wrote the slider's position
    // back, 200 would become 128, the end of the range.
    clickOn("editSave");
    ASSERT_TRUE(test::await(std::move(shown)));
    EXPECT_EQ(model.result().tweaks["size"], 200);
}

TEST_F(EditDialog, AutoHideRowsAreFadedAndInertWhileItIsOffYetSaved)
{
    EXPECT_EQ(text("editAhSpeedCaption"), "0.5×");
    EXPECT_EQ(text("editAhDelayCaption"), "0.35 s");
    EXPECT_EQ(text("editMagSizeCaption"), "96 px");
    for (const char* row : {"editAhSpeedRow", "editAhDelayRow"})
        EXPECT_DOUBLE_EQ(f.item(QString::fromLatin1(row))->opacity(), 0.32) << row;
    // This row depends on magnification, not on auto-hide, so it keeps full opacity here; the
    // auto-hide switch itself must also stay usable.
    EXPECT_DOUBLE_EQ(f.item("editMagSizeRow")->opacity(), 1.0) << "magnification is on";
    EXPECT_DOUBLE_EQ(f.item("editAutoHideRow")->opacity(), 1.0);

    // Both drags end far from where they start, so unchanged values below show that the faded rows
    // took no input.
    dragSlider("editAhSpeed", 0.17, 0.9);
    dragSlider("editAhDelay", 0.35, 0.0);
    EXPECT_EQ(model.values().ahSpeed, 0.5);
    EXPECT_EQ(model.values().ahDelay, 0.35);

    // Switched on, they take input again; switched off, their values still go back on Save.
    clickOn("editAutoHide");
    EXPECT_DOUBLE_EQ(f.item("editAhSpeedRow")->opacity(), 1.0);
    dragSlider("editAhSpeed", 0.17, 0.0);
    EXPECT_EQ(model.values().ahSpeed, 0.0);
    // Zero has a word of its own as its caption instead of "0×".
    EXPECT_EQ(text("editAhSpeedCaption"), "Instant");
    // Auto-hide is turned off again before saving, so the result shows that an inert row keeps
    // both a changed value, 0.0, and an untouched one, 0.35.
    clickOn("editAutoHide");
    clickOn("editSave");
    ASSERT_TRUE(test::await(std::move(shown)));
    const Tweaks t = model.result().tweaks;
    EXPECT_EQ(t["autohideOn"], false);
    EXPECT_EQ(t["ahSpeed"], 0.0);
    EXPECT_EQ(t["ahDelay"], 0.35);
}

TEST_F(EditDialog, FillFromCurrentDockKeepsTheEditedName)
{
    // Renamed before filling, because a fill that also replaced or reset the name would be noticed
    // only on an edited one.
    retype(QStringLiteral("Renamed"));
    clickOn("fillFromDock");
    EXPECT_EQ(text("editNameField"), "Renamed");
    EXPECT_EQ(model.name(), "Renamed");
    EXPECT_EQ(model.values().mode, "minimal");
    EXPECT_EQ(model.values().size, 64);
    EXPECT_TRUE(model.values().autohideOn);
    // The values above come from the model; from here on the controls must follow it too,
    // including the auto-hide rows, which brighten because the snapshot has auto-hide on.
    EXPECT_TRUE(f.item("editMode_minimal")->property("selected").toBool());
    EXPECT_EQ(text("editSizeValue"), "64 px");
    EXPECT_DOUBLE_EQ(f.item("editAhSpeedRow")->opacity(), 1.0);
    clickOn("editSave");
    ASSERT_TRUE(test::await(std::move(shown)));
    EXPECT_EQ(model.result().name, "Renamed");
}

TEST_F(EditDialog, CancelAndAClickOutsideCloseWithoutAResult)
{
    // A change is pending when Cancel is clicked, so the dialog has to close with false even
    // though there would be something to save.
    clickOn("editMag");
    clickOn("editCancel");
    EXPECT_FALSE(test::await(std::move(shown)));
    ScreenFixture::settle();
    EXPECT_EQ(f.find("editNameField"), nullptr);

    // The first task was moved away above, so the second opening needs its own. The model is the
    // same one, and its name was never edited.
    auto again = open();
    EXPECT_EQ(text("editNameField"), "Studio");
    f.clickAt(kOutside);
    EXPECT_FALSE(test::await(std::move(again)));
}

TEST_F(EditDialog, FrameKeepsItsMarginsAndOnlyTheMiddleScrolls)
{
    QQuickItem* frame = f.item("editPresetFrame");
    ASSERT_NE(frame, nullptr);
    // Scene coordinates are the window's, so the margins can be compared directly with its size:
    // 400 − 2 · 20 leaves 360, below the limit of 380.
    const QRectF r = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
    EXPECT_DOUBLE_EQ(r.width(), 360) << "380 at most, 20 from each side of a 400 window";
    EXPECT_DOUBLE_EQ(r.left(), 20);
    EXPECT_GE(r.top(), 40);
    EXPECT_LE(r.bottom(), 860 - 40);
    QQuickItem* middle = f.item("editMiddle");
    EXPECT_GT(middle->property("contentHeight").toDouble(), middle->height()) << "the cards do not fit: they scroll";

    // A one-pixel rectangle is enough to mark a position; both are recorded before scrolling and
    // compared after it.
    const QRectF save = f.item("editSave")->mapRectToScene(QRectF(0, 0, 1, 1));
    const QRectF field = f.item("editNameField")->mapRectToScene(QRectF(0, 0, 1, 1));
    middle->setProperty("contentY", 200);
    ScreenFixture::settle(std::chrono::milliseconds(100));
    EXPECT_EQ(f.item("editSave")->mapRectToScene(QRectF(0, 0, 1, 1)), save) << "the buttons stay";
    EXPECT_EQ(f.item("editNameField")->mapRectToScene(QRectF(0, 0, 1, 1)), field) << "the name stays";
    // Closes the dialog so that the pending task is finished before the fixture is torn down.
    f.clickAt(kOutside);
    EXPECT_FALSE(test::await(std::move(shown)));
}

namespace {

// The controls of the window as it stands, popups included: what takes clicks or drags (the parent of a
// mouse area, or a Quick control), each with its objectName, accessible name and role checked. Returns
// their objectNames.
QStringList checkedControls(ScreenFixture& f)
{
    QStringList names;
    for (QQuickItem* item : f.allItems()) {
        QQuickItem* control = nullptr;
        // Matched by prefix because the QML engine can add a suffix to the class name. A mouse
        // area takes the clicks but its parent is what carries the name and role. A parent with
        // two mouse areas is therefore listed twice.
        if (QByteArray(item->metaObject()->className()).startsWith("QQuickMouseArea"))
            control = item->parentItem();
        else if (item->inherits("QQuickAbstractButton") || item->inherits("QQuickSlider") ||
                 item->inherits("QQuickTextField"))
            control = item;
        if (!control)
            continue;
        // Added before the accessibility checks, so that a control failing them still counts when
        // repeated names are sought.
        names.append(control->objectName());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
        const std::string what =
            (control->metaObject()->className() + QStringLiteral(" ") + control->objectName()).toStdString();
        EXPECT_NE(a, nullptr) << what;
        // The expectation above does not stop the function, so a missing interface has to be
        // skipped before it is used.
        if (!a)
            continue;
        EXPECT_FALSE(control->objectName().isEmpty()) << what;
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << what;
        EXPECT_NE(a->role(), QAccessible::NoRole) << what;
        // Neither of these roles tells a screen reader what kind of control it has reached.
        EXPECT_NE(a->role(), QAccessible::Client) << what;
    }
    return names;
}

// The names that more than one control carries: a test or a tool looking one up would get the wrong one.
QStringList repeated(const QStringList& names)
{
    // Each repeated name is reported once, in order of first appearance: a, b, a, a gives just a.
    QStringList twice;
    for (const QString& name : names) {
        if (names.count(name) > 1 && !twice.contains(name))
            twice.append(name);
    }
    return twice;
}

} // namespace

TEST(PresetScreens, EveryControlOfTheRowsAndBothDialogsHasItsOwnNameAnAccessibleNameAndARole)
{
    test::TempHome home;
    // The index is written before the window is created, so the preset is there when the library
    // loads.
    test::writeIndex({test::samplePreset("1720000000000", "Work", "2024-07-03T09:05:07.123", 12)});
    ScreenFixture f(860);
    ASSERT_TRUE(test::presetsShown(f, 1));

    const QStringList page = checkedControls(f);
    for (const char* name :
         {"loadPreset_1720000000000", "editPreset_1720000000000", "deletePreset_1720000000000", "savePresetButton"})
        EXPECT_TRUE(page.contains(QString::fromLatin1(name))) << name;
    // Comparing the joined names with an empty string makes a failure print the names at fault.
    EXPECT_EQ(repeated(page).join(' ').toStdString(), "");

    // The edit dialog opened from the row, over the page.
    f.click("editPreset_1720000000000");
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return f.find("editNameField") != nullptr; }));
    ScreenFixture::settle();
    // The Advanced card, closed until opened: its heading is below the fold, so by the keyboard.
    f.item("editCard3Toggle")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&f.view(), Qt::Key_Space);
    ScreenFixture::settle();
    const QStringList edit = checkedControls(f);
    // The page stays in the scene under the dialog, so its controls are subtracted. This is a
    // lower bound: segments and the Advanced rows add more.
    EXPECT_GE(edit.size() - page.size(), 16 + 3 + 4) << "the rows' controls, the segments, name, fill, cancel, save";
    // Driven by the table itself, so a row added there is checked too. A slider is looked up as
    // editSize, a corner as editCornerTopLeft_1 and its keys as editCornerTopLeftKeys_131072.
    for (const EditRow& row : editRows()) {
        // A selector's controls are its options: the first segment, a corner's None, the Shift key.
        const char* first = row.kind == EditRowKind::Chips      ? "1"
                            : row.kind == EditRowKind::KeyChips ? "131072"
                            : row.options.empty()               ? nullptr
                                                                : row.options[0].value;
        const QString name = QString::fromUtf8(row.name);
        EXPECT_TRUE(first ? edit.contains(name + QStringLiteral("_") + QLatin1String(first)) : edit.contains(name))
            << row.label;
    }
    EXPECT_EQ(repeated(edit).join(' ').toStdString(), "");
    // Inside the dialog no two items share a name, controls or not (its scrolling middle, its rows).
    QStringList inDialog;
    // A std::function rather than auto, because the lambda has to call itself by name through its
    // capture.
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (!item->objectName().isEmpty())
            inDialog.append(item->objectName());
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    collect(f.item("editPresetFrame")->parentItem());
    // Guards the check below, which would pass on an empty list if the walk had started in the
    // wrong place.
    EXPECT_TRUE(inDialog.contains("editMiddle"));
    EXPECT_EQ(repeated(inDialog).join(' ').toStdString(), "");
    f.click("editCancel");
    ScreenFixture::settle();

    f.click("savePresetButton");
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return f.find("presetNameField") != nullptr; }));
    ScreenFixture::settle();
    const QStringList name = checkedControls(f);
    for (const char* control : {"presetNameField", "nameCancel", "nameSave"})
        EXPECT_TRUE(name.contains(QString::fromLatin1(control))) << control;
    EXPECT_EQ(repeated(name).join(' ').toStdString(), "");
    f.click("nameCancel");
    ScreenFixture::settle();
    // Opening and cancelling both dialogs must leave the library as it was.
    EXPECT_EQ(f.screen()->presets()->presets().size(), 1);
}
