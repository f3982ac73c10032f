// The command table and what is made from it: the parse of a command line, the help, the manual page and
// the bash, zsh and fish completions the build wrote.

#include "app/cli/commandline.h"
#include "app/cli/commandtable.h"
#include "tests/support/helpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace baylo::cli;

namespace {

// The macro has to be a string literal, because it is pasted to "/" and wrapped in QStringLiteral
// at compile time. The files under it must be built before these tests run, since nothing here
// creates them.
QString generated(const char* name) { return QStringLiteral(BAYLO_COMMANDLINE_DIR "/") + QLatin1String(name); }

// The default code of -1 also stands for a program that did not start, ran out of time or crashed,
// so a comparison with 0 fails in each of those cases.
struct Finished {
    int code = -1;
    QString out;
    QString err;
};

// Runs a program to its end and blocks meanwhile. An empty `dir` leaves the test's own working
// directory in place; otherwise relative paths and file completions are resolved in `dir`.
Finished runProgram(const QString& program, const QStringList& args, const QString& dir = {})
{
    QProcess p;
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start(program, args);
    // Ends the program's standard input at once, so one that reads it sees the end of the file and
    // does not wait until the time limit.
    p.closeWriteChannel();
    // False both when the program could not be started and when 60 seconds have passed. What it
    // printed until then is dropped, so code -1 with empty outputs is all the caller sees.
    if (!p.waitForFinished(60000))
        return {};
    // An exit code means something only after a normal exit, so a crash is turned into -1 here.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A stand-in for the program, for the completions that ask it for the presets' names.
constexpr const char* kPresetList = "printf '1\\t2026-01-02 10:00\\t3 apps\\tStudio\\n'";

enum class Shell { bash, zsh, fish };

// Gives the name of the executable to look for and run, and also the suffix of each test's name,
// so it has to be letters and digits only.
const char* shellName(Shell s)
{
    // There is no default case, so a compiler that warns about switches can point here when a
    // shell is added to the enum.
    switch (s) {
    case Shell::bash:
        return "bash";
    case Shell::zsh:
        return "zsh";
    case Shell::fish:
        return "fish";
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}

// What the completion offers for the last of `words` (the one being typed), run in `dir`.
QStringList complete(Shell shell, const QStringList& words, const QString& dir)
{
    Finished run;
    // The program's own name goes first, because the shells count it as a word of the line: it is
    // COMP_WORDS[0] in bash and words[1] in zsh.
    const QStringList line = QStringList{QStringLiteral("baylo")} + words;
    switch (shell) {
    // The "_" after the script becomes $0, so the words start at $1. For `baylo set pos ""` there
    // are four of them and COMP_CWORD is 3, the index of the empty last word. The function `baylo`
    // is defined so that asking for presets prints the fixed line. With nothing to offer, printf
    // still prints an empty line, which is skipped below.
    case Shell::bash:
        run =
            runProgram(QStringLiteral("bash"),
                       QStringList{QStringLiteral("-c"),
                                   QStringLiteral(". \"%1\"; baylo() { %2; }; COMP_WORDS=(\"$@\"); "
                                                  "COMP_CWORD=$(($# - 1)); _baylo; printf '%s\\n' \"${COMPREPLY[@]}\"")
                                       .arg(generated("baylo.bash"), QLatin1String(kPresetList)),
                                   QStringLiteral("_")} +
                           line,
                       dir);
        break;
    // Arrays count from 1 in zsh, so CURRENT is $# and not one less. The completion file is
    // sourced last because sourcing it is what completes: words, CURRENT and the replaced
    // functions must be there by then. The replaced compadd prints what follows the first "--" and
    // does not filter by the typed prefix, which matters to the counts checked below.
    case Shell::zsh:
        // Outside a completion widget compadd and _files do not work; these report what they were given.
        run =
            runProgram(QStringLiteral("zsh"),
                       QStringList{QStringLiteral("-f"), QStringLiteral("-c"),
                                   QStringLiteral("compadd() { local -a a=(\"$@\"); print -rl -- "
                                                  "\"${(@)a[${a[(i)--]}+1,-1]}\"; }; _files() { print -r -- '<files>'; "
                                                  "}; baylo() { %2; }; words=(\"$@\"); CURRENT=$#; . \"%1\"")
                                       .arg(generated("_baylo"), QLatin1String(kPresetList)),
                                   QStringLiteral("_")} +
                           line,
                       dir);
        break;
    // Here the line goes in as text, so an empty last word becomes a trailing space, which is how
    // fish knows that a new word starts. The text sits between single quotes, so a word with a
    // quote or a space in it would not arrive whole.
    case Shell::fish:
        run = runProgram(QStringLiteral("fish"),
                         {QStringLiteral("--no-config"), QStringLiteral("-c"),
                          QStringLiteral("source '%1'; function baylo; %2; end; complete -C '%3'")
                              .arg(generated("baylo.fish"), QLatin1String(kPresetList), line.join(QLatin1Char(' ')))},
                         dir);
        break;
    }
    EXPECT_EQ(run.code, 0) << shellName(shell) << ": " << run.err.toStdString();
    // Checked apart from the exit status, since a shell can complain about a line of the
    // completion file and still end with 0.
    EXPECT_TRUE(run.err.isEmpty()) << shellName(shell) << ": " << run.err.toStdString();
    QStringList offered;
    for (const QString& l : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        offered.append(l.section(QLatin1Char('\t'), 0, 0)); // fish adds a description after a tab
    // Order and duplicates are kept as the shell printed them, so a word offered twice counts
    // twice in the size checks.
    return offered;
}

// Each test runs once for each shell, with a fresh folder that becomes the shell's working
// directory.
class Completions : public ::testing::TestWithParam<Shell> {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test's body from running, so a machine without one of the
        // shells reports a skip and not a failure.
        if (QStandardPaths::findExecutable(QLatin1String(shellName(GetParam()))).isEmpty())
            GTEST_SKIP() << shellName(GetParam()) << " is not installed (scripts/setup installs it)";
        // An empty file for the completions that offer files. The temporary QFile closes it at the
        // end of the statement.
        ASSERT_TRUE(QFile(dir.filePath(QStringLiteral("studio.baylo"))).open(QIODevice::WriteOnly));
    }
    // The last of `words` is the one being typed, so pass an empty string to ask what may start a
    // new word.
    QStringList offered(const QStringList& words) const { return complete(GetParam(), words, dir.path()); }

    QTemporaryDir dir;
};

// The words a completion must offer where an argument of `kind` goes.
struct Expected {
    Completion kind;
    QStringList before; // the words before it, after the command's own
    QStringList offered;
};

} // namespace

// Every command of the table, its options and the kind of each argument reach every shell.
TEST_P(Completions, OfferEveryCommandItsOptionsAndItsArguments)
{
    for (const Command& c : commands()) {
        const QStringList words = c.words();
        const std::string name = c.name;
        // Two letters must be enough to bring up the command's first word, as "st" does for
        // `status`.
        EXPECT_TRUE(offered({words.first().left(2)}).contains(words.first())) << name;
        // A command such as `preset load` is completed in two steps, and `help` has to offer the
        // second word in the same way.
        if (words.size() > 1) {
            EXPECT_TRUE(offered({words.first(), words.last().left(1)}).contains(words.last())) << name;
            EXPECT_TRUE(offered({QStringLiteral("help"), words.first(), QString()}).contains(words.last())) << name;
        }
        // A lone dash as the word being typed asks for options, so the one answer serves all the
        // option checks below.
        const QStringList options = offered(words + QStringList{QStringLiteral("-")});
        for (const Option& o : c.options)
            for (const QString& spelling : o.allSpellings())
                EXPECT_TRUE(options.contains(spelling)) << name << " " << spelling.toStdString();
        for (const char* everywhere : {"--yes", "-y", "--verbose", "--help"})
            EXPECT_TRUE(options.contains(QLatin1String(everywhere))) << name << " " << everywhere;
        // This option belongs in place of a command, not after one; the check near the end of this
        // test looks for it there.
        EXPECT_FALSE(options.contains(QStringLiteral("--version"))) << name;

        // Tries each argument in its place, with the ones before it filled in. For `set` the
        // second argument is asked for as `set pos ""`, because the values to offer depend on the
        // setting; other places take a plain "x".
        for (std::size_t i = 0; i < c.arguments.size(); ++i) {
            const Argument& a = c.arguments[i];
            QStringList before;
            for (std::size_t j = 0; j < i; ++j)
                before.append(c.arguments[j].completion == Completion::setting ? QStringLiteral("pos")
                                                                               : QStringLiteral("x"));
            const QStringList got = offered(words + before + QStringList{QString()});
            // With `exactly`, the size is compared as well. As the wanted words are distinct,
            // containing them all at the same size means that nothing else was offered and nothing
            // twice.
            const auto expect = [&](const QStringList& wanted, bool exactly = false) {
                for (const QString& w : wanted)
                    EXPECT_TRUE(got.contains(w)) << name << " " << a.name << ": " << w.toStdString() << " not in "
                                                 << got.join(' ').toStdString();
                if (exactly) {
                    EXPECT_EQ(got.size(), wanted.size())
                        << name << " " << a.name << ": " << got.join(' ').toStdString();
                }
            };
            switch (a.completion) {
            case Completion::none:
                EXPECT_TRUE(got.isEmpty()) << name << " " << a.name;
                break;
            case Completion::command:
                expect({QStringLiteral("status"), QStringLiteral("preset")});
                break;
            // This kind leaves out `mode`, which the next kind offers; the absence is checked
            // because a superset would pass `expect`.
            case Completion::setting:
                expect({QStringLiteral("size"), QStringLiteral("magSize"), QStringLiteral("pos")});
                EXPECT_FALSE(got.contains(QStringLiteral("mode"))) << name;
                break;
            case Completion::anySetting:
                expect({QStringLiteral("size"), QStringLiteral("mode")});
                break;
            // These are the values of `pos`, the setting filled in before this argument.
            case Completion::settingValue:
                expect({QStringLiteral("left"), QStringLiteral("bottom"), QStringLiteral("right")}, true);
                break;
            // The name is the fourth tab-separated field of the line that the `baylo` function
            // prints; offering the number, the date or the count as well would break the exact
            // size.
            case Completion::preset:
                expect({QStringLiteral("Studio")}, true);
                break;
            // The replaced _files prints only a marker in zsh, while the other two shells list the
            // folder and find the file made in SetUp.
            case Completion::file:
                expect({GetParam() == Shell::zsh ? QStringLiteral("<files>") : QStringLiteral("studio.baylo")});
                break;
            case Completion::modeWord:
                expect({QStringLiteral("normal"), QStringLiteral("minimal")}, true);
                break;
            case Completion::shortcutAction:
                expect({QStringLiteral("toggle-mode"), QStringLiteral("next-preset"), QStringLiteral("undo"),
                        QStringLiteral("show-window")},
                       true);
                break;
            }
        }
    }
    // The value words follow the setting before them, by either of its names; a number has none.
    QStringList flag = offered({"set", "autohide", ""});
    // Sorted so that the order in which a shell lists the two words does not matter.
    flag.sort();
    EXPECT_EQ(flag, (QStringList{"false", "true"}));
    // Filtering by the typed "s" is left to compadd in zsh, and its replacement prints all three
    // values; bash and fish give only the two that start with it.
    EXPECT_EQ(offered({"set", "mineffect", "s"}).size(), GetParam() == Shell::zsh ? 3 : 2) << "scale, suck";
    EXPECT_TRUE(offered({"set", "size", ""}).isEmpty());
    // Options do not count as words, and after "--" a dash starts a word.
    EXPECT_EQ(offered({"-y", "set", "-v", "pos", ""}).size(), 3);
    EXPECT_TRUE(offered({"--version"}).contains("--version"));
    // No preset starts with a dash, so nothing fits, except in zsh where the replaced compadd does
    // not filter.
    EXPECT_TRUE(offered({"preset", "load", "--", "-"}).isEmpty() || GetParam() == Shell::zsh);
    // The word after an option that takes a value is that value, not an argument: a file after --home, nothing
    // after --label, and the argument after the value is still the first.
    const QString file = GetParam() == Shell::zsh ? QStringLiteral("<files>") : QStringLiteral("studio.baylo");
    EXPECT_TRUE(offered({"items", "add", "--label", "Notes", ""}).contains(file));
    EXPECT_TRUE(offered({"items", "list", "--home", ""}).contains(file));
    EXPECT_TRUE(offered({"items", "add", "--label", ""}).isEmpty());
}

// The generator turns the shell into the end of the test's name, as in
// Shells/Completions.<test>/zsh, so one shell can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Shells, Completions, ::testing::Values(Shell::bash, Shell::zsh, Shell::fish),
                         [](const auto& info) { return std::string(shellName(info.param)); });

TEST(Manual, RendersWithoutWarningsAndNamesEveryCommandAndOption)
{
    const QString page = generated("baylo.1");
    // With -z groff formats the page but prints nothing, and -ww turns on all its warnings, so
    // standard error holds the whole result.
    const Finished groff = runProgram(QStringLiteral("groff"), {"-man", "-Tutf8", "-ww", "-z", page});
    EXPECT_EQ(groff.code, 0);
    EXPECT_TRUE(groff.err.isEmpty()) << groff.err.toStdString();

    // Set in this process and inherited by `man`, as runProgram gives its programs no environment
    // of their own. It stays set for the tests that follow in the same process.
    qputenv("MANWIDTH", "400"); // no line breaks inside what is looked for
    Finished man = runProgram(QStringLiteral("man"), {"-l", "-P", "cat", page});
    // Stops here on failure, since without the page each check below would fail for the same
    // reason.
    ASSERT_EQ(man.code, 0) << man.err.toStdString();
    // Joined hyphenation and the bold of a terminal aside, the text as a reader sees it.
    QString text = man.out;
    // In this C++ literal \b is the backspace character, not a word boundary. Bold is printed as a
    // letter, a backspace and the letter again, so removing each character with the backspace
    // after it leaves one letter.
    text.remove(QRegularExpression(QStringLiteral(".\b")));
    // Column gaps, indents and line ends become single spaces, so a usage line is found however
    // the page is laid out.
    text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    for (const Command& c : commands()) {
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.usage))) << c.usage;
        for (const Option& o : c.options)
            EXPECT_TRUE(text.contains(o.name())) << c.name << " " << o.spellings;
    }
    for (const Option& o : globalOptions())
        for (const QString& spelling : o.allSpellings())
            EXPECT_TRUE(text.contains(spelling)) << o.spellings;
    EXPECT_TRUE(text.contains(QStringLiteral("magSize a number from"))) << "the settings that set takes";
    // The ellipsis is outside ASCII, so it is found only if the page's encoding survived both the
    // build and `man`.
    EXPECT_TRUE(text.contains(QStringLiteral("(size, pos, magnification, …)"))) << "beyond ASCII";
}

TEST(Help, NamesEveryCommandWithItsUsage)
{
    const QString all = overview();
    for (const Command& c : commands()) {
        // The line break and two spaces tie the match to the start of a line in the list, so a
        // usage that is only mentioned inside a sentence does not count.
        EXPECT_TRUE(all.contains(QStringLiteral("\n  ") + QLatin1String(c.usage))) << c.name;
        EXPECT_TRUE(commandHelp(c).startsWith(QStringLiteral("Usage: baylo ") + QLatin1String(c.usage) + "\n\n"));
        // Every argument and option the table gives a command is in its usage line.
        for (const Argument& a : c.arguments)
            EXPECT_TRUE(QString::fromLatin1(c.usage).contains(QLatin1String(a.name))) << c.name << " " << a.name;
        for (const Option& o : c.options)
            EXPECT_TRUE(QString::fromLatin1(c.usage).contains(o.name())) << c.name << " " << o.spellings;
    }
}

// What a command line means, before anything runs.
TEST(Parse, CommandLines)
{
    // `arguments` is compared only when a command is expected, and `says` only when none is, so a
    // row fills in the one that applies and leaves the other empty.
    struct Case {
        QStringList args;
        const char* command; // nullptr: nothing runs
        QStringList arguments;
        int status;
        const char* says; // in what is printed
    };
    // Status 2 marks a line that is wrong, 0 one that runs or asks for help. After "--" the
    // command's words are still read, but "-x" is then an argument; "-5" is one even without it. A
    // wrong option is answered with the usage of the command found, even when the option stands
    // before the command's last word, as in `preset --bogus list`.
    const Case cases[] = {
        {{"-yv", "status"}, "status", {}, 0, ""},
        {{"--", "status"}, "status", {}, 0, ""},
        {{"-y", "--", "preset", "load", "-x"}, "preset load", {"-x"}, 0, ""},
        {{"set", "size", "-5"}, "set", {"size", "-5"}, 0, ""},
        {{"set", "-y", "pos", "left", "--verbose"}, "set", {"pos", "left"}, 0, ""},
        {{"get", "status"}, "get", {"status"}, 0, ""},
        {{"preset", "load", "list"}, "preset load", {"list"}, 0, ""},
        {{"preset", "export", "--profile", "Studio", "f"}, "preset export", {"Studio", "f"}, 0, ""},
        {{"log", "-f"}, "log", {}, 0, ""},
        {{"--json"}, nullptr, {}, 2, "baylo: unknown option --json\nusage: baylo [COMMAND"},
        {{"-y"}, nullptr, {}, 2, "Without a command Baylo starts in the menu bar."},
        {{"--help"}, nullptr, {}, 0, "Without a command Baylo starts in the menu bar."},
        {{"preset", "save", "--json", "x"}, nullptr, {}, 2, "unknown option --json\nusage: baylo preset save NAME\n"},
        {{"preset", "--bogus", "list"}, nullptr, {}, 2, "unknown option --bogus\nusage: baylo preset list [--json]"},
        {{"status", "--json=yes"}, nullptr, {}, 2, "usage: baylo status [--json]"},
        {{"undo", "again"}, nullptr, {}, 2, "baylo: usage: baylo undo\n"},
        {{"preset", "bogus"}, nullptr, {}, 2, "baylo: no preset command \"bogus\"\nPreset commands:\n"},
        {{"preset", "--help"}, nullptr, {}, 0, "Preset commands:\n  baylo preset list [--json]\n"},
        {{"help", "preset", "list"}, nullptr, {}, 0, "Usage: baylo preset list [--json]\n\nOne preset a line"},
        {{"help", "--", "log"}, nullptr, {}, 0, "Usage: baylo log"},
        {{"set", "--help", "--force"}, nullptr, {}, 0, "Settings:\n  showHidden"},
        {{"bogus", "status"}, nullptr, {}, 2, "unknown command \"bogus\""},
        {{"preset", "bogus", "list"}, nullptr, {}, 2, "no preset command \"bogus\""},
    };
    for (const Case& c : cases) {
        const std::string line = c.args.join(' ').toStdString();
        // Wrong lines count as command lines too, which is what lets them be answered with an
        // error.
        EXPECT_TRUE(isCommandLine(c.args)) << line;
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.status, c.status) << line;
        if (c.command) {
            // Fatal, because the next lines use the pointer; the rows after this one are then not
            // tried.
            ASSERT_NE(p.command, nullptr) << line << ": " << p.err.toStdString();
            EXPECT_STREQ(p.command->name, c.command) << line;
            EXPECT_EQ(p.call.arguments, c.arguments) << line;
            EXPECT_TRUE(p.out.isEmpty() && p.err.isEmpty()) << line;
        } else {
            EXPECT_EQ(p.command, nullptr) << line;
            // Both texts are searched together, so a row does not fix whether its words go to
            // standard output or to standard error.
            EXPECT_TRUE((p.out + p.err).contains(QLatin1String(c.says)))
                << line << ": " << (p.out + p.err).toStdString();
        }
    }
    const Parsed both = parse({"-yv", "set", "--json", "--", "--yes"});
    EXPECT_EQ(both.status, 2) << "--json is not one of set's options";
    const Parsed yes = parse({"-yv", "log", "--clear"});
    // One bundle, "-yv", must set both flags, and `has` must tell an option that was given from
    // another that `log` also takes.
    EXPECT_TRUE(yes.call.assumeYes && yes.call.verbose && yes.call.has("--clear") && !yes.call.has("--follow"));
    EXPECT_TRUE(parse({"--version"}).version);

    // An empty line and the window's own option must both be turned down here, while any row of
    // the table above is accepted.
    EXPECT_FALSE(isCommandLine({}));
    EXPECT_FALSE(isCommandLine({"--self-test"})) << "the window's own";
}
