// The exported preset file, what an import accepts, and the script and profile forms.

#include "app/dock/dockbackend.h"
#include "app/dock/tweaks.h"
#include "app/presets/presetindex.h"
#include "app/presets/transfer.h"
#include "app/storage/text.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace baylo;

namespace {

// An empty property list is enough to count as a layout of Apple's Dock. The same bytes are
// refused for a preset of another dock.
const QByteArray kLayout = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict/></plist>\n";

// The tweaks name no dock, so this counts as a preset of Apple's Dock and needs a property list as
// its layout. They mix texts, an integer, a real and a boolean, which lets the script and profile
// tests check each kind.
Preset studio(const char* tweaks = R"({"mode":"minimal","size":64,"pos":"left","ahDelay":0.35,"magnification":true})")
{
    return Preset("1700000000001", "Studio", "2026-12-01T10:20:30.123", 9, Tweaks::parse(tweaks));
}

// A valid exported file with one member replaced (or removed, for a null value).
QByteArray fileWith(const char* key, const Tweaks& value)
{
    // Starting from a real export keeps the other members valid, so a refusal can be put down to
    // the one that changed. Because null means removal, this helper cannot build a file whose
    // member is a JSON null.
    Tweaks file = Tweaks::parse(encodePresetFile(studio(), kLayout).toStdString());
    if (value.is_null())
        file.erase(key);
    else
        file[key] = value;
    return encodeJson(file);
}

} // namespace

// The id is left out on purpose: it names a file on the machine that made it and could clash with
// another preset elsewhere. The format and version members come first in the bytes.
TEST(PresetFile, RoundTripKeepsEverythingButTheId)
{
    const QByteArray bytes = encodePresetFile(studio(), kLayout);
    EXPECT_TRUE(bytes.startsWith(R"({"format":"baylo-preset","version":1,"name":"Studio",)")) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("1700000000001")) << "the id belongs to the machine that saved it";
    const PresetFile file = decodePresetFile(bytes);
    EXPECT_EQ(file.name, "Studio");
    EXPECT_EQ(file.date, "2026-12-01T10:20:30.123");
    EXPECT_EQ(file.appCount, 9);
    EXPECT_EQ(file.tweaks, studio().tweaks());
    EXPECT_EQ(file.layout, kLayout);
    // Binary layouts travel too.
    const QByteArray binary = QByteArray("bplist00") + QByteArray(40, '\0') + QByteArray("\xff\xfe", 2);
    // The zero bytes and the pair ff fe, which is not valid UTF-8, could not stand in a JSON text
    // as they are. They survive because the layout travels as base64, and the comparison would
    // also show a copy that stopped at the first zero byte.
    EXPECT_EQ(decodePresetFile(encodePresetFile(studio(), binary)).layout, binary);
}

// Another dock's preset carries its snapshot, a tar file; each kind's layout is only taken for its own dock.
TEST(PresetFile, AnotherDocksPresetCarriesItsSnapshotAndOnlyThatKind)
{
    // The tar format puts the magic "ustar" at byte 257 of a header block. Five bytes replace
    // five, so the size stays at 1024, two blocks of 512.
    QByteArray tar(1024, '\0');
    tar.replace(257, 5, "ustar");
    // The "dock" tweak decides which kind of layout belongs to the preset; tweaksDock reads it
    // back after the import.
    const Preset plank("1700000000002", "Laptop", "2026-12-01T10:20:30.123", 3,
                       Tweaks::parse(R"({"dock":"plank","mode":"normal","size":64})"));
    const PresetFile file = decodePresetFile(encodePresetFile(plank, tar));
    EXPECT_EQ(file.layout, tar);
    EXPECT_EQ(tweaksDock(file.tweaks), DockKind::plank);

    // The two wrong pairings: a property list for plank and a tar for Apple's Dock. Both layouts
    // are valid by themselves, so it is the mismatch that gets refused.
    const struct {
        Preset preset;
        QByteArray layout;
    } refused[] = {{plank, kLayout}, {studio(), tar}};
    for (const auto& r : refused)
        EXPECT_THROW((void)decodePresetFile(encodePresetFile(r.preset, r.layout)), PresetFormatError)
            << r.preset.name().toStdString();
}

TEST(PresetFile, DamagedOrHostileFilesAreRefusedWithTheReason)
{
    // A file to import comes from elsewhere, so each member is checked for kind and for range. The
    // reason must be part of the message, as it is how the user learns what is wrong.
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    // Some cases differ from a valid value by very little. Month 13 has the right shape and fails
    // as a calendar date; the date with a line break would pass a pattern ending in $, which also
    // matches before a final break. The shell script is valid base64, so its decoded content has
    // to be looked at too. The last case is one byte above the size limit.
    const Case cases[] = {
        {"empty", "", "not JSON"},
        {"not JSON", "{\"format\":", "not JSON"},
        {"an array", "[]", "object"},
        {"another program's JSON", R"({"name":"x"})", "not a Baylo preset"},
        {"a newer version", fileWith("version", 2), "version 2"},
        {"a version as text", fileWith("version", "1"), "whole number"},
        {"no name", fileWith("name", nullptr), "\"name\" is missing"},
        {"a blank name", fileWith("name", "   "), "empty"},
        {"a name of two lines", fileWith("name", "a\nb"), "control"},
        {"a path for a name", fileWith("name", std::string(300, '/')), "at most 200"},
        {"a name with an escape", fileWith("name", "a\x1b[2Jb"), "control"},
        {"a date that is not one", fileWith("date", "../../etc"), "date"},
        {"a date ending in a line break", fileWith("date", "2026-12-01T10:20:30.123\n"), "date"},
        {"a date in month 13", fileWith("date", "2026-13-01T10:20:30.123"), "date"},
        // The values a setting takes in the window, from the settings table's ranges and choices.
        {"a negative size", fileWith("tweaks", Tweaks::parse(R"({"size":-5})")),
         "size must be a number from 16 to 128"},
        {"a size past the slider", fileWith("tweaks", Tweaks::parse(R"({"size":500})")), "size"},
        {"a delay past the slider", fileWith("tweaks", Tweaks::parse(R"({"ahDelay":2.5})")), "ahDelay"},
        {"a position the Dock lacks", fileWith("tweaks", Tweaks::parse(R"({"pos":"top"})")), "pos must be one of"},
        {"an effect that is a path", fileWith("tweaks", Tweaks::parse(R"({"effect":"~/x"})")), "effect"},
        {"a negative app count", fileWith("appCount", -1), "appCount"},
        {"tweaks of the wrong kind", fileWith("tweaks", Tweaks::parse(R"({"size":"big"})")), "size"},
        {"an unknown mode", fileWith("tweaks", Tweaks::parse(R"({"mode":"tiny"})")), "mode"},
        {"tweaks as a list", fileWith("tweaks", Tweaks::array()), "object"},
        {"a layout not in base64", fileWith("layout", "%%%"), "base64"},
        {"a layout that is not a property list",
         fileWith("layout", QByteArray("#!/bin/sh\nrm -rf ~\n").toBase64().toStdString()), "not a property list"},
        {"too deep", QByteArray(100, '[') + QByteArray(100, ']'), "deeper"},
        {"too large", QByteArray(kMaxPresetFileBytes + 1, ' '), "larger"},
    };
    // Only PresetFormatError is caught. Any other exception leaves the loop and fails the test, so
    // a library's own error type must not get out of decodePresetFile.
    for (const Case& c : cases) {
        try {
            (void)decodePresetFile(c.bytes);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const PresetFormatError& e) {
            EXPECT_TRUE(std::string(e.what()).find(c.reason) != std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(PresetFile, ATakenNameGetsANumber)
{
    // " Travel " has spaces around it, to show that names are compared without them.
    const QList<Preset> presets{
        Preset("1", "Studio", "2026-01-01T00:00:00.000", 1, Tweaks::object()),
        Preset("2", "Studio (2)", "2026-01-01T00:00:00.000", 1, Tweaks::object()),
        Preset("3", " Travel ", "2026-01-01T00:00:00.000", 1, Tweaks::object()),
    };
    // Numbering starts at 2 and takes the first free number: "Studio" and "Studio (2)" are in use,
    // which gives "Studio (3)". A name nobody uses comes back unchanged.
    EXPECT_EQ(uniquePresetName("Studio", presets), "Studio (3)");
    EXPECT_EQ(uniquePresetName("Travel", presets), "Travel (2)");
    EXPECT_EQ(uniquePresetName("Desk", presets), "Desk");
    EXPECT_EQ(uniquePresetName("Desk", {}), "Desk");
}

TEST(PresetScript, AppliesTheSettingsAsAPresetLoadWritesThem)
{
    const QString script = QString::fromUtf8(presetScript(studio()));
    EXPECT_TRUE(script.startsWith("#!/bin/sh\n"));
    // With set -e the script stops at the first write that fails, so it does not go on to restart
    // the Dock with half of the settings.
    EXPECT_TRUE(script.contains("\nset -e\n"));
    // The expected lines come from the functions that loading a preset uses too, so script and
    // load cannot drift apart unnoticed. The line breaks around each one make sure it stands alone
    // as a command.
    const TweakValues values = readTweaks(studio().tweaks(), WrongKind::Fail);
    for (const QString& line : settingWriteCommands(values))
        EXPECT_TRUE(script.contains("\n" + line + "\n")) << line.toStdString();
    EXPECT_TRUE(script.contains("defaults write com.apple.dock static-only -bool true\n"));
    // The restart has to be last: the Dock reads its settings when it starts, and -k ends the
    // running one first.
    EXPECT_TRUE(script.endsWith("\nlaunchctl kickstart -k \"gui/$(id -u)/com.apple.Dock.agent\"\n"));
}

TEST(PresetScript, TheUsersTextNeverBecomesACommand)
{
    // The name ends up in a comment and the effect in a command. If the name's line breaks were
    // kept, its second line would no longer be a comment and the shell would run $(touch pwned).
    const Preset hostile("1", "x\"\n$(touch pwned)\n#", "2026-12-01T10:20:30.123", 1,
                         Tweaks::parse(R"({"effect":"genie'; touch pwned; '"})"));
    const QString script = QString::fromUtf8(presetScript(hostile));
    for (const QString& line : script.split('\n')) {
        // A single quote inside a quoted text is written as '\'': close the quotes, add an escaped
        // quote, open them again. The effect therefore stays one argument, semicolons included.
        if (line.contains("pwned")) {
            EXPECT_TRUE(line.startsWith("#") || line.contains("'genie'\\''; touch pwned; '\\'''"))
                << "unquoted: " << line.toStdString();
        }
    }
    // A tweak of the wrong kind stops the export; no script is written with a default in its
    // place.
    EXPECT_THROW((void)presetScript(Preset("1", "x", "d", 1, Tweaks::parse(R"({"size":"big"})"))), TweakTypeError);
}

TEST(PresetProfile, OnePayloadForTheDocksDomainWithTypedValues)
{
    const QString uuid = "0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3";
    // The name holds the characters that have a meaning in XML, so a name put in unescaped would
    // break the document or add elements to it.
    const QString xml = QString::fromUtf8(
        presetProfile(Preset("1", "Studio <&> \"A\"", "2026-12-01T10:20:30.123", 9, studio().tweaks()), uuid));
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist"));
    EXPECT_TRUE(xml.contains("<key>PayloadType</key>\n            <string>com.apple.dock</string>"));
    // The element follows the setting's kind: 64 is an integer, 0.35 a real, and a boolean is an
    // empty true element. static-only has no tweak of its own; it comes from the mode "minimal".
    EXPECT_TRUE(xml.contains("<key>tilesize</key>\n            <integer>64</integer>"));
    EXPECT_TRUE(xml.contains("<key>autohide-delay</key>\n            <real>0.35</real>"));
    EXPECT_TRUE(xml.contains("<key>magnification</key>\n            <true/>"));
    EXPECT_TRUE(xml.contains("<key>orientation</key>\n            <string>left</string>"));
    EXPECT_TRUE(xml.contains("<key>static-only</key>\n            <true/>"));
    EXPECT_TRUE(xml.contains("Studio &lt;&amp;&gt; &quot;A&quot;")) << "the name is escaped";
    EXPECT_TRUE(xml.contains("<string>" + uuid + "</string>"));
    // One UUID is for the profile and one for the payload inside it. The caller's goes to the
    // profile, and the last check makes sure that the payload does not repeat it.
    EXPECT_EQ(xml.count("<key>PayloadUUID</key>"), 2);
    EXPECT_FALSE(xml.contains("0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3</string>\n            <key>PayloadDisplayName"))
        << "the payload has a UUID of its own";
}

// A name or date an older index holds may carry control characters, which XML 1.0 cannot hold and a script
// comment must not break on: both forms write them out as text, so the profile stays a valid property list.
TEST(PresetProfile, ControlCharactersInAnOlderNameOrDateAreWrittenAsText)
{
    // The name holds a tab, an escape and U+009B, a control character above ASCII. That one is
    // added as a QChar because the lone byte 9b in a literal would not be valid UTF-8. The line
    // break is at the end of the date.
    const Preset older("1", QString("Work\tday\x1b[2J") + QChar(0x9b), "2026-12-01T10:20:30.123\n", 9,
                       studio().tweaks());
    for (const QByteArray& bytes :
         {presetProfile(older, "0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3"), presetScript(older)}) {
        const QString text = QString::fromUtf8(bytes);
        EXPECT_TRUE(text.contains(R"(Work\tday\x1b[2J\x9b)")) << text.toStdString();
        // Line breaks are let through here because both forms consist of lines.
        EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](QChar c) { return c != u'\n' && isControlCharacter(c); }))
            << text.toStdString();
    }
    // This covers the line break exempted above: as many lines as for a preset without control
    // characters means that the one in the date did not start a new line.
    EXPECT_EQ(QString::fromUtf8(presetScript(older)).count('\n'),
              QString::fromUtf8(presetScript(studio())).count('\n'));
}
