/*
 * Checks the way from a preset's stored tweaks to the shell commands that apply them. readTweaks
 * checks the kinds and fills in defaults, settingWriteCommands turns the result into one "defaults
 * write" per setting, and loadCommand joins those with the import and the restart of the Dock.
 * With WrongKind::Fail a bad value throws before any command exists; with UseDefault it is
 * replaced. The order of the writes is fixed, and the tests pick them out by position, so a new
 * setting must not be inserted among the first fifteen.
 */
#include "app/dock/tweaks.h"

#include <gtest/gtest.h>

using namespace baylo;

namespace {

// A path without special characters, so it appears unquoted in the expected commands. Quoted paths
// are covered in PathsAndTextsStayOneArgument.
const QString kPlist = "/home/u/.baylo_presets/1700.plist";

QStringList writesOf(const Tweaks& t) { return settingWriteCommands(readTweaks(t, WrongKind::Fail)); }

} // namespace

// Also pins the complete load command. The Dock is paused first, so it cannot write its own
// settings while the import runs, and is then ended with kill -9, which works on a paused process
// where a plain kill would wait until it continues. The exit status is 1 when the import fails and
// 2 when a write after it fails. Removing static-only may fail without effect, as the key is often
// not set.
TEST(LoadCommands, EmptyTweaksWriteTheDefaults)
{
    const QStringList writes = writesOf(Tweaks::object());
    // Whole numbers keep a point for -float, as in 1.0, and have none for -int. No newer setting
    // shows up in this list, since an empty map holds none.
    EXPECT_EQ(writes, (QStringList{
                          "defaults write com.apple.dock showhidden -bool false",
                          "defaults write com.apple.dock autohide -bool false",
                          "defaults write com.apple.dock autohide-time-modifier -float 1.0",
                          "defaults write com.apple.dock autohide-delay -float 0.2",
                          "defaults write com.apple.dock scroll-to-open -bool false",
                          "defaults write com.apple.dock enable-spring-load-actions-on-all-items -bool false",
                          "defaults write com.apple.dock expose-group-apps -bool false",
                          "defaults write com.apple.dock mineffect -string genie",
                          "defaults write com.apple.dock orientation -string bottom",
                          "defaults write com.apple.dock show-recents -bool true",
                          "defaults write com.apple.dock show-process-indicators -bool true",
                          "defaults write com.apple.dock minimize-to-application -bool false",
                          "defaults write com.apple.dock tilesize -int 48",
                          "defaults write com.apple.dock magnification -bool false",
                          "defaults write com.apple.dock largesize -int 128",
                      }));
    // The writes run only once the import has worked, and the status tells the two failures apart.
    EXPECT_EQ(loadCommand(kPlist, readTweaks(Tweaks::object(), WrongKind::Fail)),
              "kill -STOP $(pgrep -x -u \"$(id -u)\" Dock) 2>/dev/null; s=0; if defaults import com.apple.dock "
              "/home/u/.baylo_presets/1700.plist; then defaults delete com.apple.dock static-only 2>/dev/null; " +
                  writes.join(" && ") +
                  " || s=2; else s=1; fi; kill -9 $(pgrep -x -u \"$(id -u)\" Dock) 2>/dev/null; exit $s");
}

TEST(LoadCommands, ValuesFollowTheirRules)
{
    // Mixes kinds to show what each rule does. Booleans count as true only when they are a JSON
    // true, so "yes" and 1 give false without an error, even with WrongKind::Fail.
    // _settingsUpdated is no setting and gives no command.
    const Tweaks t = Tweaks::parse(R"({"mode":"minimal","showHidden":true,"autohideOn":"yes","ahSpeed":2,
        "ahDelay":0.35000000000000003,"effect":"suck","pos":"left","showRecents":null,"showIndicators":false,
        "size":48.9,"magSize":-3.7,"magnification":1,"_settingsUpdated":true})");
    const TweakValues v = readTweaks(t, WrongKind::Fail);
    EXPECT_EQ(v.size, 48.9); // kept whole for the state, truncated on the command line
    const QStringList settings = settingWriteCommands(v);
    // The fifteen basic writes plus static-only for the minimal mode, which is added at the end.
    // The size is asserted because at() must not be called past the end.
    ASSERT_EQ(settings.size(), 16);
    EXPECT_EQ(settings.last(), "defaults write com.apple.dock static-only -bool true");
    EXPECT_EQ(settings.at(0), "defaults write com.apple.dock showhidden -bool true");
    EXPECT_EQ(settings.at(1), "defaults write com.apple.dock autohide -bool false"); // a text is not true
    // The tweak is the integer 2, but the command writes a real, so it gains a point.
    EXPECT_EQ(settings.at(2), "defaults write com.apple.dock autohide-time-modifier -float 2.0");
    // This is the double right after 0.35, so any rounding to fewer digits would write a different
    // value.
    EXPECT_EQ(settings.at(3), "defaults write com.apple.dock autohide-delay -float 0.35000000000000003");
    EXPECT_EQ(settings.at(7), "defaults write com.apple.dock mineffect -string suck");
    EXPECT_EQ(settings.at(8), "defaults write com.apple.dock orientation -string left");
    EXPECT_EQ(settings.at(9), "defaults write com.apple.dock show-recents -bool true"); // null is missing
    EXPECT_EQ(settings.at(10), "defaults write com.apple.dock show-process-indicators -bool false");
    EXPECT_EQ(settings.at(12), "defaults write com.apple.dock tilesize -int 48");
    EXPECT_EQ(settings.at(13), "defaults write com.apple.dock magnification -bool false");
    // -3.7 becomes -3: the fraction is cut off towards zero, not rounded down to -4. Ranges are
    // not checked here; that happens when a preset file is imported.
    EXPECT_EQ(settings.at(14), "defaults write com.apple.dock largesize -int -3");
}

// The settings newer than the first sixteen: written when the preset holds them, left as the Dock has them when it
// predates them (the writes of an empty map above are those of any older preset).
TEST(LoadCommands, NewerSettingsAreWrittenOnlyWhenThePresetHoldsThem)
{
    const Tweaks t = Tweaks::parse(R"({"cornerBottomRight":13,"cornerBottomRightModifier":1179648,
        "lockContents":true,"mruSpaces":false})");
    const TweakValues v = readTweaks(t, WrongKind::Fail);
    // Settings beyond the first kKeyReadSettingCount have no default to write, so those missing
    // from the preset are recorded as absent. The four given above are taken off that number.
    EXPECT_EQ(v.absent.size(), std::size_t(kDockSettingCount - kKeyReadSettingCount - 4));
    const QStringList writes = settingWriteCommands(v);
    // Skips as many lines as an empty map produces, which leaves the newer settings. They follow
    // the basic ones, and no static-only comes after them because the preset has no mode.
    EXPECT_EQ(writes.mid(writesOf(Tweaks::object()).size()),
              (QStringList{"defaults write com.apple.dock wvous-br-corner -int 13",
                           "defaults write com.apple.dock wvous-br-modifier -int 1179648",
                           "defaults write com.apple.dock contents-immutable -bool true",
                           "defaults write com.apple.dock mru-spaces -bool false"}));
}

TEST(LoadCommands, OnlyTheTextMinimalAddsStaticOnly)
{
    // The comparison is exact: "Minimal" with a capital and the boolean true both count as normal.
    // Neither is an error, even with WrongKind::Fail.
    for (const char* mode : {R"({"mode":"normal"})", R"({"mode":"Minimal"})", R"({"mode":true})", "{}"}) {
        const QStringList commands = writesOf(Tweaks::parse(mode));
        EXPECT_EQ(commands.size(), 15) << mode;
        // The whole text "static-only -bool true" is searched for because the load command
        // contains "static-only" in any case, in the delete that clears the value of an earlier
        // preset.
        EXPECT_FALSE(
            loadCommand(kPlist, readTweaks(Tweaks::parse(mode), WrongKind::Fail)).contains("static-only -bool true"))
            << mode;
    }
}

TEST(LoadCommands, WrongKindsFailBeforeAnyCommandIsBuilt)
{
    // Numbers and texts are strict, unlike the booleans above, as there is no sensible reading of
    // "fast" as a speed. The message names the tweak, the kind it needs and the kind it found.
    const struct {
        const char* tweaks;
        const char* message;
    } cases[] = {
        {R"({"ahSpeed":"fast"})", "tweak \"ahSpeed\" must be a number, not string"},
        {R"({"ahDelay":true})", "tweak \"ahDelay\" must be a number, not boolean"},
        {R"({"size":[48]})", "tweak \"size\" must be a number, not array"},
        {R"({"magSize":{}})", "tweak \"magSize\" must be a number, not object"},
        {R"({"effect":3})", "tweak \"effect\" must be a text, not number"},
        {R"({"pos":false})", "tweak \"pos\" must be a text, not boolean"},
    };
    for (const auto& c : cases) {
        try {
            (void)readTweaks(Tweaks::parse(c.tweaks), WrongKind::Fail);
            ADD_FAILURE() << c.tweaks << " accepted";
        } catch (const TweakTypeError& e) {
            // The whole message is compared, so the JSON library's names for the kinds, such as
            // "boolean", are part of what is pinned.
            EXPECT_STREQ(e.what(), c.message);
        }
        // The edit dialog shows the default instead.
        EXPECT_EQ(readTweaks(Tweaks::parse(c.tweaks), WrongKind::UseDefault),
                  readTweaks(Tweaks::object(), WrongKind::UseDefault))
            << c.tweaks;
    }
    // Filled in directly, past readTweaks, because the kind is right and the value is the problem:
    // 1e300 does not fit the integer that tilesize is written as. It has to be refused before the
    // conversion, which is undefined in C++ for such a value.
    TweakValues huge;
    huge.size = 1e300;
    EXPECT_THROW((void)loadCommand(kPlist, huge), TweakTypeError);
}

TEST(LoadCommands, PathsAndTextsStayOneArgument)
{
    // Both texts pass readTweaks, which checks the kind and not the choices, so quoting is what
    // keeps them from being read as shell syntax.
    const Tweaks t = Tweaks::parse(R"({"effect":"genie; touch pwned","pos":"it's"})");
    // The space would split the path into two arguments and $(...) would run a command. Single
    // quotes prevent both.
    const QString line = loadCommand("/home/a b/$(touch pwned)/.baylo_presets/1.plist", readTweaks(t, WrongKind::Fail));
    EXPECT_TRUE(
        line.contains("if defaults import com.apple.dock '/home/a b/$(touch pwned)/.baylo_presets/1.plist'; then"));
    const QStringList commands = writesOf(t);
    EXPECT_EQ(commands.at(7), "defaults write com.apple.dock mineffect -string 'genie; touch pwned'");
    // The value it's is written as 'it', an escaped quote and 's', which the shell joins into one
    // argument again.
    EXPECT_EQ(commands.at(8), "defaults write com.apple.dock orientation -string 'it'\\''s'");

    // A leading "~/" is part of the value, not a home folder for the shell to expand.
    const QStringList tilde = writesOf(Tweaks::parse(R"({"effect":"~/x"})"));
    EXPECT_EQ(tilde.at(7), "defaults write com.apple.dock mineffect -string '~/x'");
}
