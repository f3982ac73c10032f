/*
 * Pins down the text helpers: how numbers are spelled and rounded, where long texts are cut, and
 * how paths are quoted for a shell. The quoting is tested twice, first by its exact spelling and
 * then by running bash and comparing the argument that arrives. Those runs need /bin/bash, and the
 * last one a HOME variable.
 */
#include "app/storage/text.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace baylo;

TEST(NumText, ShortestRoundTripWithAPoint)
{
    // Whole numbers keep a ".0", and very small or large ones are written out without an exponent.
    // 0.30000000000000004 needs all its digits, as 0.3 would read back as a different double.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.0, "1.0"},
        {0.2, "0.2"},
        {0.15, "0.15"},
        {0.0, "0.0"},
        {3.0, "3.0"},
        {0.05, "0.05"},
        {48.0, "48.0"},
        {-2.0, "-2.0"},
        {0.30000000000000004, "0.30000000000000004"},
        {1e-7, "0.0000001"},
        {1e21, "1000000000000000000000.0"},
        {123456.789, "123456.789"},
        {-0.0, "0.0"}, // zero goes out without a sign
    };
    for (const auto& c : cases)
        EXPECT_EQ(numText(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(RoundHalfAway, HalvesGoAwayFromZero)
{
    // 36.5 tells the rules apart: rounding halves to even would give 36. 35.5 gives 36 either way.
    EXPECT_EQ(roundHalfAway(36.5), 37.0);
    EXPECT_EQ(roundHalfAway(35.5), 36.0);
    EXPECT_EQ(roundHalfAway(-0.5), -1.0);
    EXPECT_EQ(roundHalfAway(48.4), 48.0);
    // Slider noise disappears at the written precision.
    EXPECT_EQ(numText(roundHalfAway(0.15000000000000002, 2)), "0.15");
    EXPECT_EQ(numText(roundHalfAway(0.35000000000000003, 2)), "0.35");
    EXPECT_EQ(numText(roundHalfAway(0.30000000000000004, 1)), "0.3");
    // 0.125 is exact in binary and so a true half; rounding to even would give 0.12.
    EXPECT_EQ(numText(roundHalfAway(0.125, 2)), "0.13");
}

TEST(EchoOf, CutAfterOneHundredUnits)
{
    const QString hundred(100, QLatin1Char('x'));
    EXPECT_EQ(echoOf(hundred), hundred);
    EXPECT_EQ(echoOf(hundred + QLatin1Char('y')), hundred + QChar(0x2026));
    // UTF-16 units: an emoji is two of them and may be split at the cut.
    const QString emojis = QString::fromUtf8("😀").repeated(60);
    // Sixty emojis are 120 units. The first 100 stay and the ellipsis adds one, which makes 101.
    EXPECT_EQ(echoOf(emojis).size(), 101);
}

TEST(ShellQuote, PlainPathsStayReadable)
{
    EXPECT_EQ(shellQuote("~/dock_settings_backup.plist"), "~/dock_settings_backup.plist");
    EXPECT_EQ(shellQuote("/home/ann/.baylo_presets/1700000000000.plist"),
              "/home/ann/.baylo_presets/1700000000000.plist");
    EXPECT_EQ(shellQuote("/tmp/a b"), "'/tmp/a b'");
    // The tilde and its slash stay outside the quotes, because a shell does not expand a quoted
    // tilde.
    EXPECT_EQ(shellQuote("~/a b"), "~/'a b'");
    // Without the quotes an empty argument would vanish from the command line.
    EXPECT_EQ(shellQuote(""), "''");
}

// The quoted form must reach a program as one unchanged argument and never run anything.
TEST(ShellQuote, HostilePathsReachTheToolUnchanged)
{
    const QString hostile[] = {
        "/tmp/my home/x.plist",  "/tmp/it's/x.plist",     "/tmp/$(touch /tmp/baylo-pwned)/x",
        "/tmp/`id`;rm -rf x",    "/tmp/a\"b\\c",          "/tmp/new\nline",
        "/tmp/semi;colon & amp", "/tmp/ünïcødé/ファイル", "-n",
    };
    for (const QString& path : hostile) {
        QProcess bash;
        // Bash parses the quoted text as part of a command, and printf '%s' adds no newline, so
        // the output is exactly the argument it received.
        bash.start("/bin/bash", {"-c", "printf '%s' " + shellQuote(path)});
        ASSERT_TRUE(bash.waitForFinished());
        EXPECT_EQ(QString::fromUtf8(bash.readAllStandardOutput()), path);
    }
    EXPECT_FALSE(QFile::exists("/tmp/baylo-pwned"));

    QProcess bash;
    bash.start("/bin/bash", {"-c", "printf '%s' " + shellQuote("~/a b")});
    ASSERT_TRUE(bash.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(bash.readAllStandardOutput()), qEnvironmentVariable("HOME") + "/a b");
}
