#pragma once

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>
#include <vector>

// The command line's commands as one table: each entry names a command, its usage, its help text, its options,
// its arguments and its handler. The parser, the help, the manual page and the shell completions are all
// made from it, so a new command is one new entry (and the operation its handler calls).

namespace baylo::cli {

class Session;

// What a shell offers where a word goes.
enum class Completion {
    none,
    command,      // a command's words, for `help`
    setting,      // a setting's key that can be written (size, pos, …)
    anySetting,   // the same, and `mode`
    settingValue, // the values of the setting named just before
    preset,       // a saved preset's name
    file,
    modeWord,       // normal, minimal
    shortcutAction, // a global shortcut's action: toggle-mode, …
};

struct Option {
    const char* spellings; // "--follow,-f": the long one first, the way the command's handler asks for it
    const char* summary;   // for the manual and the completions
    bool takesValue = false;
    Completion value = Completion::none;

    [[nodiscard]] QString name() const; // the first spelling
    [[nodiscard]] QStringList allSpellings() const;
};

struct Argument {
    const char* name; // as the usage writes it: KEY, NAME-OR-ID
    Completion completion = Completion::none;
    bool optional = false;
    bool repeats = false; // takes every word left
};

// One command as it was typed: its arguments in order and its options by their first spelling (a flag's
// value is empty).
struct Call {
    QStringList arguments;
    QMap<QString, QString> options;
    bool assumeYes = false;
    bool verbose = false;

    [[nodiscard]] bool has(const char* option) const { return options.contains(QLatin1String(option)); }
};

// Checks what it needs beyond the argument count (a usage error throws) and runs the command.
using Handler = std::function<QCoro::Task<int>(Session&, const Call&)>;

struct Command {
    const char* name;    // one word, or "preset <word>"
    const char* usage;   // what follows "baylo " in the usage line
    const char* summary; // one line, for the overview
    const char* details; // the help text under the usage line
    std::vector<Option> options;
    std::vector<Argument> arguments;
    Handler handler; // none: `help`, which the parser answers itself

    [[nodiscard]] QString fullName() const { return QString::fromLatin1(name); }
    [[nodiscard]] QStringList words() const { return fullName().split(QLatin1Char(' ')); }
    [[nodiscard]] const Option* option(const QString& spelling) const;
    [[nodiscard]] bool takes(Completion kind) const; // whether an argument completes as `kind`
};

// Every command, in the order the help lists them.
[[nodiscard]] std::span<const Command> commands();
[[nodiscard]] const Command* findCommand(const QString& name);

// The options every command takes (and `baylo` alone: --version).
[[nodiscard]] std::span<const Option> globalOptions();

// The first words of the commands that have words after them ("preset").
[[nodiscard]] QStringList commandGroups();

// What `baylo --help`, `baylo help COMMAND` and `baylo preset --help` print.
[[nodiscard]] QString overview();
[[nodiscard]] QString commandHelp(const Command& c);
[[nodiscard]] QString groupHelp(const QString& group);
inline constexpr const char* kOverviewUsage = "[COMMAND [ARGUMENTS]] [--yes] [--verbose]";

// What a command line asks for: a command to run with its call, or a text to print and an exit status.
struct Parsed {
    const Command* command = nullptr;
    Call call;
    bool version = false;
    QString out; // to standard output
    QString err; // to standard error
    int status = 0;
};
[[nodiscard]] Parsed parse(const QStringList& arguments);

} // namespace baylo::cli
