/*
 * Runs the edit model without any window: a preset and a snapshot of the Dock go into the
 * constructor, setName(), setValue() and fillFromDock() change the working values, and result()
 * hands back the name and tweaks to store. Each test builds its own model, so nothing carries over
 * between them. Signal spies count changed, which has to stay silent when a call alters nothing.
 * The caption functions are checked on their own with plain numbers.
 */
#include "app/presets/editpresetmodel.h"
#include "app/presets/presetindex.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace baylo;

namespace {

// The id, date and app count are fixed, so a test can differ only in tweaks and name. The "Work"
// default is what the tests compare with.
Preset presetWith(const char* tweaks, const QString& name = "Work")
{
    return Preset("1700", name, "2024-01-01T00:00:00.000", 9, Tweaks::parse(tweaks));
}

// Mode, effect, speed and the hide, recents and indicator switches differ from the defaults seen
// in the first test, so a field missed by fillFromDock() would show. The keys are also in another
// order than result() gives them.
const char* kSnapshot = R"({"mode":"minimal","showHidden":true,"autohideOn":true,"ahSpeed":0.5,"effect":"scale",
    "pos":"right","showRecents":false,"showIndicators":false,"minimizeToApp":true,"size":36,"magnification":true,
    "magSize":90,"ahDelay":0.45,"scrollToOpen":true,"springLoad":true,"groupWindows":true})";

} // namespace

TEST(EditPresetModel, SavingUntouchedGivesTheTweaksInDialogOrder)
{
    // Partly filled, sizes as reals, noise in the delay.
    EditPresetModel model(presetWith(R"({"size":47.5,"magSize":100.4,"ahDelay":0.15000000000000002,
        "pos":"left","showRecents":"no","groupWindows":true,"_settingsUpdated":true})"),
                          Tweaks::object());
    const EditResult r = model.result();
    EXPECT_EQ(r.name, "Work");
    // The encoded text is compared, so key order counts too. 47.5 becomes 48, 100.4 becomes 100
    // and the delay 0.15; "no" is a string, not a boolean, so showRecents falls back to true.
    EXPECT_EQ(encodeJson(r.tweaks),
              "{\"mode\":\"normal\",\"pos\":\"left\",\"effect\":\"genie\",\"showHidden\":false,\"autohideOn\":false,"
              "\"ahSpeed\":1.0,\"ahDelay\":0.15,\"showRecents\":true,\"showIndicators\":true,\"minimizeToApp\":false,"
              "\"magnification\":false,\"size\":48,\"magSize\":100,\"scrollToOpen\":false,\"springLoad\":false,"
              "\"groupWindows\":true,\"_settingsUpdated\":true}");
}

TEST(EditPresetModel, NameIsTypedOrStored)
{
    EditPresetModel model(presetWith("{}", "Home"), Tweaks::object());
    // A blank or empty name falls back to the stored one; any other is returned with its spaces.
    model.setName("   ");
    EXPECT_EQ(model.result().name, "Home");
    model.setName("");
    EXPECT_EQ(model.result().name, "Home");
    model.setName("  Studio ");
    model.setValue(DockSetting::autohideOn, true);
    model.setValue(DockSetting::size, 64.0);
    EXPECT_EQ(model.name(), "  Studio ");
    EXPECT_EQ(model.result().name, "  Studio "); // trimmed by the caller
}

TEST(EditPresetModel, FillFromDockReplacesAllButTheName)
{
    EditPresetModel model(presetWith("{}"), Tweaks::parse(kSnapshot));
    QSignalSpy changed(&model, &EditPresetModel::changed);
    model.setName("Renamed");
    model.fillFromDock();
    // One signal came from setName() and one from the whole fill, not one for each field.
    EXPECT_EQ(changed.count(), 2);
    model.fillFromDock();
    EXPECT_EQ(changed.count(), 2); // nothing new
    const EditResult r = model.result();
    EXPECT_EQ(r.name, "Renamed");
    EXPECT_EQ(encodeJson(r.tweaks),
              "{\"mode\":\"minimal\",\"pos\":\"right\",\"effect\":\"scale\",\"showHidden\":true,\"autohideOn\":true,"
              "\"ahSpeed\":0.5,\"ahDelay\":0.45,\"showRecents\":false,\"showIndicators\":false,\"minimizeToApp\":true,"
              "\"magnification\":true,\"size\":36,\"magSize\":90,\"scrollToOpen\":true,\"springLoad\":true,"
              "\"groupWindows\":true,\"_settingsUpdated\":true}");
}

TEST(EditPresetModel, Captions)
{
    EditPresetModel model(presetWith(R"({"size":200,"magSize":127.5,"ahSpeed":0,"ahDelay":0})"), Tweaks::object());
    EXPECT_EQ(pxCaption(model.values().size), "200 px");
    EXPECT_EQ(model.result().tweaks["size"], 200); // out of the slider's range, still returned
    EXPECT_EQ(pxCaption(model.values().magSize), "128 px");
    EXPECT_EQ(speedCaption(model.values().ahSpeed), "Instant");
    EXPECT_EQ(delayCaption(model.values().ahDelay), "No delay");

    // Speed is shown with one decimal and delay with up to two, so 0.05 is already "Instant" as a
    // speed but still "0.05 s" as a delay. Halves round up: 2.25 gives "2.3×".
    const struct {
        double value;
        const char* speed;
        const char* delay;
    } cases[] = {
        {0.0, "Instant", "No delay"},
        {0.01, "Instant", "No delay"},
        {0.05, "Instant", "0.05 s"},
        {0.1, "0.1×", "0.1 s"},
        {0.2, "0.2×", "0.2 s"},
        {1.0, "1.0×", "1.0 s"},
        {0.30000000000000004, "0.3×", "0.3 s"},
        {0.15000000000000002, "0.2×", "0.15 s"},
        {2.25, "2.3×", "2.25 s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(speedCaption(c.value), QString::fromUtf8(c.speed)) << c.value;
        EXPECT_EQ(delayCaption(c.value), QString::fromUtf8(c.delay)) << c.value;
    }
    EXPECT_EQ(pxCaption(47.5), "48 px");
    // A size beyond the 64-bit integer range is held at its largest value instead of overflowing.
    EXPECT_EQ(pxCaption(1e300), "9223372036854775807 px");
}

TEST(EditPresetModel, SettersNotifyOnlyOnChange)
{
    EditPresetModel model(presetWith(R"({"effect":"suck","magnification":true})"), Tweaks::object());
    QSignalSpy changed(&model, &EditPresetModel::changed);
    EXPECT_EQ(model.value(DockSetting::effect), "suck");
    model.setValue(DockSetting::effect, QStringLiteral("suck"));
    model.setValue(DockSetting::magnification, true);
    // The same name as the stored one is no change either.
    model.setName("Work");
    EXPECT_EQ(changed.count(), 0);
    model.setValue(DockSetting::effect, QStringLiteral("scale"));
    EXPECT_EQ(changed.count(), 1);
    model.setValue(DockSetting::mode, QStringLiteral("minimal"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(model.values().minimal());
    QSignalSpy saved(&model, &EditPresetModel::saved);
    // Called by name through the meta-object, so renaming save() breaks this at run time, not when
    // compiling.
    QMetaObject::invokeMethod(&model, "save");
    EXPECT_EQ(saved.count(), 1);
}
