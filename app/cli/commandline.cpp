/*
 * Carries out one `baylo` command from its arguments to its exit status. exec starts run and then
 * the event loop; run parses the arguments, builds a Session around an AppCore and calls the
 * handler of the chosen command in Session::table. A handler checks its input, throwing UsageError
 * for what is wrong, and returns a coroutine that does the work and reports through standard
 * output, standard error and its result. Commands that change the Dock go through holdTheDock
 * first, which tells the window and takes the lock shared with other Baylo programs. The Session
 * destructor undoes both, so the flags m_started, m_locked and m_changed must be right whichever
 * way a command ends.
 */
#include "app/cli/commandline.h"

#include "app/cli/commandtable.h"
#include "app/cli/settingtext.h"
#include "app/core/appcore.h"
#include "app/core/shortcuts.h"
#include "app/core/switchrules.h"
#include "app/presets/presetdialogs.h"
#include "app/presets/presetindex.h"
#include "app/presets/presetname.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "app/runner/waiting.h"
#include "app/storage/text.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace baylo::cli {

namespace {

using namespace std::chrono_literals;

// Long enough for a mode switch or a preset load in the window to finish.
constexpr std::chrono::milliseconds kLockPatience = 90s;
// The span given to each lock.acquire in holdTheDock. Between two tries the loop looks again at
// who holds the lock and whether the patience has run out.
constexpr std::chrono::milliseconds kLockRetry = 250ms;
// `log --follow` looks at the size of the file once per interval, about four times a second, so a
// new line shows up within roughly a quarter of a second.
constexpr std::chrono::milliseconds kFollowInterval = 250ms;

// The one way text leaves this program. It adds no newline, which suits the parser's finished help
// texts and a question whose answer is typed on the same line; out and err add one.
void print(std::FILE* to, const QString& text)
{
    // Written by its length and not as a C string, so a NUL inside the text does not cut it short.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), to);
    // Standard output into a pipe or a file is buffered in blocks. Without the flush, the lines of
    // `log --follow` would sit in the buffer for as long as the command runs, and the two streams
    // would mix in the wrong order.
    std::fflush(to);
}
// Standard output carries the results a script may read: settings, lists, JSON, a new preset's id.
void out(const QString& line) { print(stdout, line + QLatin1Char('\n')); }
// Messages, warnings and questions go to standard error, so that they stay out of output piped to
// another program.
void err(const QString& line) { print(stderr, line + QLatin1Char('\n')); }

// The questions an operation asks, answered on the terminal. A question whose answer loses something
// (a reset, a delete) needs a yes typed there, or --yes; the rest go ahead, as the command asked.
// A yes-or-no question, asked only at a terminal: elsewhere nobody can answer, and the answer is no.
bool askAtTerminal(const QString& question)
{
    // Standard input is what counts here, since the answer is read from it. Standard output may
    // well be a file or a pipe while somebody sits at the keyboard.
    if (!::isatty(STDIN_FILENO))
        return false;
    // Asked on standard error so that the question is seen, and not captured, when standard output
    // is redirected.
    print(stderr, question + QStringLiteral(" [y/N] "));
    std::string answer;
    // The end of the input (Ctrl+D) is no answer and counts as no.
    if (!std::getline(std::cin, answer))
        return false;
    // Case and outer spaces do not matter: " YES " is a yes. An empty line gives an empty string
    // and so the capital N of the prompt, no.
    const QString a = QString::fromStdString(answer).trimmed().toLower();
    return a == QLatin1String("y") || a == QLatin1String("yes");
}

// Takes the place of the window's dialogs for the operations in AppCore, which ask through
// PresetDialogs without knowing who answers. The answers are set from outside beforehand:
// assumeYes by the Session constructor, name by presetSave.
class TerminalDialogs : public PresetDialogs {
public:
    // Set from --yes. It answers destructive questions with yes and prints nothing.
    bool assumeYes = false;
    // What askName hands out. It holds nothing until presetSave fills it in, and nothing stands
    // for a name not given.
    std::optional<QString> name;

    // The third text, a label for the button, has no use on a terminal and is left unnamed. The
    // texts come by value, so the coroutine keeps its own copies.
    QCoro::Task<bool> confirm(QString title, QString body, QString, ConfirmRole role) override
    {
        // A role other than Destructive is agreed to without a word, even when standard input is
        // no terminal.
        if (role != ConfirmRole::Destructive || assumeYes)
            co_return true;
        // Title and body become one line, for example "Remove the Dock's items? Every item goes;
        // undo brings them back. [y/N]".
        co_return askAtTerminal(title + QLatin1Char(' ') + body);
    }
    // Nothing is typed here: the name was an argument of the command.
    QCoro::Task<std::optional<QString>> askName() override { co_return name; }
    // There is no form to fill in on a terminal, so a request to edit a preset is turned down.
    QCoro::Task<bool> editPreset(EditPresetModel*) override { co_return false; }
};

// Marks a command that was called wrongly, as against one that was tried and failed. run catches
// it ahead of std::exception, of which it is a kind, and returns kUsage for it instead of kFailed.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Never returns, and says so to the compiler: functions with a result, such as sectionOption, can
// end on this call without a return after it. The text travels as UTF-8 and run decodes it as
// UTF-8.
[[noreturn]] void usage(const QString& message) { throw UsageError(message.toStdString()); }

// Looks up a setting or ends the command with a usage error. The reference goes on into the
// coroutines get and set, which use it after they have been suspended, so findSetting has to point
// at an entry that outlives the command.
const DockKey& settingNamed(const QString& name)
{
    const DockKey* k = findSetting(name);
    if (!k)
        usage(QStringLiteral("no setting is called \"%1\" (see baylo help set)").arg(name));
    return *k;
}

// Nothing means that --section was not given, which is different from a wrong word: a wrong word
// is a usage error. For list and find, nothing means both sections.
std::optional<ItemSection> sectionOption(const Call& c)
{
    if (!c.has("--section"))
        return std::nullopt;
    const QString word = c.options.value(QStringLiteral("--section"));
    if (const auto section = sectionNamed(word))
        return section;
    usage(QStringLiteral("a section is apps or others, not \"%1\"").arg(word));
}

// Runs a step that refuses what cannot be right whatever the Dock holds: that is a usage error.
template <typename Step>
auto checkedInput(Step step)
{
    // Only ItemInputError is translated. Other exceptions pass through to run, which reports them
    // as a failure and not as a mistake in the call.
    try {
        // This also fits a step without a result, such as the checkLabel one in newItemFrom: the
        // deduced return type is then void, and returning a void call is allowed.
        return step();
    } catch (const ItemInputError& e) {
        // Leaves through another exception, so this branch needs no value to return.
        usage(QString::fromUtf8(e.what()));
    }
}

// Where --position, --after or --before put an item; at most one of them.
std::optional<ItemPlace> placeOption(const Call& c)
{
    // The three booleans are added as numbers: --after together with --before makes 2 and is
    // refused. Past this test the order of the checks below does not matter.
    if (int(c.has("--position")) + int(c.has("--after")) + int(c.has("--before")) > 1)
        usage(QStringLiteral("--position, --after and --before each say where; give one of them"));
    // The word may be a number, "beginning" or "end". A word placeNamed refuses comes back as a
    // usage error through checkedInput.
    if (c.has("--position"))
        return checkedInput([&] { return placeNamed(c.options.value(QStringLiteral("--position"))); });
    // The first pair is spelled out because the type of the list follows from it; the second is
    // then built as the same type.
    for (const auto& [option, kind] :
         {std::pair{"--after", ItemPlace::Kind::after}, {"--before", ItemPlace::Kind::before}})
        if (c.has(option))
            return ItemPlace{kind, 0, c.options.value(QLatin1String(option))};
    // No place was given. `items add` passes this on to addItem, while `items move` treats it as a
    // usage error.
    return std::nullopt;
}

// The options that say whose Docks an items command reaches; the header names the home instead.
const std::vector<Option>& fleetOptions()
{
    // --home must stay the first entry: `items list` and `items find` offer that one option by
    // taking fleetOptions().front(). The list is built on the first call and lives until the
    // program ends.
    static const std::vector<Option> options = {
        {"--home", "Acts on the Dock of the user whose home folder this is (another user's needs root on a Mac).", true,
         Completion::file},
        {"--all-users", "Acts on every home with Dock settings, and on the template new accounts start from."},
        {"--homes", "The folder --all-users finds the homes in (/Users on a Mac, /home elsewhere).", true,
         Completion::file},
        {"--template", "The template --all-users changes too (/Library/User Template/Non_localized on a Mac).", true,
         Completion::file},
        {"--no-restart", "Leaves the Dock running: it shows the change when it next starts."},
    };
    return options;
}

// Puts the shared options after a command's own, so that add, remove and move offer the same set.
// The list is taken by value and extended in place.
std::vector<Option> withFleetOptions(std::vector<Option> own)
{
    own.insert(own.end(), fleetOptions().begin(), fleetOptions().end());
    return own;
}

// Lets itemsWhat leave these options out. It reads the same list the commands offer, so an option
// added there is left out of the log's header too.
bool isFleetOption(const QString& name)
{
    for (const Option& o : fleetOptions())
        if (o.name() == name)
            return true;
    return false;
}

// Whose Dock a reading is of: --home's user, else Baylo's own.
DockUser userOption(const Call& c)
{
    // A default DockUser stands for the user running the command.
    if (!c.has("--home"))
        return {};
    // A folder that ofHome refuses is reported as a usage error, before anything is read or
    // changed.
    return checkedInput([&] { return DockUser::ofHome(c.options.value(QStringLiteral("--home"))); });
}

// Whose Docks a change reaches, in the order it reaches them.
QList<ItemTarget> targetsOf(const Call& c)
{
    // Decided once and copied into each target, so --no-restart holds for the whole run.
    const bool restart = !c.has("--no-restart");
    // Without --all-users the list has exactly one target, which itemsChange relies on when it
    // decides how to word its messages.
    if (!c.has("--all-users")) {
        // Refused and not ignored: with --all-users forgotten, `--homes DIR` would otherwise
        // change the caller's own Dock.
        if (c.has("--homes") || c.has("--template"))
            usage(QStringLiteral("--homes and --template go with --all-users"));
        return {ItemTarget{userOption(c), restart}};
    }
    if (c.has("--home"))
        usage(QStringLiteral("--home names one user, --all-users every one; give one of them"));
    // Each folder comes from its option when given, even an empty one, and from the platform's
    // default otherwise.
    const QString homes = c.has("--homes") ? c.options.value(QStringLiteral("--homes")) : defaultHomesFolder();
    const QString templ = c.has("--template") ? c.options.value(QStringLiteral("--template")) : defaultTemplateFolder();
    // The homes folder has to exist, default or not. The template has to exist only when the user
    // named it: a machine without the default template folder is no error. An empty path is
    // skipped.
    for (const QString& folder : {homes, templ})
        if (!folder.isEmpty() && !QFileInfo(folder).isDir() && (folder == homes || c.has("--template")))
            usage(QStringLiteral("%1 is not a folder").arg(folder));
    QList<ItemTarget> targets;
    // The third field is set on this path alone; the single target above keeps its default. The
    // list can come out empty, which itemsChange answers before it touches the lock.
    for (DockUser& user : DockUser::allWithPreferences(homes, templ))
        targets.append(ItemTarget{user, restart, true});
    return targets;
}

// What an items command does, for the log's header: "add /Applications/Safari.app --position 2".
QString itemsWhat(const char* word, const Call& c)
{
    // Joins the command word, its arguments and its options into one line. For `items add
    // "/Applications/My App.app" --position 2 --no-restart` the result is: add "/Applications/My
    // App.app" --position 2.
    QStringList words{QLatin1String(word)};
    // A value with a space is put in quotes so that the reader can tell where it ends. The quotes
    // are for reading: quotes inside the value are not escaped.
    for (const QString& a : c.arguments)
        words.append(a.contains(QLatin1Char(' ')) ? QLatin1Char('"') + a + QLatin1Char('"') : a);
    for (auto it = c.options.cbegin(); it != c.options.cend(); ++it) {
        if (isFleetOption(it.key()))
            continue;
        words.append(it.key());
        // A flag such as --spacer has an empty value and adds just its own name.
        if (!it.value().isEmpty())
            words.append(it.value().contains(QLatin1Char(' ')) ? QLatin1Char('"') + it.value() + QLatin1Char('"')
                                                               : it.value());
    }
    // A path or a label may hold a newline or a control character. Escaped, it cannot break the
    // header into several lines.
    return escapeControls(words.join(QLatin1Char(' ')));
}

// Builds the item for `items add` from the arguments alone. The kind of the item decides which
// options fit, so the spacer is dealt with first and the folder options are checked after
// newItemFor has found the kind.
NewItem newItemFrom(const Call& c)
{
    // Noted up front because two places need it: a spacer refuses these options outright, and
    // other items refuse them unless they are folders.
    const bool folderOptions = c.has("--view") || c.has("--display") || c.has("--sort");
    if (c.has("--spacer")) {
        if (c.has("--label") || folderOptions)
            usage(QStringLiteral("a spacer has no label and no folder options"));
        // --spacer takes no value of its own; its kind is the plain argument. `items add --spacer
        // small` gives "small", and `items add --spacer` falls back to "regular".
        const QString word = c.arguments.value(0, QStringLiteral("regular"));
        const auto kind = spacerNamed(word);
        if (!kind)
            usage(QStringLiteral("a spacer is regular, small or flex, not \"%1\"").arg(word));
        return newSpacer(*kind);
    }
    // The argument is declared optional in the table so that --spacer can go without it. The
    // parser therefore lets an empty list through, and it has to be caught before arguments[0] is
    // read.
    if (c.arguments.isEmpty())
        usage(QStringLiteral("name the app, folder or file to add by its path, or give a URL (or --spacer)"));
    // Checked only when given. Without --label the call below passes an empty text, which stands
    // for the item's own name.
    if (c.has("--label"))
        checkedInput([&] { checkLabel(c.options.value(QStringLiteral("--label"))); });
    NewItem item = checkedInput([&] { return newItemFor(c.arguments[0], c.options.value(QStringLiteral("--label"))); });
    // This has to wait for newItemFor, which works out from the path or URL whether the item is a
    // folder.
    if (folderOptions && item.kind != ItemKind::folder)
        usage(QStringLiteral("--view, --display and --sort are a folder's options"));
    // One reader for the three folder options. `named` turns a word into a value or nothing,
    // `words` lists what is accepted for the message, and `field` is where the value goes. An
    // option not given leaves the field as newItemFor set it.
    const auto option = [&c](const char* name, auto named, const QStringList& words, auto& field) {
        if (!c.has(name))
            return;
        const QString word = c.options.value(QLatin1String(name));
        const auto value = named(word);
        if (!value)
            usage(QStringLiteral("%1 is one of %2, not \"%3\"")
                      .arg(QLatin1String(name), words.join(QStringLiteral(", ")), word));
        field = *value;
    };
    // The words offered in each message come from the same family of functions as the lookup, so
    // each call must keep the two in step: viewNamed with viewWords, and so on.
    option("--view", viewNamed, viewWords(), item.folder.view);
    option("--display", displayNamed, displayWords(), item.folder.display);
    option("--sort", sortNamed, sortWords(), item.folder.sort);
    return item;
}

} // namespace

// The life of one command. It joins the AppCore that does the work, the terminal answers, the lock
// and the messages to a running window. The constructor prepares them, a handler runs once, and
// the destructor tells the window and gives the lock back, also when the handler threw.
class Session {
public:
    Session(Options options, bool assumeYes, bool verbose)
        : m_options(std::move(options))
        , m_verbose(verbose)
    {
        // The dialogs and the lock's path must be in place before a handler runs, since operations
        // may ask a question and holdTheDock tries the lock at that path.
        m_dialogs.assumeYes = assumeYes;
        m_core.setDialogs(&m_dialogs);
        m_core.gate().lock().setPath(m_options.operationLockFile);
        // Failures say why in the log; the reason belongs on the terminal too.
        m_logSeen = ActivityLog::lines().size();
        // m_core is the context object, which ties the connection to its life and lets `log` cut
        // it by naming the same object. The count of lines was taken just above, so lines from
        // before this command are not echoed.
        QObject::connect(ActivityLog::notifier(), &LogSignals::changed, &m_core, [this] { echoLog(); });
    }

    // Runs after the handler's coroutine has ended or thrown. A command that neither announced
    // itself nor changed anything leaves the window alone.
    ~Session()
    {
        // An operationStarted is answered by an operationEnded even if nothing changed. The branch
        // below is for commands that change something without taking the lock, such as `preset
        // rename` or `rules add`: the window has heard of no start but still learns of the change.
        if (m_started && m_options.window)
            m_options.window->operationEnded(m_changed);
        else if (m_changed && m_options.window)
            m_options.window->operationEnded(true);
        // The lock goes last, after the window has been told. m_locked is false when the wait was
        // given up or the lock failed, and then there is nothing to release.
        if (m_locked)
            m_core.gate().lock().release();
    }

    // A member and not a free function, because the handlers in it call the private operations
    // below.
    static std::span<const Command> table();

private:
    // What the operation said is this program's message (the window's toast); its status is the exit status.
    // `nothing` is what to say when the operation did nothing (a question answered no); by default that is
    // no failure.
    int report(const Outcome& outcome, const QString& nothing = {})
    {
        // A refusal's reason is often the log's last ❌ line already shown: once is enough.
        if (!outcome.message.isEmpty() && !(outcome.failed() && m_lastEchoed.endsWith(outcome.message)))
            err(outcome.message);
        // A caller that passes `nothing` turns a cancelled operation into exit status kFailed, so
        // that `baylo preset delete X && ...` stops after a no. Without the text a cancelled
        // outcome counts as success.
        if (outcome.cancelled() && !nothing.isEmpty()) {
            err(nothing);
            return kFailed;
        }
        // Success covers outcomes that did their work and still carry a message; the message has
        // been printed above.
        return outcome.failed() ? kFailed : kSucceeded;
    }

    // Prints what the log gained since the last call. With 12 lines seen and 15 there now, it goes
    // through indexes 12, 13 and 14 and then remembers 15.
    void echoLog()
    {
        const QStringList& lines = ActivityLog::lines();
        if (lines.size() < m_logSeen)
            m_logSeen = 0; // cleared
        for (qsizetype i = m_logSeen; i < lines.size(); ++i) {
            const QString& line = lines[i];
            // Without --verbose just the lines that carry a failure or warning mark pass; with it
            // the whole progress of the operation is shown.
            if (m_verbose || line.contains(QStringLiteral("❌")) || line.contains(QStringLiteral("⚠️"))) {
                err(line);
                // Kept for report, which leaves out an outcome's message when this line already
                // ends with it.
                m_lastEchoed = line;
            }
        }
        // Counted for skipped lines too, so a line that was not worth showing is not looked at
        // again.
        m_logSeen = lines.size();
    }

    // Tells a running window that an operation starts here, then waits for any other Baylo's to end. Told first,
    // the window holds its own writes from before this program can change anything.
    QCoro::Task<bool> holdTheDock()
    {
        // Set before the wait and not after it: if the user gives up or the lock fails, the
        // destructor still sends the operationEnded that matches operationStarted.
        m_started = true;
        if (m_options.window)
            m_options.window->operationStarted();
        FileLock& lock = m_core.gate().lock();
        // Tried once without waiting. When nobody holds the lock the loop is skipped and nothing
        // is printed.
        FileLock::Status status = lock.tryAcquire();
        // Counts from the first failed try. When it runs out the user is asked, and a yes winds it
        // up again.
        QDeadlineTimer patience(kLockPatience);
        QElapsedTimer stopped; // how long the holder has been seen suspended
        bool toldWho = false;
        while (status == FileLock::Status::Busy) {
            // Read afresh on each turn, since the lock may pass to another program and a holder
            // may be suspended or resumed. There may be no holder to name, and then the messages
            // go without one.
            const std::optional<FileLock::Holder> holder = FileLock::holderOf(lock.path());
            const QString who =
                holder ? QStringLiteral(" (%1, pid %2)").arg(escapeControls(holder->what)).arg(holder->pid) : QString();
            if (!toldWho) {
                err(QStringLiteral("Waiting for another Baylo to finish changing the Dock…") + who);
                toldWho = !who.isEmpty();
            }
            // The clock starts when the holder is first seen suspended and is dropped as soon as
            // it is seen running or cannot be read. Only an unbroken suspension adds up.
            if (holder && holder->stopped) {
                if (!stopped.isValid())
                    stopped.start();
            } else {
                stopped.invalidate();
            }
            // A suspended holder changes nothing until it is resumed: past the time any step of its own may take,
            // waiting on is the user's choice.
            QString why;
            // A valid clock means that this very turn saw a holder, which is why holder->pid can
            // be read below. This case is tested ahead of the patience because its message tells
            // the user how to get the holder going again.
            if (stopped.isValid() && stopped.elapsed() > commandTimeLimit().count())
                why = QStringLiteral("The Baylo that is changing the Dock%1 is stopped; it goes on once resumed "
                                     "(fg in its terminal, or kill -CONT %2).")
                          .arg(who)
                          .arg(holder->pid);
            else if (patience.hasExpired())
                why = QStringLiteral("Another Baylo is still changing the Dock") + who + QLatin1Char('.');
            // Both reasons to stop waiting end in the same question. Where standard input is no
            // terminal the answer is no, so a script fails after the 90 seconds instead of
            // hanging.
            if (!why.isEmpty()) {
                err(why);
                if (!askAtTerminal(QStringLiteral("Keep waiting?"))) {
                    err(QStringLiteral("Try again when it is done; nothing was changed."));
                    co_return false;
                }
                // A yes buys another full 90 seconds, and a holder still suspended has to use up
                // its time again before the next question.
                patience.setRemainingTime(kLockPatience);
                stopped.invalidate();
            }
            // Awaited, not blocked on, so the event loop keeps turning while this program waits.
            // The result decides whether the loop goes round again: Busy repeats it, while other
            // results leave it.
            auto acquired = lock.acquire(kLockRetry);
            status = co_await acquired;
        } // Without the lock another Baylo could change the Dock at the same time as this one.
        // Failed is different from Busy: the lock itself could not be used, so waiting would not
        // help. An empty path is told apart because there is then no error text of the lock to
        // show.
        if (status == FileLock::Status::Failed) {
            err(QStringLiteral("Cannot keep other Baylo programs from changing the Dock meanwhile (%1); "
                               "nothing was changed.")
                    .arg(m_core.gate().lock().path().isEmpty() ? QStringLiteral("no private runtime folder")
                                                               : m_core.gate().lock().errorString()));
            co_return false;
        }
        // From here on the destructor has a lock to release.
        m_locked = true;
        // Leaves this command's words with the lock, for example "baylo mode minimal", as the text
        // for others that find it taken. mid(1) drops the program's own path.
        lock.describeHolder(QStringLiteral("baylo ") + QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')));
        co_return true;
    }

    // Needs the list to be loaded, which presetNamed sees to. It returns a copy, so the preset
    // stays as it was found even if the list is loaded again during the operation.
    Preset findPreset(const QString& nameOrId)
    {
        const QList<Preset>& presets = m_core.presets().presets();
        // The id is tried before the name, so a preset that happens to be named like another one's
        // id cannot hide that one.
        for (const Preset& p : presets)
            if (p.id() == nameOrId)
                return p;
        // A name may belong to several presets. One match is taken, while none or several end the
        // command.
        const QList<Preset> named = m_core.presets().named(nameOrId);
        if (named.size() == 1)
            return named.first();
        // A plain runtime_error: the command was well formed, so run reports it with kFailed and
        // not kUsage.
        if (named.isEmpty())
            throw std::runtime_error("no preset is called \"" + nameOrId.toStdString() + "\" (see baylo preset list)");
        // The ids are listed so that the user can repeat the command with one of them.
        QStringList ids;
        for (const Preset& p : named)
            ids.append(p.id());
        throw std::runtime_error(QStringLiteral("%1 presets are called \"%2\"; name one by its id: %3")
                                     .arg(named.size())
                                     .arg(nameOrId, ids.join(QStringLiteral(", ")))
                                     .toStdString());
    }

    // The preset list as the index holds it now, and the one preset `nameOrId` names in it.
    QCoro::Task<Preset> presetNamed(QString nameOrId)
    {
        // The list has to be in memory before findPreset looks through it. What findPreset throws
        // comes out at the caller's co_await and ends that command.
        auto list = m_core.presets().loadList();
        co_await list;
        co_return findPreset(nameOrId);
    }

    QCoro::Task<int> status(bool json);
    // get and set keep a reference to the key across their waits, unlike the other parameters
    // here, which are copies. The key must outlive the command.
    QCoro::Task<int> get(const DockKey& k);
    QCoro::Task<int> set(const DockKey& k, QVariant value);
    QCoro::Task<int> mode(Mode wanted);
    QCoro::Task<int> spacer();
    QCoro::Task<int> reset();
    QCoro::Task<int> presetList(bool json);
    QCoro::Task<int> presetSave(QString name);
    QCoro::Task<int> presetLoad(QString nameOrId);
    QCoro::Task<int> presetDelete(QString nameOrId);
    QCoro::Task<int> presetRename(QString nameOrId, QString name);
    QCoro::Task<int> presetExport(QString nameOrId, QString path, PresetExport form);
    QCoro::Task<int> presetImport(QString path);
    QCoro::Task<int> log(bool follow, bool clear);
    // True goes forward (redo), false goes back (undo).
    QCoro::Task<int> step(bool forward);
    QCoro::Task<int> history(bool json);
    QCoro::Task<int> rulesList(bool json);
    QCoro::Task<int> rulesAdd(QString when, QString then, QString name);
    QCoro::Task<int> rulesRemove(QString which);
    // Nothing ends a pause; a number starts one that lasts that many minutes from now.
    QCoro::Task<int> rulesPause(std::optional<int> minutes);
    QCoro::Task<int> rulesCheck(bool json);
    QCoro::Task<int> shortcutsList(bool json);
    // `keys` nothing: clears the action's keys.
    QCoro::Task<int> shortcutsSet(QString action, std::optional<QString> keys);
    QCoro::Task<int> itemsList(std::optional<ItemSection> section, bool json, DockUser user);
    QCoro::Task<int> itemsFind(QString label, std::optional<ItemSection> section, DockUser user);
    // One change of the items for each target, in turn; `ask`: the question to answer first (removing them all).
    QCoro::Task<int> itemsChange(QString what, ItemEdit edit, QList<ItemTarget> targets, bool ask = false);

    Options m_options;
    bool m_verbose = false;
    // Declared before m_core on purpose: members are destroyed in reverse order, so the core,
    // which was given a pointer to the dialogs, goes first.
    TerminalDialogs m_dialogs;
    AppCore m_core;
    // How many lines of the log echoLog has already dealt with.
    qsizetype m_logSeen = 0;
    // The last log line put on the terminal, empty until there is one.
    QString m_lastEchoed;
    // True from the moment holdTheDock has the lock; the destructor releases it.
    bool m_locked = false;
    // True once holdTheDock has begun, whether or not it got the lock.
    bool m_started = false;
    // Whether the window should take it that something is different now. Most operations set it
    // before they write, so a write that fails halfway still counts; those that may be called off
    // set it afterwards.
    bool m_changed = false;
};

// Reads without taking the lock, since nothing is written. The values come from the state that
// sync fills, so sync has to finish first.
QCoro::Task<int> Session::status(bool json)
{
    DockController& dock = m_core.dock();
    auto sync = dock.sync();
    co_await sync;
    // sync gives no result of its own here; a text in dockProblem is the sign that the Dock could
    // not be read, and the state must not be printed then.
    if (!dock.dockProblem().isEmpty()) {
        err(dock.dockProblem());
        co_return kFailed;
    }
    Tweaks tweaks = dock.snapshotTweaks();
    // Taken out of the settings because the dock has a line of its own, filled from the backend.
    tweaks.erase(kTweakDockKey);
    const char* dockId = dockKindInfo(dock.backend().kind()).id;
    if (json) {
        Tweaks object = Tweaks::object();
        object["mode"] = modeText(dock.mode()).toStdString();
        object["apps"] = dock.appCount();
        object["dock"] = dockId;
        object["settings"] = tweaks;
        out(QString::fromUtf8(encodeJson(object)));
        co_return kSucceeded;
    }
    out(QStringLiteral("mode: ") + modeText(dock.mode()));
    out(QStringLiteral("apps: ") + QString::number(dock.appCount()));
    out(QStringLiteral("dock: ") + QLatin1String(dockId));
    // The plain listing has printed the mode above and skips it here. The JSON form passes the
    // settings object on as it is.
    for (const auto& [key, value] : tweaks.items())
        if (key != "mode")
            out(QString::fromStdString(key) + QStringLiteral(": ") + valueText(value));
    co_return kSucceeded;
}

// Works in one of three ways: a setting this dock does not have is refused, a dock other than the
// Mac's is read whole, and on a Mac just the one key is read, which spares a full sync.
QCoro::Task<int> Session::get(const DockKey& k)
{
    DockController& dock = m_core.dock();
    // The mode is let through whatever has() says. A dock that is not there is let through as
    // well, so that the sync below can say what is wrong with it.
    if (dock.backend().present() && k.rule != ReadRule::mode && !dock.backend().has(k.id)) {
        err(dock.backend().unavailableText());
        co_return kFailed;
    }
    if (dock.backend().kind() != DockKind::mac || !dock.backend().present()) {
        // Another dock is read whole, in one call.
        auto sync = dock.sync();
        co_await sync;
        if (!dock.dockProblem().isEmpty()) {
            err(dock.dockProblem());
            co_return kFailed;
        }
        // The mode arrives as an enum and becomes its word, while other settings go through
        // tweakValue. Both end as the same kind of value, so valueText prints them as `baylo
        // status` does.
        const QVariant field = dock.setting(k);
        out(valueText(k.rule == ReadRule::mode ? Tweaks(modeText(field.value<Mode>()).toStdString())
                                               : tweakValue(k, field)));
        co_return kSucceeded;
    }
    // The tag and the command both come from the key's own entry, so a new setting needs no code
    // here.
    const QString tag = QLatin1String(k.syncTag);
    const QString command = readCommand(k);
    const CommandResult read = co_await runCommand(tag, command);
    if (!read.ok) {
        err(QStringLiteral("The Dock's settings could not be read."));
        co_return kFailed;
    }
    // The raw output of the command still has to be turned into the setting's own type by the
    // key's rule before it can be printed.
    const QVariant field = fieldValue(k, read.out);
    const Tweaks value =
        k.rule == ReadRule::mode ? Tweaks(modeText(field.value<Mode>()).toStdString()) : tweakValue(k, field);
    out(valueText(value));
    co_return kSucceeded;
}

// The order matters: refuse what this dock lacks, take the lock, learn the old value, then write.
// With the old value read before the lock, another Baylo could change it in between and the
// history would name a value that was no longer there.
QCoro::Task<int> Session::set(const DockKey& k, QVariant value)
{
    DockController& dock = m_core.dock();
    // The sync is made for its diagnosis. If the Dock itself has a problem, that is the more
    // useful message; otherwise the setting is simply not available here.
    if (!dock.backend().has(k.id)) {
        auto read = dock.sync();
        co_await read;
        err(dock.dockProblem().isEmpty() ? dock.backend().unavailableText() : dock.dockProblem());
        co_return kFailed;
    }
    if (!co_await holdTheDock())
        co_return kFailed;
    // The value it had, for the history's label ("Icon size 48 → 64").
    if (dock.backend().kind() == DockKind::mac) {
        const QString readTag = QLatin1String(k.syncTag);
        const QString readCmd = readCommand(k);
        const CommandResult read = co_await runCommand(readTag, readCmd);
        // On a Mac a failed read does not stop the write; the known value is just not updated.
        if (read.ok)
            dock.setKnownDockValue(k, fieldValue(k, read.out));
    } else {
        // Another dock is read whole, in one call; one it cannot read is not written either.
        auto read = dock.sync();
        co_await read;
        if (!dock.dockProblem().isEmpty()) {
            err(dock.dockProblem());
            co_return kFailed;
        }
    }
    // Set before the write is tried, so the window is told of a change even when the Dock refuses
    // the value.
    m_changed = true;
    auto write = dock.writeSetting(k, value);
    const Outcome written = co_await write;
    if (!written.ok()) {
        // The setting's key and the wanted value come first and the reason follows when there is
        // one, as in "The Dock did not take size = 64."
        err(QStringLiteral("The Dock did not take %1 = %2.").arg(QLatin1String(k.tweakKey), value.toString()) +
            (written.message.isEmpty() ? QString() : QLatin1Char(' ') + written.message));
        co_return kFailed;
    }
    co_return report(written);
}

// The present mode is read under the lock, so no other Baylo that honours the lock can switch it
// between this look and the switch.
QCoro::Task<int> Session::mode(Mode wanted)
{
    if (!co_await holdTheDock())
        co_return kFailed;
    const DockKey& k = dockKey(DockSetting::mode);
    // Stays empty when the mode could not be read. An empty optional equals no mode, so the switch
    // is then tried rather than skipped.
    std::optional<Mode> now;
    if (m_core.dock().backend().kind() == DockKind::mac) {
        const QString tag = QLatin1String(k.syncTag);
        const QString command = readCommand(k);
        const CommandResult read = co_await runCommand(tag, command);
        if (read.ok)
            now = fieldValue(k, read.out).value<Mode>();
    } else {
        auto read = m_core.dock().sync();
        co_await read;
        if (m_core.dock().dockProblem().isEmpty())
            now = m_core.dock().mode();
    }
    // Being there already is success, and m_changed stays false, so the window hears that the
    // operation ended without a change.
    if (now == wanted) {
        err(wanted == Mode::minimal ? QStringLiteral("The Dock is in Minimal mode already.")
                                    : QStringLiteral("The Dock is in Normal mode already."));
        co_return kSucceeded;
    }
    m_changed = true;
    // Starts one of two different operations; both give an Outcome, so the line below can report
    // either.
    auto sw = wanted == Mode::minimal ? m_core.dock().switchToMinimal() : m_core.dock().switchToNormal();
    co_return report(co_await sw);
}

QCoro::Task<int> Session::spacer()
{
    if (!co_await holdTheDock())
        co_return kFailed;
    // Set once the lock is held and just before the work starts, so that giving up the wait counts
    // as no change.
    m_changed = true;
    auto add = m_core.dock().addSpacer();
    co_return report(co_await add);
}

QCoro::Task<int> Session::reset()
{
    // Asked before the lock is taken: the window and other commands must not wait on the user's answer.
    auto asked = m_core.dock().confirmFactoryReset();
    // A no ends the command before the window was told of a start, so the destructor has nothing
    // to send. The text makes the exit status kFailed.
    if (!co_await asked)
        co_return report(Outcome::nothing(), QStringLiteral("Nothing was reset."));
    if (!co_await holdTheDock())
        co_return kFailed;
    auto reset = m_core.dock().resetToFactory();
    const Outcome outcome = co_await reset;
    // Set after the operation, unlike in most commands, because the reset itself can still come
    // back cancelled.
    m_changed = !outcome.cancelled();
    co_return report(outcome, QStringLiteral("Nothing was reset."));
}

QCoro::Task<int> Session::presetList(bool json)
{
    auto list = m_core.presets().loadList();
    co_await list;
    // An empty list prints an empty array as JSON and nothing at all as text; both are success.
    if (json) {
        Tweaks array = Tweaks::array();
        for (const Preset& p : m_core.presets().presets())
            array.push_back(p.toJson());
        out(QString::fromUtf8(encodeJson(array)));
    } else {
        // The date is cut to its first 16 characters, which for yyyy-MM-ddTHH:mm:ss drops the
        // seconds, and its T becomes a space.
        for (const Preset& p : m_core.presets().presets())
            // One line per preset, whatever an older index holds: a tab or newline would break the columns.
            out(escapeControls(p.id()) + QLatin1Char('\t') +
                escapeControls(p.date().left(16).replace(QLatin1Char('T'), QLatin1Char(' '))) + QLatin1Char('\t') +
                QString::number(p.appCount()) + QStringLiteral(" apps\t") + escapeControls(p.name()));
    }
    co_return kSucceeded;
}

// Saving takes the lock although it writes a preset: the Dock is read here, and a change by
// another Baylo halfway through would give a preset that mixes two states.
QCoro::Task<int> Session::presetSave(QString name)
{
    if (!co_await holdTheDock())
        co_return kFailed;
    // The tweaks come from the state, which holds the Dock's values only once it has read them.
    auto sync = m_core.dock().sync();
    co_await sync;
    auto list = m_core.presets().loadList();
    co_await list;
    // save takes no name; it gets one through askName. The name therefore has to be set before
    // save is called.
    m_dialogs.name = name;
    m_changed = true;
    auto save = m_core.presets().save();
    co_return report(co_await save);
}

// The preset is looked up before the lock is taken, so a mistyped name fails at once instead of
// after a wait for another program.
QCoro::Task<int> Session::presetLoad(QString nameOrId)
{
    auto named = presetNamed(nameOrId);
    const Preset preset = co_await named;
    if (!co_await holdTheDock())
        co_return kFailed;
    m_changed = true;
    auto load = m_core.presets().load(preset);
    co_return report(co_await load);
}

// Takes no lock, since a stored preset is removed and the Dock is left as it is. The question
// comes from within remove, through the terminal dialogs.
QCoro::Task<int> Session::presetDelete(QString nameOrId)
{
    auto named = presetNamed(nameOrId);
    const Preset preset = co_await named;
    auto remove = m_core.presets().remove(preset);
    const Outcome outcome = co_await remove;
    // Known only afterwards, since remove may end with a no. A failure counts as a change, as part
    // of the work may have been done.
    m_changed = !outcome.cancelled();
    co_return report(outcome, QStringLiteral("Nothing was deleted."));
}

// Only the old name is looked up, by id or name. The new one has been checked for being blank by
// the handler and goes to rename as typed.
QCoro::Task<int> Session::presetRename(QString nameOrId, QString name)
{
    auto named = presetNamed(nameOrId);
    const Preset preset = co_await named;
    m_changed = true;
    auto rename = m_core.presets().rename(preset, name);
    co_return report(co_await rename);
}

// `form` chooses between the preset file, the shell script and the configuration profile; the
// steps here are the same for the three.
QCoro::Task<int> Session::presetExport(QString nameOrId, QString path, PresetExport form)
{
    auto named = presetNamed(nameOrId);
    const Preset preset = co_await named;
    m_changed = true; // the log
    auto exported = m_core.transfer().exportPreset(preset, path, form);
    co_return report(co_await exported);
}

QCoro::Task<int> Session::presetImport(QString path)
{
    // Loaded before the import, because the new preset joins this list and its name may have to
    // give way to one that is taken.
    auto list = m_core.presets().loadList();
    co_await list;
    m_changed = true;
    // Stays empty unless importPreset fills it in, so it tells whether there is a new preset to
    // print.
    std::optional<Preset> imported;
    auto import = m_core.transfer().importPreset(path, &imported);
    const Outcome outcome = co_await import;
    // The id comes first and a tab follows, so a script can cut it off and pass it to `preset
    // load`. The outcome's message goes to standard error and does not disturb this line.
    if (imported)
        out(imported->id() + QLatin1Char('\t') + imported->name());
    co_return report(outcome);
}

// Does one of three things: empties the log, prints it, or prints it and goes on watching the
// file. The handler has refused --follow together with --clear, so the early return for clear
// drops nothing.
QCoro::Task<int> Session::log(bool follow, bool clear)
{
    if (clear) {
        m_changed = true;
        auto cleared = ActivityLog::clear();
        co_await cleared;
        co_return kSucceeded;
    }
    // What this command prints is the log itself, not a copy of it on standard error.
    QObject::disconnect(ActivityLog::notifier(), nullptr, &m_core, nullptr);
    auto load = ActivityLog::load();
    co_await load;
    // Lines another program put in the file reach the terminal as text, never as its controls.
    for (const QString& line : ActivityLog::lines())
        out(escapeControls(line));
    if (!follow)
        co_return kSucceeded;

    // `offset` is how many bytes of the file have been dealt with. It starts at the file's present
    // size, so the loop prints what is appended from then on.
    QFile file(ActivityLog::filePath());
    qint64 offset = QFileInfo(file).size();
    // The beginning of a line whose end has not been written yet. It is kept as bytes, so a UTF-8
    // character split between two reads is whole again before it is decoded.
    QByteArray partial;
    // Has no way out of its own: the command runs until the user interrupts it, which is why no
    // co_return follows.
    for (;;) {
        auto wait = pause(kFollowInterval);
        co_await wait;
        // A new QFileInfo on each turn, because a QFileInfo keeps what it has read and a reused
        // one would go on giving the old size.
        const qint64 size = QFileInfo(file).size();
        // A log only grows by appending, so a smaller size means that its content is new. The
        // unfinished line belonged to the old content and goes too.
        if (size < offset) {
            offset = 0; // cleared or replaced
            partial.clear();
        }
        // Only a file of this user's: another may plant one at the shared path at any time.
        if (size == offset || QFileInfo(file).isSymLink() || QFileInfo(file).ownerId() != ::geteuid() ||
            !file.open(QIODevice::ReadOnly))
            continue;
        // The file is opened afresh on each round and starts at byte 0, so the part already
        // printed has to be skipped.
        file.seek(offset);
        // With offset 1000 and size 1240 this asks for 240 bytes. What is appended after the size
        // was taken waits for the next round.
        partial += file.read(size - offset);
        file.close();
        offset = size;
        // Everything up to the last newline is complete. Without one there is nothing to print
        // yet, and the bytes stay in `partial`.
        const qsizetype end = partial.lastIndexOf('\n');
        if (end < 0)
            continue;
        // The last newline itself is left out, or the split would end in an empty line. From
        // "a\nb\nc" come the lines a and b.
        const QStringList lines = QString::fromUtf8(partial.left(end)).split(QLatin1Char('\n'));
        for (const QString& line : lines)
            out(escapeControls(line));
        // Removes the printed lines and the newline after them; in the example above just "c" is
        // left.
        partial.remove(0, end + 1);
    }
}

// Undo and redo differ in the one call below. Both write to the Dock, so both need the lock.
QCoro::Task<int> Session::step(bool forward)
{
    if (!co_await holdTheDock())
        co_return kFailed;
    m_changed = true;
    auto stepped = forward ? m_core.history().redo() : m_core.history().undo();
    co_return report(co_await stepped);
}

QCoro::Task<int> Session::history(bool json)
{
    // Read from the folder the history is kept in, without a sync, so this works even when the
    // Dock cannot be read.
    const Journal journal = readJournal(historyFolder());
    if (json) {
        out(QString::fromUtf8(encodeJournal(journal)));
        co_return kSucceeded;
    }
    // Time, a tab and the label, with the T of the time made a space. Both are escaped so that one
    // entry stays one line with two columns.
    const auto line = [](const HistoryEntry& e) {
        return escapeControls(QString(e.time).replace(QLatin1Char('T'), QLatin1Char(' '))) + QLatin1Char('\t') +
               escapeControls(e.label);
    };
    // The journal holds the oldest entry first, so it is walked backwards: A, B, C is printed as
    // C, B, A. The first line is thus the change the next `baylo undo` takes back.
    for (qsizetype i = journal.undo.size() - 1; i >= 0; --i)
        out(line(journal.undo[i]));
    // The heading appears only when there is something to redo, so a script that finds it knows
    // that entries follow.
    if (!journal.redo.isEmpty()) {
        out(QStringLiteral("redo:"));
        for (qsizetype i = journal.redo.size() - 1; i >= 0; --i)
            out(line(journal.redo[i]));
    }
    co_return kSucceeded;
}

namespace {

// Conditions and action are written as text in the form `rules add` uses, next to a sentence for
// people. The position counts from 1, as `rules remove` expects it.
QJsonObject ruleJson(const SwitchRule& r, int position)
{
    return {{QStringLiteral("position"), position},
            {QStringLiteral("name"), r.name},
            {QStringLiteral("when"), conditionsText(r.when)},
            {QStringLiteral("then"), actionText(r.then)},
            {QStringLiteral("sentence"), ruleSentence(r)}};
}

// The pause is set in UTC by rulesPause, while the user thinks in local time.
QString localTime(const QDateTime& t) { return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

// The displays as the platform's own tool lists them; none where it has no tool (no X display, say).
QCoro::Task<QList<DisplayInfo>> displaysNow()
{
    // Stays empty when the tool fails or there is none to ask. rulesCheck carries on with an empty
    // list and does not treat it as an error.
    QList<DisplayInfo> displays;
#ifdef Q_OS_MACOS
    // Asked for as data and not as text, since the output is JSON that displaysFromSystemProfiler
    // decodes itself.
    auto read =
        runCommandForData(QStringLiteral("rules-d"), QStringLiteral("system_profiler SPDisplaysDataType -json"));
    const CommandResult r = co_await read;
    if (r.ok)
        displays = displaysFromSystemProfiler(r.data);
#else
    // xrandr talks to an X server, which it finds through DISPLAY; without the variable there is
    // none to ask and the command is not run.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        auto read = runCommand(QStringLiteral("rules-d"), QStringLiteral("xrandr --listmonitors"));
        const CommandResult r = co_await read;
        if (r.ok)
            displays = displaysFromXrandr(r.out);
    }
#endif
    co_return displays;
}

} // namespace

// Prints the stored rules without looking at whether they match now; rulesCheck does that.
QCoro::Task<int> Session::rulesList(bool json)
{
    const StoredRules stored = storedRules();
    const auto paused = rulesPausedUntil();
    if (json) {
        QJsonArray list;
        // The index counts from 0 and the printed position from 1, so the first rule is rule 1.
        for (int i = 0; i < stored.rules.size(); ++i)
            list.append(ruleJson(stored.rules[i], i + 1));
        // pausedUntil is present either way and is null when no pause is on, so a reader can tell
        // that from a missing key.
        QJsonObject o{
            {QStringLiteral("rules"), list},
            {QStringLiteral("pausedUntil"), paused ? QJsonValue(paused->toString(Qt::ISODate)) : QJsonValue()}};
        out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)).trimmed());
        co_return kSucceeded;
    }
    for (int i = 0; i < stored.rules.size(); ++i) {
        const SwitchRule& r = stored.rules[i];
        out(QStringLiteral("%1\t%2\t%3\t%4")
                .arg(i + 1)
                .arg(escapeControls(conditionsText(r.when)), escapeControls(actionText(r.then)),
                     escapeControls(r.name)));
    }
    // This and the note on the pause go to standard error, so the columns on standard output hold
    // rules and nothing else.
    if (!stored.unreadable.isEmpty())
        err(QStringLiteral("%1 stored rule(s) could not be read and are kept as they are")
                .arg(stored.unreadable.size()));
    if (paused)
        err(QStringLiteral("Rules are paused until %1").arg(localTime(*paused)));
    co_return kSucceeded;
}

// Checks the conditions, the action and the name in turn and stores nothing until they have
// passed. A mistake in them leaves the stored rules untouched.
QCoro::Task<int> Session::rulesAdd(QString when, QString then, QString name)
{
    // The parser gives back either the conditions or a QString with what is wrong; the same goes
    // for parseAction below. Once the text has been ruled out, std::get can take the value.
    auto conditions = parseConditions(when);
    if (auto* problem = std::get_if<QString>(&conditions))
        usage(*problem);
    auto action = parseAction(then);
    if (auto* problem = std::get_if<QString>(&action))
        usage(*problem);
    // Holds the unreadable rules next to the readable ones. The whole object goes back to
    // storeRules, so that the former are not dropped by adding a rule.
    StoredRules stored = storedRules();
    name = name.trimmed();
    // A rule may go without a name, so an empty one skips the check. A given name has to fit on
    // one line, because `rules list` prints one rule a line.
    if (const QString problem = name.isEmpty() ? QString() : oneLineNameProblem(name, QStringLiteral("A rule's name"));
        !problem.isEmpty())
        usage(QStringLiteral("--name: ") + problem);
    // Compared without regard to case, as rulesRemove does. With "Desk" and "desk" both stored,
    // removing by name would reach only the first. Rules without a name do not clash.
    for (const SwitchRule& r : stored.rules) {
        if (!name.isEmpty() && r.name.compare(name, Qt::CaseInsensitive) == 0)
            usage(QStringLiteral("a rule is already called “%1”").arg(name));
    }
    const SwitchRule rule{name, std::get<QList<RuleCondition>>(conditions), std::get<RuleAction>(action)};
    // A missing preset is a warning and no error: the rule is stored all the same. The test goes
    // by name, so an id does not count as a preset's name here.
    if (rule.then.kind == RuleAction::Kind::loadPreset) {
        auto list = m_core.presets().loadList();
        co_await list;
        if (m_core.presets().named(rule.then.preset).isEmpty())
            err(QStringLiteral("No preset is called “%1” yet: the rule does nothing until one is.")
                    .arg(rule.then.preset));
    }
    // A new rule goes to the end. Rules are tried in order and the first match wins, so it acts
    // only where none of the earlier ones match.
    stored.rules.append(rule);
    if (!storeRules(stored)) {
        err(QStringLiteral("The rule could not be stored: the preferences refused it."));
        co_return kFailed;
    }
    // Set once the rules are stored; a refusal leaves it false, as nothing is different then.
    m_changed = true;
    // The size after the append is the new rule's position, the number `rules remove` takes.
    out(QStringLiteral("Rule %1 added: %2").arg(stored.rules.size()).arg(ruleSentence(rule)));
    co_return kSucceeded;
}

// Takes a position or a name. Whatever reads as a whole number is a position, so a rule named "2"
// has to be removed by its place in the list.
QCoro::Task<int> Session::rulesRemove(QString which)
{
    StoredRules stored = storedRules();
    bool isNumber = false;
    const int position = which.toInt(&isNumber);
    qsizetype index = -1;
    if (isNumber) {
        // With three rules 1 to 3 are accepted, and 0 or 4 is a usage error. The check also keeps
        // takeAt below within the list.
        if (position < 1 || position > stored.rules.size())
            usage(QStringLiteral("there is no rule %1 (there are %2)").arg(which).arg(stored.rules.size()));
        index = position - 1;
    } else {
        // The condition on index ends the search at the first match.
        for (qsizetype i = 0; i < stored.rules.size() && index < 0; ++i) {
            if (stored.rules[i].name.compare(which.trimmed(), Qt::CaseInsensitive) == 0)
                index = i;
        }
        // An unknown name is a failed command, kFailed, whereas a number out of range is a wrong
        // call, kUsage.
        if (index < 0) {
            err(QStringLiteral("No rule is called “%1”.").arg(which));
            co_return kFailed;
        }
    }
    // takeAt removes the rule and hands it over, so its title can still be printed. The rules
    // after it move up by one position.
    const SwitchRule gone = stored.rules.takeAt(index);
    if (!storeRules(stored)) {
        err(QStringLiteral("The rules could not be stored: the preferences refused them."));
        co_return kFailed;
    }
    m_changed = true;
    out(QStringLiteral("Removed: %1").arg(ruleTitle(gone)));
    co_return kSucceeded;
}

// Starts and ends a pause with the same code. The pause is stored as the moment it ends, so it
// runs out without anything having to clear it.
QCoro::Task<int> Session::rulesPause(std::optional<int> minutes)
{
    // 60 minutes become 3600 seconds added to the present time in UTC, so a change of the time
    // zone or of summer time does not stretch the pause.
    const std::optional<QDateTime> until =
        minutes ? std::optional(QDateTime::currentDateTimeUtc().addSecs(qint64(*minutes) * 60)) : std::nullopt;
    if (!pauseRules(until)) {
        err(QStringLiteral("The pause could not be stored: the preferences refused it."));
        co_return kFailed;
    }
    m_changed = true;
    out(until ? QStringLiteral("Rules paused until %1").arg(localTime(*until)) : QStringLiteral("Rules act again"));
    co_return kSucceeded;
}

// Goes through the known actions and looks each one up in what is stored, so actions without keys
// are listed too.
QCoro::Task<int> Session::shortcutsList(bool json)
{
    const StoredShortcuts stored = storedShortcuts();
    // A warning, not an end: the listing follows, with no keys to show, and the exit status is
    // success.
    if (stored.damaged)
        err(QStringLiteral("The kept shortcuts cannot be read; they are left as they are, and none is shown."));
    if (json) {
        QJsonArray list;
        for (const ShortcutAction& a : shortcutActions()) {
            const QString id = QLatin1String(a.id);
            QJsonObject o{{QStringLiteral("action"), id}, {QStringLiteral("label"), QString::fromUtf8(a.label)}};
            // An action without readable keys gets null. If something is stored for it that cannot
            // be read, the raw text follows as a further entry.
            o.insert(QStringLiteral("keys"),
                     stored.keys.contains(id) ? QJsonValue(shortcutText(stored.keys[id])) : QJsonValue());
            if (stored.unreadable.contains(id))
                o.insert(QStringLiteral("unreadable"), stored.raw.value(id));
            list.append(o);
        }
        out(QString::fromUtf8(
                QJsonDocument(QJsonObject{{QStringLiteral("shortcuts"), list}}).toJson(QJsonDocument::Indented))
                .trimmed());
        co_return kSucceeded;
    }
    for (const ShortcutAction& a : shortcutActions()) {
        const QString id = QLatin1String(a.id);
        // Readable keys come first, then the mark for an entry that cannot be read, then "none".
        // The middle case keeps a damaged entry from looking like an action that was never given
        // keys.
        const QString keys = stored.keys.contains(id)         ? shortcutText(stored.keys[id])
                             : stored.unreadable.contains(id) ? QStringLiteral("unreadable")
                                                              : QStringLiteral("none");
        out(id + QLatin1Char('\t') + keys + QLatin1Char('\t') + QString::fromUtf8(a.label));
    }
    // The count goes to standard error and the table stays as it is; the marked rows show which
    // actions are meant.
    if (!stored.unreadable.isEmpty())
        err(QStringLiteral("%1 stored shortcut(s) could not be read and are kept as they are; `baylo shortcuts set` "
                           "replaces one")
                .arg(stored.unreadable.size()));
    co_return kSucceeded;
}

// Serves `shortcuts set` and `shortcuts clear`: without typed keys the action ends up with none.
QCoro::Task<int> Session::shortcutsSet(QString action, std::optional<QString> typed)
{
    // Looked up before anything else, because the label in the messages below comes from this
    // entry. An unknown action is answered with the ids that exist.
    const ShortcutAction* a = shortcutAction(action);
    if (!a) {
        QStringList ids;
        for (const ShortcutAction& one : shortcutActions())
            ids.append(QLatin1String(one.id));
        usage(QStringLiteral("there is no action “%1” (actions: %2)").arg(escapeControls(action), ids.join(u", ")));
    }
    // Stays empty for a clear, and that emptiness is what tells storeShortcut to take the keys
    // away.
    std::optional<ShortcutKeys> keys;
    if (typed) {
        const auto parsed = parseShortcut(*typed);
        if (const auto* problem = std::get_if<QString>(&parsed))
            usage(escapeControls(*problem));
        keys = std::get<ShortcutKeys>(parsed);
        // Keys that already belong to an action are refused, and the message names that action and
        // its id, which `shortcuts clear` takes. The check comes before the store, so a clash
        // changes nothing.
        if (const auto holder = shortcutHolder(storedShortcuts(), *keys, action))
            usage(QStringLiteral("%1 is already the shortcut of “%2” (%3)")
                      .arg(shortcutText(*keys), QLatin1String(shortcutAction(*holder)->label), *holder));
    }
    // The result is a reason for failure and nothing on success, the other way round from
    // storeRules, which returns true when it worked.
    if (const auto problem = storeShortcut(action, keys)) {
        err(QStringLiteral("The shortcut could not be kept: %1.").arg(*problem));
        co_return kFailed;
    }
    m_changed = true;
    if (keys) {
        out(QStringLiteral("%1: %2").arg(QLatin1String(a->label), shortcutText(*keys)));
        // On standard error, so that standard output holds just the action and its keys.
        err(QStringLiteral("The running Baylo takes the key (from now on, or when it next starts)."));
    } else {
        out(QStringLiteral("%1: none").arg(QLatin1String(a->label)));
    }
    co_return kSucceeded;
}

// Shows what the rules would make of this moment and applies nothing, so it takes no lock and
// leaves m_changed alone.
QCoro::Task<int> Session::rulesCheck(bool json)
{
    auto reading = displaysNow();
    QList<DisplayInfo> displays = co_await reading;
    // The list is moved into the context, so from here on context.displays is the one to read. The
    // time is taken after the displays have been read and so belongs to the moment the rules are
    // tried.
    const RuleContext context{std::move(displays), QTime::currentTime()};
    const StoredRules stored = storedRules();
    // An index from 0, or nothing when no rule matches; printing adds 1. A pause does not change
    // the result, it is reported beside it.
    const std::optional<int> match = firstMatch(stored.rules, context);
    const auto paused = rulesPausedUntil();
    if (json) {
        QJsonArray displays;
        for (const DisplayInfo& d : context.displays)
            displays.append(QJsonObject{{QStringLiteral("name"), d.name},
                                        {QStringLiteral("width"), d.size.width()},
                                        {QStringLiteral("height"), d.size.height()}});
        QJsonObject o{
            {QStringLiteral("time"), context.time.toString(QStringLiteral("HH:mm"))},
            {QStringLiteral("displays"), displays},
            {QStringLiteral("rule"), match ? QJsonValue(ruleJson(stored.rules[*match], *match + 1)) : QJsonValue()},
            {QStringLiteral("pausedUntil"), paused ? QJsonValue(paused->toString(Qt::ISODate)) : QJsonValue()}};
        out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)).trimmed());
        co_return kSucceeded;
    }
    out(QStringLiteral("time\t%1").arg(context.time.toString(QStringLiteral("HH:mm"))));
    // Said in words, because an empty list is also what a missing or failed tool gives; without
    // the line it would look as if the question had been skipped.
    if (context.displays.isEmpty())
        out(QStringLiteral("displays\tnone seen from here (no display to ask)"));
    for (const DisplayInfo& d : context.displays)
        out(QStringLiteral("display\t%1\t%2×%3").arg(escapeControls(d.name)).arg(d.size.width()).arg(d.size.height()));
    out(match ? QStringLiteral("rule\t%1\t%2").arg(*match + 1).arg(escapeControls(ruleSentence(stored.rules[*match])))
              : QStringLiteral("rule\tnone matches"));
    if (paused)
        out(QStringLiteral("paused\tuntil %1").arg(localTime(*paused)));
    co_return kSucceeded;
}

// Reads the items of one user's Dock. Text is printed item by item, while JSON is gathered and
// printed once at the end, since an array has to be whole.
QCoro::Task<int> Session::itemsList(std::optional<ItemSection> section, bool json, DockUser user)
{
    auto read = m_core.items().read(user);
    const ItemsReading reading = co_await read;
    if (!reading.ok) {
        err(QStringLiteral("The Dock's items could not be read: ") + reading.error);
        co_return kFailed;
    }
    Tweaks array = Tweaks::array();
    for (const DockItem& i : reading.items) {
        // The position printed is the item's own, not a count of the lines shown, so it stays the
        // same with and without --section.
        if (section && i.section != *section)
            continue;
        if (!json) {
            // One column for where the item leads: its path, else its bundle id, else its URL. An
            // item that has none of them leaves the column empty, so the number of columns stays
            // the same.
            const QString where = !i.path.isEmpty() ? i.path : !i.bundleId.isEmpty() ? i.bundleId : i.url;
            out(QString::number(i.position) + QLatin1Char('\t') + sectionWord(i.section) + QLatin1Char('\t') +
                kindWord(i.kind) + QLatin1Char('\t') + escapeControls(i.label) + QLatin1Char('\t') +
                escapeControls(where));
            continue;
        }
        Tweaks o = Tweaks::object();
        o["section"] = sectionWord(i.section).toStdString();
        o["position"] = i.position;
        o["kind"] = kindWord(i.kind).toStdString();
        o["label"] = i.label.toStdString();
        // In JSON the three stay apart, and one that is empty is left out instead of being written
        // as an empty text.
        if (!i.path.isEmpty())
            o["path"] = i.path.toStdString();
        if (!i.bundleId.isEmpty())
            o["bundleId"] = i.bundleId.toStdString();
        if (!i.url.isEmpty())
            o["url"] = i.url.toStdString();
        // Present for items that carry folder options; the view, display and sort words are those
        // that `items add` takes.
        if (i.folder) {
            Tweaks options = Tweaks::object();
            options["view"] = viewWord(i.folder->view).toStdString();
            options["display"] = displayWord(i.folder->display).toStdString();
            options["sort"] = sortWord(i.folder->sort).toStdString();
            o["options"] = options;
        }
        array.push_back(o);
    }
    if (json)
        out(QString::fromUtf8(encodeJson(array)));
    co_return kSucceeded;
}

// Prints section and position, the two values `items remove --position N --section S` needs.
QCoro::Task<int> Session::itemsFind(QString label, std::optional<ItemSection> section, DockUser user)
{
    auto read = m_core.items().read(user);
    const ItemsReading reading = co_await read;
    if (!reading.ok) {
        err(QStringLiteral("The Dock's items could not be read: ") + reading.error);
        co_return kFailed;
    }
    // Narrowed before the lookup, so a label that is in both sections is found without doubt when
    // --section is given.
    QList<DockItem> matching;
    for (const DockItem& i : reading.items)
        if (!section || i.section == *section)
            matching.append(i);
    // No item or several with that label arrive as an ItemError. It is caught here to be reported
    // in its own words with kFailed, without the "baylo: " that run would put in front.
    try {
        // The same lookup a change makes.
        const DockItem item = findItem(matching, label);
        out(sectionWord(item.section) + QLatin1Char('\t') + QString::number(item.position));
        co_return kSucceeded;
    } catch (const ItemError& e) {
        err(QString::fromUtf8(e.what()));
        co_return kFailed;
    }
}

// Makes one edit on each target in turn, under one hold of the lock. The parameters are copies
// because the coroutine outlives the handler that built them.
QCoro::Task<int> Session::itemsChange(QString what, ItemEdit edit, QList<ItemTarget> targets, bool ask)
{
    // --all-users may find no home at all. This has to be first, since targets.first() below needs
    // an element.
    if (targets.isEmpty()) {
        err(QStringLiteral("No home there has Dock settings; nothing was changed."));
        co_return kFailed;
    }
    // True as soon as a Dock other than the caller's own is reached. Just one target that is the
    // user's own gives false, even when it was found by --all-users.
    const bool fleet = targets.size() > 1 || !targets.first().user.isSelf();
    // Asked before the lock is taken, as reset does.
    if (ask) {
        const QString title = QStringLiteral("Remove the Dock's items?");
        // The two texts differ in what they promise: undo brings back the user's own items, while
        // changes to other users' Docks are not in the history.
        const QString body =
            fleet ? QStringLiteral("Every item goes, from %1 Docks; undo cannot bring them back.").arg(targets.size())
                  : QStringLiteral("Every item goes; undo brings them back.");
        // Asked through the dialogs and not directly, so --yes is honoured here as in the other
        // destructive commands.
        auto question = m_dialogs.confirm(title, body, QStringLiteral("Remove"), ConfirmRole::Destructive);
        if (!co_await question)
            co_return report(Outcome::nothing(), QStringLiteral("Nothing was removed."));
    }
    if (!co_await holdTheDock())
        co_return kFailed;
    m_changed = true;
    // Remembers a failure while the loop goes on. If the second of three homes fails, the third is
    // still changed, and the exit status is kFailed at the end.
    int status = kSucceeded;
    for (const ItemTarget& target : targets) {
        auto change = m_core.items().change(what, edit, target);
        Outcome outcome = co_await change;
        // Each line says whose Dock it speaks of.
        if (fleet)
            outcome.message =
                (target.user.isSelf() ? QDir::homePath() : target.user.home()) + QStringLiteral(": ") + outcome.message;
        if (report(outcome) != kSucceeded)
            status = kFailed;
    }
    co_return status;
}

// What the item changes' help says of the options for other users' Docks.
#define FLEET_HELP                                                                                                     \
    "\n\nFor an admin: --home DIR changes the Dock of the user whose home DIR is; --all-users every home under\n"      \
    "--homes (/Users on a Mac) with Dock settings, and the template new accounts start from (--template).\n"           \
    "A user who is logged in gets the change through their own preferences and their Dock restarts (unless\n"          \
    "--no-restart); for one who is not, the settings file is replaced, keeping its owner and mode. Changes to\n"       \
    "other users' Docks are logged, not kept in the undo history."

// The command line: every command with its usage, its help and its handler, which checks what the parser
// cannot (a setting's name and value, a question that needs a terminal) and calls the operation.
// clang-format off
std::span<const Command> Session::table()
{
    // Built on first use and kept until the program ends, so the span commands() returns stays
    // valid. Handlers read arguments[0] without a test where the argument is declared as required:
    // the parser must have refused the call otherwise. They check first and then start the
    // operation, so a usage error comes before the lock. The help entry has no handler and has to
    // be answered before run would call one.
    static const std::vector<Command> table = {
        {"status", "status [--json]", "the mode, every setting and the app count",
         "Reads the Dock as the window's sync does and prints the mode, the number of tiles in the app section and\n"
         "every setting by its key. --json prints one object: {\"mode\", \"apps\", \"settings\"}.",
         {{"--json", "Prints one JSON object: mode, apps and settings."}}, {},
         [](Session& s, const Call& c) { return s.status(c.has("--json")); }},
        {"mode", "mode normal|minimal", "switch the Dock between Normal and Minimal mode",
         "The full switch, as the window's mode card makes it: Minimal backs up the pinned apps first, Normal\n"
         "restores them from that backup.",
         {}, {{"normal|minimal", Completion::modeWord}},
         [](Session& s, const Call& c) {
             // Case does not matter, so `baylo mode Minimal` works; the message quotes the word as
             // it was typed.
             const QString wanted = c.arguments[0].toLower();
             if (wanted != QLatin1String("normal") && wanted != QLatin1String("minimal"))
                 usage(QStringLiteral("the mode is normal or minimal, not \"%1\"").arg(c.arguments[0]));
             return s.mode(wanted == QLatin1String("minimal") ? Mode::minimal : Mode::normal);
         }},
        {"get", "get KEY", "print one setting",
         "Reads one setting from the Dock. KEY is a setting's key as `baylo status` prints it (size, pos,\n"
         "magnification, …) or its key in the Dock's domain (tilesize, orientation, …).",
         {}, {{"KEY", Completion::anySetting}},
         [](Session& s, const Call& c) { return s.get(settingNamed(c.arguments[0])); }},
        {"set", "set KEY VALUE", "change one setting",
         "Writes one setting and restarts the Dock, as the window's control does. The value is checked first:\n"
         "flags take true/false, sizes and timings a number within the control's range, choices one of their\n"
         "values. `baylo help set` lists them. The mode is changed with `baylo mode`.",
         {}, {{"KEY", Completion::setting}, {"VALUE", Completion::settingValue}},
         [](Session& s, const Call& c) {
             // `get` accepts the mode, but setting it is refused here: a switch involves the
             // pinned apps and their backup, which writing a single value would pass over.
             const DockKey& k = settingNamed(c.arguments[0]);
             if (k.rule == ReadRule::mode)
                 usage(QStringLiteral("the mode is changed with: baylo mode normal|minimal"));
             // Carries either an error or a value. Checking before the operation starts means that
             // a bad value neither waits for the lock nor reaches the Dock.
             const ParsedValue parsed = parseSettingValue(k, c.arguments[1]);
             if (!parsed.error.isEmpty())
                 usage(parsed.error);
             return s.set(k, parsed.value);
         }},
        {"spacer", "spacer", "add a spacer tile to the Dock's app section", "Adds one empty tile at the end of the app section.",
         {}, {},
         [](Session& s, const Call&) { return s.spacer(); }},
        {"reset", "reset [--yes]", "reset the Dock to factory defaults",
         "Removes every Dock setting, the pinned apps and the Normal-mode backup. Asks first on a terminal;\n"
         "elsewhere it needs --yes.",
         {}, {},
         [](Session& s, const Call& c) {
             // Without this test the question would be answered no by itself and the command would
             // say that nothing was reset. The usage error says what is needed instead.
             if (!c.assumeYes && !::isatty(STDIN_FILENO))
                 usage(QStringLiteral("reset asks before it removes everything; not on a terminal, pass --yes"));
             return s.reset();
         }},
        {"preset list", "preset list [--json]", "the saved presets, newest first",
         "One preset a line: id, date, app count and name, separated by tabs. --json prints the records.",
         {{"--json", "Prints the records as JSON."}}, {},
         [](Session& s, const Call& c) { return s.presetList(c.has("--json")); }},
        {"preset save", "preset save NAME", "save the Dock as a new preset", "Saves the Dock's apps and settings under NAME.",
         {}, {{"NAME"}},
         [](Session& s, const Call& c) {
             // A name of spaces alone would show as an empty column in `preset list`. The name
             // itself is passed on untrimmed.
             if (c.arguments[0].trimmed().isEmpty())
                 usage(QStringLiteral("a preset needs a name"));
             return s.presetSave(c.arguments[0]);
         }},
        {"preset load", "preset load NAME-OR-ID", "replace the Dock with a preset", "Loads a preset's apps and settings into the Dock.",
         {}, {{"NAME-OR-ID", Completion::preset}},
         [](Session& s, const Call& c) { return s.presetLoad(c.arguments[0]); }},
        {"preset delete", "preset delete NAME-OR-ID [--yes]", "delete a preset",
         "Deletes a preset for good. Asks first on a terminal; elsewhere it needs --yes.",
         {}, {{"NAME-OR-ID", Completion::preset}},
         [](Session& s, const Call& c) {
             // The same rule as for reset: with nobody to ask, the consent has to be in the
             // command.
             if (!c.assumeYes && !::isatty(STDIN_FILENO))
                 usage(QStringLiteral("delete asks before it removes a preset; not on a terminal, pass --yes"));
             return s.presetDelete(c.arguments[0]);
         }},
        {"preset rename", "preset rename NAME-OR-ID NEW-NAME", "give a preset a new name", "Keeps its apps and settings.",
         {}, {{"NAME-OR-ID", Completion::preset}, {"NEW-NAME"}},
         [](Session& s, const Call& c) {
             if (c.arguments[1].trimmed().isEmpty())
                 usage(QStringLiteral("a preset needs a name"));
             return s.presetRename(c.arguments[0], c.arguments[1]);
         }},
        {"preset export", "preset export NAME-OR-ID [--script|--profile] FILE", "write a preset to a file",
         "Without an option FILE is one self-describing preset file for `baylo preset import` on any Mac.\n"
         "--script writes a POSIX shell script that applies the preset's settings with `defaults`;\n"
         "--profile writes a configuration profile (an XML property list with a payload for com.apple.dock) for\n"
         "device-management services. Both carry the preset's items (persistent-apps and persistent-others),\n"
         "without what ties them to this Mac (their ids, bookmarks and file dates), which the Dock there makes again.",
         {{"--script", "Writes a POSIX shell script that applies the settings with defaults."},
          {"--profile", "Writes a configuration profile for device-management services."}},
         {{"NAME-OR-ID", Completion::preset}, {"FILE", Completion::file}},
         [](Session& s, const Call& c) {
             // Both options are read first so that giving the two is an error, and not a silent
             // choice of one.
             const bool script = c.has("--script");
             const bool profile = c.has("--profile");
             if (script && profile)
                 usage(QStringLiteral("--script and --profile write different files; choose one"));
             return s.presetExport(c.arguments[0], c.arguments[1],
                                   script    ? PresetExport::script
                                   : profile ? PresetExport::profile
                                             : PresetExport::file);
         }},
        {"preset import", "preset import FILE", "add a preset from an exported file",
         "Checks the whole file first, gives the preset a new id and, should the name be taken, a name with\n"
         "\" (2)\" appended. Prints the new preset's id and name.",
         {}, {{"FILE", Completion::file}},
         [](Session& s, const Call& c) { return s.presetImport(c.arguments[0]); }},
        {"log", "log [--follow] [--clear]", "print the activity log",
         "Prints the last 400 lines of the activity log. --follow keeps printing lines as they are written\n"
         "(Ctrl+C ends it); --clear empties the log.",
         {{"--follow,-f", "Keeps printing lines as they are written."}, {"--clear", "Empties the log."}}, {},
         [](Session& s, const Call& c) {
             const bool follow = c.has("--follow");
             const bool clear = c.has("--clear");
             // Clearing ends the command at once, so --follow would have no effect; saying so is
             // clearer than ignoring it.
             if (follow && clear)
                 usage(QStringLiteral("--follow and --clear do not go together"));
             return s.log(follow, clear);
         }},
        {"undo", "undo", "take back the last change to the Dock",
         "Brings back the Dock as it was before the newest change in the history (a setting, a reset, a mode\n"
         "switch, a spacer, a preset load), whichever Baylo made it. `baylo redo` brings the change back.",
         {}, {},
         [](Session& s, const Call&) { return s.step(false); }},
        {"redo", "redo", "bring back the change the last undo took back", "The Dock as it was before that undo.",
         {}, {},
         [](Session& s, const Call&) { return s.step(true); }},
        {"history", "history [--json]", "the changes that can be undone, newest first",
         "One change a line: time and label, tab-separated; what redo would bring back follows under \"redo:\".\n"
         "--json prints the journal: {\"undo\": [...], \"redo\": [...]}, oldest first, each with time, label and file.\n"
         "Snapshots are kept only while \"Keep undo history\" is on in the window.",
         {{"--json", "Prints the journal as JSON."}}, {},
         [](Session& s, const Call& c) { return s.history(c.has("--json")); }},
        {"rules list", "rules list [--json]", "the rules that switch the Dock by themselves",
         "One rule a line, in the order they are tried: position, conditions, action and name, tab-separated.\n"
         "--json prints {\"rules\": [...], \"pausedUntil\": ...}, each rule with its sentence.",
         {{"--json", "Prints the rules as JSON."}}, {},
         [](Session& s, const Call& c) { return s.rulesList(c.has("--json")); }},
        {"rules add", "rules add --when COND[,COND...] --then ACTION [--name TEXT]", "add a rule",
         "A rule loads a preset or switches the mode when all its conditions hold. Conditions: displays=N,\n"
         "displays>=N, display=NAME, display!=NAME (names as `baylo rules check` shows them) and\n"
         "time=HH:MM-HH:MM (local time; it may pass midnight). Actions: load=NAME, mode=minimal, mode=normal.\n"
         "The running Baylo tries the rules in order when the displays change (once they settle) and when a\n"
         "time window opens or closes, and applies the first that matches, once.",
         {{"--when", "The conditions, separated by commas.", true},
          {"--then", "The action: load=NAME, mode=minimal or mode=normal.", true},
          {"--name", "A name to show and remove the rule by.", true}},
         {},
         [](Session& s, const Call& c) {
             // The table marks these options as taking a value, not as required, so their absence
             // has to be caught here.
             if (!c.has("--when") || !c.has("--then"))
                 usage(QStringLiteral("a rule needs --when and --then"));
             return s.rulesAdd(c.options.value(QStringLiteral("--when")), c.options.value(QStringLiteral("--then")),
                               c.options.value(QStringLiteral("--name")));
         }},
        {"rules remove", "rules remove N|NAME", "remove a rule", "Removes the rule at position N, or the one called NAME.",
         {}, {{"N|NAME"}},
         [](Session& s, const Call& c) { return s.rulesRemove(c.arguments[0]); }},
        {"rules pause", "rules pause [MINUTES]", "stop the rules acting for a while",
         "The rules do not act for MINUTES (60 unless given); the displays and the time are still followed, so\n"
         "nothing acts on a change made meanwhile.",
         {}, {{"MINUTES", Completion::none, true}},
         [](Session& s, const Call& c) {
             // An hour unless a number is given. The upper limit is a week: 7 * 24 * 60 = 10080
             // minutes.
             int minutes = 60;
             if (!c.arguments.isEmpty()) {
                 bool ok = false;
                 minutes = c.arguments[0].toInt(&ok);
                 // Words such as "1h" do not convert and leave ok false; zero, negative numbers
                 // and anything above 10080 are refused with the same message.
                 if (!ok || minutes < 1 || minutes > 7 * 24 * 60)
                     usage(QStringLiteral("MINUTES is a whole number from 1 to 10080, not %1").arg(c.arguments[0]));
             }
             return s.rulesPause(minutes);
         }},
        {"rules resume", "rules resume", "let the rules act again", "Ends a pause.", {}, {},
         [](Session& s, const Call&) { return s.rulesPause(std::nullopt); }},
        {"rules check", "rules check [--json]", "the displays and time as Baylo sees them, and the rule that applies",
         "Prints the time, each display with its name and size, and the first rule that matches now. Changes\n"
         "nothing. Without a display to ask (no X display here), no display is seen.",
         {{"--json", "Prints the context and the rule as JSON."}}, {},
         [](Session& s, const Call& c) { return s.rulesCheck(c.has("--json")); }},
        {"shortcuts list", "shortcuts list [--json]", "the global shortcuts and their keys",
         "One action a line: its id, its keys (\"none\" when it has none) and what it does, tab-separated.\n"
         "--json prints {\"shortcuts\": [...]}, each with action, label and keys (null for none). None is set\n"
         "until you set one, so that Baylo never takes a key you use elsewhere.",
         {{"--json", "Prints the shortcuts as JSON."}}, {},
         [](Session& s, const Call& c) { return s.shortcutsList(c.has("--json")); }},
        {"shortcuts set", "shortcuts set ACTION KEYS", "give an action a global shortcut",
         "Keeps KEYS as ACTION's shortcut: toggle-mode (Minimal/Normal), next-preset (the preset after the one\n"
         "last loaded), undo, show-window (show or hide it). KEYS is one key with Ctrl, Alt or Meta, written as\n"
         "Ctrl+Alt+M; Ctrl is the Command key on a Mac, and F1-F24 may stand alone. Two actions never share\n"
         "keys. The running Baylo takes the key; where another program has it, its window says so.",
         {}, {{"ACTION", Completion::shortcutAction}, {"KEYS"}},
         [](Session& s, const Call& c) { return s.shortcutsSet(c.arguments[0], c.arguments[1]); }},
        {"shortcuts clear", "shortcuts clear ACTION", "take an action's global shortcut away",
         "ACTION has no shortcut any more; the running Baylo lets the key go.", {},
         {{"ACTION", Completion::shortcutAction}},
         [](Session& s, const Call& c) { return s.shortcutsSet(c.arguments[0], std::nullopt); }},
        {"items list", "items list [--section apps|others] [--json] [--home DIR]", "the Dock's items, left to right",
         "One item a line: position (from 1 within its section), section, kind, label, and its path, bundle id\n"
         "or URL, separated by tabs. Sections: apps (left of the divider) and others (right of it). Kinds: app,\n"
         "file, folder, url, spacer, small-spacer, flex-spacer. --json prints an array of objects: section,\n"
         "position, kind, label, and path, bundleId, url and a folder's options where they apply. --home reads\n"
         "the Dock of the user whose home that is.",
         {{"--section", "Only the items of this section: apps or others.", true},
          {"--json", "Prints the items as JSON."}, fleetOptions().front()},
         {},
         [](Session& s, const Call& c) { return s.itemsList(sectionOption(c), c.has("--json"), userOption(c)); }},
        {"items find", "items find LABEL [--section apps|others] [--home DIR]", "where an item is",
         "Prints the section and position of the item called LABEL: the exact label first, else the label\n"
         "whatever its case. Exit status 1 when there is none, or several.",
         {{"--section", "Looks only in this section: apps or others.", true}, fleetOptions().front()},
         {{"LABEL"}},
         [](Session& s, const Call& c) { return s.itemsFind(c.arguments[0], sectionOption(c), userOption(c)); }},
        {"items add",
         "items add PATH-OR-URL|--spacer [KIND] [--label TEXT] [--section apps|others] [--position N|beginning|end | "
         "--after LABEL | --before LABEL] [--view VIEW] [--display DISPLAY] [--sort ORDER] [--replacing LABEL] "
         "[--home DIR | --all-users [--homes DIR] [--template DIR]] [--no-restart]",
         "add an app, a folder, a file, a link or a spacer",
         "Adds an item at the end of its section, or where --position, --after or --before say. An app goes to\n"
         "apps, a folder, a file or a URL to others, unless --section says otherwise. An item already in the\n"
         "Dock is not added twice, unless --replacing names it: the new item then takes its place. A folder\n"
         "takes a view (automatic, fan, grid, list), a display (stack, folder) and an order (name, dateadded,\n"
         "datemodified, datecreated, kind). --spacer adds a spacer: regular (the default), small or flex.\n"
         "Restarts the Dock; undo takes the change back." FLEET_HELP,
         withFleetOptions({{"--label", "The item's name in the Dock (an app's or a file's name by default).", true},
          {"--section", "apps or others.", true},
          {"--position", "N (from 1), beginning or end.", true},
          {"--after", "Right after the item with this label.", true},
          {"--before", "Right before the item with this label.", true},
          {"--view", "A folder's view: automatic, fan, grid or list.", true},
          {"--display", "A folder's display: stack or folder.", true},
          {"--sort", "A folder's order: name, dateadded, datemodified, datecreated or kind.", true},
          {"--replacing", "The item the new one replaces.", true},
          {"--spacer", "Adds a spacer: regular (the default), small or flex."}}),
         {{"PATH-OR-URL", Completion::file, true}},
         [](Session& s, const Call& c) {
             NewItem item = newItemFrom(c);
             std::optional<ItemRef> replacing;
             // The item is referred to by its label: the position stays 0, since positions count
             // from 1, and the section is left open.
             if (c.has("--replacing"))
                 replacing = ItemRef{c.options.value(QStringLiteral("--replacing")), 0, {}};
             // The checks in these arguments are done before itemsChange starts, so a bad section,
             // place or home is a usage error with nothing locked or changed.
             return s.itemsChange(itemsWhat("add", c), addItem(item, sectionOption(c), placeOption(c), replacing),
                                  targetsOf(c));
         }},
        {"items remove", "items remove LABEL | --position N [--section apps|others] | --all [--section apps|others] [--yes] "
         "[--home DIR | --all-users [--homes DIR] [--template DIR]] [--no-restart]",
         "remove one item, or all of them",
         "Removes the item called LABEL, or the one at --position N of --section (apps unless given). --all\n"
         "removes every item (of --section only, when given); it asks first on a terminal, elsewhere it needs\n"
         "--yes. Restarts the Dock; undo brings the items back." FLEET_HELP,
         withFleetOptions({{"--position", "The item at this position (from 1).", true},
          {"--section", "apps or others.", true},
          {"--all", "Every item."}}),
         {{"LABEL", Completion::none, true}},
         [](Session& s, const Call& c) {
             // Exactly one way to say what goes: none and two or more are both refused. `items
             // remove Safari --all` counts 2 and removes nothing.
             const int ways = int(!c.arguments.isEmpty()) + int(c.has("--position")) + int(c.has("--all"));
             if (ways != 1)
                 usage(QStringLiteral("name one item by its LABEL or --position, or remove --all"));
             const auto section = sectionOption(c);
             if (c.has("--all")) {
                 // Tested here so that a script gets a clear usage error, before the homes are
                 // even looked for.
                 if (!c.assumeYes && !::isatty(STDIN_FILENO))
                     usage(QStringLiteral("remove --all asks before it removes every item; not on a terminal, pass --yes"));
                 // The last argument makes itemsChange ask first. Removing a single item goes
                 // ahead without a question.
                 return s.itemsChange(itemsWhat("remove", c), removeAll(section), targetsOf(c), true);
             }
             // The label is empty when --position is used, and the position is 0 when the label
             // is. The count above has made sure that one of them is there.
             ItemRef ref{c.arguments.value(0), 0, section};
             if (c.has("--position")) {
                 // placeNamed also knows "beginning" and "end", which say where to put an item; an
                 // item to remove needs a number, so these are refused.
                 const ItemPlace place = checkedInput([&] { return placeNamed(c.options.value(QStringLiteral("--position"))); });
                 if (place.kind != ItemPlace::Kind::position)
                     usage(QStringLiteral("--position takes a number here"));
                 ref.position = place.position;
             }
             return s.itemsChange(itemsWhat("remove", c), removeItem(ref), targetsOf(c));
         }},
        {"items move", "items move LABEL (--position N|beginning|end | --after LABEL | --before LABEL) [--section apps|others] "
         "[--home DIR | --all-users [--homes DIR] [--template DIR]] [--no-restart]",
         "move an item", "Moves the item called LABEL: to a position of its section (or of --section), or beside\n"
         "another item, in either section. Restarts the Dock; undo takes the move back." FLEET_HELP,
         withFleetOptions({{"--position", "N (from 1), beginning or end.", true},
          {"--after", "Right after the item with this label.", true},
          {"--before", "Right before the item with this label.", true},
          {"--section", "The section --position counts in.", true}}),
         {{"LABEL"}},
         [](Session& s, const Call& c) {
             const auto place = placeOption(c);
             // An item that is to be moved needs somewhere to go, unlike an added one, which goes
             // to the end of its section by default.
             if (!place)
                 usage(QStringLiteral("say where with --position, --after or --before"));
             // --section goes to moveItem for the place the item moves to; the item itself is
             // looked for by its label with no section given.
             return s.itemsChange(itemsWhat("move", c), moveItem(ItemRef{c.arguments[0], 0, {}}, sectionOption(c), *place),
                                  targetsOf(c));
         }},
        {"help", "help [COMMAND]", "describe a command", "Prints what a command does and how it is called.",
         {}, {{"COMMAND", Completion::command, true, true}},
         {}},
    };
    return table;
}
// clang-format on

std::span<const Command> commands() { return Session::table(); }

// The one place where the outcome of a command becomes an exit status. The parameters are copies,
// since the coroutine may be suspended long after its caller's statement has ended.
QCoro::Task<int> run(QStringList arguments, Options options)
{
    const Parsed parsed = parse(arguments);
    if (parsed.version) {
        out(QStringLiteral("baylo ") + options.version);
        co_return kSucceeded;
    }
    // print and not out: these are finished texts from the parser with their own line ends, and an
    // empty one must print nothing at all.
    print(stdout, parsed.out);
    print(stderr, parsed.err);
    // The parser has dealt with the call itself and knows the status. No Session is built, so the
    // Dock, the log and the window are left alone.
    if (!parsed.command)
        co_return parsed.status;

    // Failure until a handler says otherwise, so a path that sets nothing cannot pass for success.
    int status = kFailed;
    QString failure;
    bool usageFailure = false;
    try {
        // Built inside the try block so that its destructor has run, with the window told and the
        // lock released, before an error is printed below. The options are moved in and must not
        // be read after this.
        Session session(std::move(options), parsed.call.assumeYes, parsed.call.verbose);
        // The handler gets references to the session and the parsed call. Both live in this
        // coroutine until the work is done, which is what lets the operation be suspended
        // meanwhile.
        auto dispatched = parsed.command->handler(session, parsed.call);
        status = co_await dispatched;
    } catch (const UsageError& e) {
        // The text is copied because the exception ends with this block. This clause must stay
        // ahead of the next one, which would catch a UsageError too.
        failure = QString::fromUtf8(e.what());
        usageFailure = true;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // An exception without a text gets past this test, but status is then still kFailed from its
    // start.
    if (!failure.isEmpty()) {
        err(QStringLiteral("baylo: ") + failure);
        // A script can tell a wrong call from a failed one by this number.
        co_return usageFailure ? kUsage : kFailed;
    }
    co_return status;
}

// Joins the coroutine to an ordinary main function: it returns when the command is done. A
// QCoreApplication has to exist already.
int exec(const QStringList& arguments, const Options& options)
{
    int status = kFailed;
    // The command starts here, before the event loop, and runs until its first real wait.
    auto task = run(arguments, options);
    // The lambda writes to a local variable of this function. That holds because the function does
    // not return before the loop below has ended, and the loop ends through this lambda's exit
    // call.
    QCoro::connect(std::move(task), QCoreApplication::instance(), [&status](int s) {
        status = s;
        // Queued: a command that never waited ends before the loop below has started.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [s] { QCoreApplication::exit(s); }, Qt::QueuedConnection);
    });
    // Drives the processes, timers and lock waits the command is suspended on. The status is taken
    // from the variable and not from this call's result.
    QCoreApplication::exec();
    return status;
}

} // namespace baylo::cli
