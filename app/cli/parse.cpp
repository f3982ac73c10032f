#include "app/cli/commandline.h"
#include "app/cli/commandtable.h"

#include <CLI/CLI.hpp>

#include <deque>
#include <limits>

namespace baylo::cli {

namespace {

// A word that is meant as an option: a dash and more, but not a negative number (`set … -5` is a value).
bool looksLikeOption(const QString& word)
{
    return word.startsWith(QLatin1Char('-')) && word.size() > 1 && !word[1].isDigit();
}

std::string text(const QString& s) { return s.toStdString(); }
QString text(const std::string& s) { return QString::fromStdString(s); }

QString usageOf(const Command* c)
{
    return QStringLiteral("usage: baylo ") + QLatin1String(c ? c->usage : kOverviewUsage);
}

// What CLI11 made of one command line.
struct Reading {
    const Command* command = nullptr;
    QString group; // the first word of a command with two, when the second was missing or unknown
    QStringList arguments;
    QMap<QString, QString> options;
    QStringList unknownOptions;
    QStringList strayWords;  // words that name no command
    QStringList groupStrays; // words after a group's name that name none of its commands
    bool yes = false;
    bool verbose = false;
    bool help = false;
    bool version = false;
    QString error; // CLI11 refused the line (an option's value)
};

// Builds the command tree from the table (a group such as `preset` holds its commands) and reads
// `words` with it. Every level takes the options that go everywhere; an option or word it does not know is
// kept, not refused, so that the messages can name the command it was meant for.
Reading read(const QStringList& words)
{
    CLI::App root(std::string(), "baylo");
    std::vector<CLI::Option*> yes, verbose, help;
    const auto level = [&](CLI::App* app) {
        app->set_help_flag();
        app->allow_extras();
        // One command per line: a later word that names another command is an argument (a preset called "list").
        app->require_subcommand(0, 1);
        yes.push_back(app->add_flag("-y,--yes")->disable_flag_override());
        verbose.push_back(app->add_flag("-v,--verbose")->disable_flag_override());
        help.push_back(app->add_flag("-h,--help")->disable_flag_override());
    };
    level(&root);
    CLI::Option* version = root.add_flag("--version")->disable_flag_override();

    struct Leaf {
        const Command* command;
        CLI::App* app;
        std::vector<std::string> arguments;
        std::vector<std::pair<const Option*, CLI::Option*>> options;
    };
    std::deque<Leaf> leaves; // stable: CLI11 holds pointers to each one's arguments
    std::map<QString, CLI::App*> groups;
    for (const Command& c : commands()) {
        const QStringList names = c.words();
        CLI::App* parent = &root;
        if (names.size() > 1) {
            CLI::App*& group = groups[names.first()];
            if (!group) {
                group = root.add_subcommand(text(names.first()));
                level(group);
            }
            parent = group;
        }
        CLI::App* app = parent->add_subcommand(text(names.last()));
        level(app);
        Leaf& leaf = leaves.emplace_back(Leaf{&c, app, {}, {}});
        for (const Option& o : c.options) {
            const std::string spellings = o.spellings;
            CLI::Option* parsed = o.takesValue ? app->add_option(spellings) : app->add_flag(spellings);
            if (!o.takesValue)
                parsed->disable_flag_override();
            leaf.options.emplace_back(&o, parsed);
        }
        // The count is checked against the table afterwards, for the command's own usage line.
        app->add_option("arguments", leaf.arguments);
    }

    Reading r;
    std::vector<std::string> args;
    args.reserve(std::size_t(words.size()));
    for (qsizetype i = words.size() - 1; i >= 0; --i) // CLI11 takes them last first
        args.push_back(text(words[i]));
    try {
        root.parse(args);
    } catch (const CLI::ParseError& e) {
        r.error = text(std::string(e.what()));
    }

    const auto keep = [&r](const CLI::App& app, QStringList& strays) {
        for (const std::string& word : app.remaining()) {
            const QString w = text(word);
            (looksLikeOption(w) ? r.unknownOptions : strays).append(w);
        }
    };
    keep(root, r.strayWords);
    for (const auto& [name, group] : groups)
        if (group->parsed()) {
            r.group = name;
            keep(*group, r.groupStrays);
        }
    for (const Leaf& leaf : leaves) {
        if (!leaf.app->parsed())
            continue;
        r.command = leaf.command;
        keep(*leaf.app, r.strayWords); // none: the arguments take every word
        for (const std::string& a : leaf.arguments)
            r.arguments.append(text(a));
        for (const auto& [option, parsed] : leaf.options)
            if (parsed->count() > 0)
                r.options.insert(option->name(), option->takesValue ? text(parsed->as<std::string>()) : QString());
    }
    const auto given = [](const std::vector<CLI::Option*>& spellings) {
        for (const CLI::Option* o : spellings)
            if (o->count() > 0)
                return true;
        return false;
    };
    r.yes = given(yes);
    r.verbose = given(verbose);
    r.help = given(help);
    r.version = version->count() > 0;
    return r;
}

} // namespace

bool isCommandLine(const QStringList& arguments)
{
    // The window has hooks of its own (and macOS may add a process serial number); every other argument
    // is for the command line, which answers a wrong one with its usage rather than a window.
    for (const QString& a : arguments)
        if (a != QLatin1String("--self-test") && !a.startsWith(QLatin1String("-psn_")))
            return true;
    return false;
}

Parsed parse(const QStringList& arguments)
{
    // Options before "--" apply; every word after it is an argument, even one that starts with a dash. The
    // command's own words may follow it too (`baylo -- status`).
    QStringList words = arguments;
    QStringList rest;
    if (const qsizetype end = arguments.indexOf(QStringLiteral("--")); end >= 0) {
        words = arguments.mid(0, end);
        rest = arguments.mid(end + 1);
    }
    Reading r = read(words);
    while (!r.command && r.strayWords.isEmpty() && r.groupStrays.isEmpty() && r.error.isEmpty() && !rest.isEmpty()) {
        words.append(rest.takeFirst());
        r = read(words);
    }

    Parsed p;
    p.status = kUsage;
    const auto refuse = [&p](const QString& message) {
        p.err = QStringLiteral("baylo: ") + message + QLatin1Char('\n');
        return p;
    };
    if (!r.error.isEmpty())
        return refuse(r.error + QLatin1Char('\n') + usageOf(r.command));
    if (r.version) {
        p.version = true;
        p.status = kSucceeded;
        return p;
    }
    if (!r.strayWords.isEmpty())
        return refuse(QStringLiteral("unknown command \"%1\"; `baylo --help` lists them").arg(r.strayWords.first()));
    if (!r.group.isEmpty() && (!r.command || !r.groupStrays.isEmpty())) {
        // `baylo preset`, `baylo preset bogus`: the group's commands.
        if (!r.groupStrays.isEmpty())
            p.err = QStringLiteral("baylo: no %1 command \"%2\"\n").arg(r.group, r.groupStrays.first());
        else if (!r.help)
            p.err = QStringLiteral("baylo: which %1 command?\n").arg(r.group);
        if (p.err.isEmpty()) {
            p.out = groupHelp(r.group);
            p.status = kSucceeded;
        } else {
            p.err += groupHelp(r.group);
        }
        return p;
    }
    if (!r.command && r.unknownOptions.isEmpty()) {
        p.out = overview() + QLatin1Char('\n');
        p.status = r.help ? kSucceeded : kUsage;
        return p;
    }
    if (r.command && !r.command->handler) { // help
        const QStringList about = r.arguments + rest;
        if (about.isEmpty()) {
            p.out = overview() + QLatin1Char('\n');
            p.status = kSucceeded;
            return p;
        }
        const Command* c = findCommand(about.join(QLatin1Char(' ')));
        if (!c)
            return refuse(
                QStringLiteral("no command \"%1\"; `baylo --help` lists them").arg(about.join(QLatin1Char(' '))));
        p.out = commandHelp(*c) + QLatin1Char('\n');
        p.status = kSucceeded;
        return p;
    }
    if (r.command && r.help) {
        p.out = commandHelp(*r.command) + QLatin1Char('\n');
        p.status = kSucceeded;
        return p;
    }
    if (!r.unknownOptions.isEmpty())
        return refuse(QStringLiteral("unknown option %1\n").arg(r.unknownOptions.first()) + usageOf(r.command));

    const Command& c = *r.command;
    const QStringList given = r.arguments + rest;
    qsizetype least = 0;
    qsizetype most = 0;
    for (const Argument& a : c.arguments) {
        least += a.optional || a.repeats ? 0 : 1;
        most = a.repeats ? std::numeric_limits<qsizetype>::max() : most + 1;
    }
    if (given.size() < least || given.size() > most)
        return refuse(usageOf(&c));

    p.command = &c;
    p.call.arguments = given;
    p.call.options = r.options;
    p.call.assumeYes = r.yes;
    p.call.verbose = r.verbose;
    p.status = kSucceeded;
    return p;
}

} // namespace baylo::cli
