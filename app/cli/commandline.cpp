#include "app/cli/commandline.h"

#include "app/cli/commandtable.h"
#include "app/cli/settingtext.h"
#include "app/core/appcore.h"
#include "app/presets/presetdialogs.h"
#include "app/presets/presetindex.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "app/runner/waiting.h"
#include "app/storage/text.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
constexpr std::chrono::milliseconds kLockRetry = 250ms;
constexpr std::chrono::milliseconds kFollowInterval = 250ms;

void print(std::FILE* to, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), to);
    std::fflush(to);
}
void out(const QString& line) { print(stdout, line + QLatin1Char('\n')); }
void err(const QString& line) { print(stderr, line + QLatin1Char('\n')); }

// The questions an operation asks, answered on the terminal. A question whose answer loses something
// (a reset, a delete) needs a yes typed there, or --yes; the rest go ahead, as the command asked.
// A yes-or-no question, asked only at a terminal: elsewhere nobody can answer, and the answer is no.
bool askAtTerminal(const QString& question)
{
    if (!::isatty(STDIN_FILENO))
        return false;
    print(stderr, question + QStringLiteral(" [y/N] "));
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    const QString a = QString::fromStdString(answer).trimmed().toLower();
    return a == QLatin1String("y") || a == QLatin1String("yes");
}

class TerminalDialogs : public PresetDialogs {
public:
    bool assumeYes = false;
    std::optional<QString> name;

    QCoro::Task<bool> confirm(QString title, QString body, QString, ConfirmRole role) override
    {
        if (role != ConfirmRole::Destructive || assumeYes)
            co_return true;
        co_return askAtTerminal(title + QLatin1Char(' ') + body);
    }
    QCoro::Task<std::optional<QString>> askName() override { co_return name; }
    QCoro::Task<bool> editPreset(EditPresetModel*) override { co_return false; }
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void usage(const QString& message) { throw UsageError(message.toStdString()); }

const DockKey& settingNamed(const QString& name)
{
    const DockKey* k = findSetting(name);
    if (!k)
        usage(QStringLiteral("no setting is called \"%1\" (see baylo help set)").arg(name));
    return *k;
}

} // namespace

class Session {
public:
    Session(Options options, bool assumeYes, bool verbose)
        : m_options(std::move(options))
        , m_verbose(verbose)
    {
        m_dialogs.assumeYes = assumeYes;
        m_core.setDialogs(&m_dialogs);
        m_core.gate().lock().setPath(m_options.operationLockFile);
        // Failures say why in the log; the reason belongs on the terminal too.
        m_logSeen = ActivityLog::lines().size();
        QObject::connect(ActivityLog::notifier(), &LogSignals::changed, &m_core, [this] { echoLog(); });
    }

    ~Session()
    {
        if (m_started && m_options.window)
            m_options.window->operationEnded(m_changed);
        else if (m_changed && m_options.window)
            m_options.window->operationEnded(true);
        if (m_locked)
            m_core.gate().lock().release();
    }

    static std::span<const Command> table();

private:
    // What the operation said is this program's message (the window's toast); its status is the exit status.
    // `nothing` is what to say when the operation did nothing (a question answered no); by default that is
    // no failure.
    int report(const Outcome& outcome, const QString& nothing = {})
    {
        if (!outcome.message.isEmpty())
            err(outcome.message);
        if (outcome.cancelled() && !nothing.isEmpty()) {
            err(nothing);
            return kFailed;
        }
        return outcome.failed() ? kFailed : kSucceeded;
    }

    void echoLog()
    {
        const QStringList& lines = ActivityLog::lines();
        if (lines.size() < m_logSeen)
            m_logSeen = 0; // cleared
        for (qsizetype i = m_logSeen; i < lines.size(); ++i) {
            const QString& line = lines[i];
            if (m_verbose || line.contains(QStringLiteral("❌")) || line.contains(QStringLiteral("⚠️")))
                err(line);
        }
        m_logSeen = lines.size();
    }

    // Tells a running window that an operation starts here, then waits for any other Baylo's to end. Told first,
    // the window holds its own writes from before this program can change anything.
    QCoro::Task<bool> holdTheDock()
    {
        m_started = true;
        if (m_options.window)
            m_options.window->operationStarted();
        FileLock& lock = m_core.gate().lock();
        FileLock::Status status = lock.tryAcquire();
        QDeadlineTimer patience(kLockPatience);
        QElapsedTimer stopped; // how long the holder has been seen suspended
        bool toldWho = false;
        while (status == FileLock::Status::Busy) {
            const std::optional<FileLock::Holder> holder = FileLock::holderOf(lock.path());
            const QString who =
                holder ? QStringLiteral(" (%1, pid %2)").arg(escapeControls(holder->what)).arg(holder->pid) : QString();
            if (!toldWho) {
                err(QStringLiteral("Waiting for another Baylo to finish changing the Dock…") + who);
                toldWho = !who.isEmpty();
            }
            if (holder && holder->stopped) {
                if (!stopped.isValid())
                    stopped.start();
            } else {
                stopped.invalidate();
            }
            // A suspended holder changes nothing until it is resumed: past the time any step of its own may take,
            // waiting on is the user's choice.
            QString why;
            if (stopped.isValid() && stopped.elapsed() > commandTimeLimit().count())
                why = QStringLiteral("The Baylo that is changing the Dock%1 is stopped; it goes on once resumed "
                                     "(fg in its terminal, or kill -CONT %2).")
                          .arg(who)
                          .arg(holder->pid);
            else if (patience.hasExpired())
                why = QStringLiteral("Another Baylo is still changing the Dock") + who + QLatin1Char('.');
            if (!why.isEmpty()) {
                err(why);
                if (!askAtTerminal(QStringLiteral("Keep waiting?"))) {
                    err(QStringLiteral("Try again when it is done; nothing was changed."));
                    co_return false;
                }
                patience.setRemainingTime(kLockPatience);
                stopped.invalidate();
            }
            auto acquired = lock.acquire(kLockRetry);
            status = co_await acquired;
        } // Without the lock another Baylo could change the Dock at the same time as this one.
        if (status == FileLock::Status::Failed) {
            err(QStringLiteral("Cannot keep other Baylo programs from changing the Dock meanwhile (%1); "
                               "nothing was changed.")
                    .arg(m_core.gate().lock().path().isEmpty() ? QStringLiteral("no private runtime folder")
                                                               : m_core.gate().lock().errorString()));
            co_return false;
        }
        m_locked = true;
        lock.describeHolder(QStringLiteral("baylo ") + QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')));
        co_return true;
    }

    Preset findPreset(const QString& nameOrId)
    {
        const QList<Preset>& presets = m_core.presets().presets();
        for (const Preset& p : presets)
            if (p.id() == nameOrId)
                return p;
        QList<Preset> named;
        for (const Preset& p : presets)
            if (p.name().trimmed() == nameOrId.trimmed())
                named.append(p);
        if (named.size() == 1)
            return named.first();
        if (named.isEmpty())
            throw std::runtime_error("no preset is called \"" + nameOrId.toStdString() + "\" (see baylo preset list)");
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
        auto list = m_core.presets().loadList();
        co_await list;
        co_return findPreset(nameOrId);
    }

    QCoro::Task<int> status(bool json);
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
    QCoro::Task<int> step(bool forward);
    QCoro::Task<int> history(bool json);

    Options m_options;
    bool m_verbose = false;
    TerminalDialogs m_dialogs;
    AppCore m_core;
    qsizetype m_logSeen = 0;
    bool m_locked = false;
    bool m_started = false;
    bool m_changed = false;
};

QCoro::Task<int> Session::status(bool json)
{
    DockController& dock = m_core.dock();
    auto sync = dock.sync();
    co_await sync;
    const Tweaks tweaks = dock.snapshotTweaks();
    if (json) {
        Tweaks object = Tweaks::object();
        object["mode"] = modeText(dock.mode()).toStdString();
        object["apps"] = dock.appCount();
        object["settings"] = tweaks;
        out(QString::fromUtf8(encodeJson(object)));
        co_return kSucceeded;
    }
    out(QStringLiteral("mode: ") + modeText(dock.mode()));
    out(QStringLiteral("apps: ") + QString::number(dock.appCount()));
    for (const auto& [key, value] : tweaks.items())
        if (key != "mode")
            out(QString::fromStdString(key) + QStringLiteral(": ") + valueText(value));
    co_return kSucceeded;
}

QCoro::Task<int> Session::get(const DockKey& k)
{
    const QString tag = QLatin1String(k.syncTag);
    const QString command = readCommand(k);
    const CommandResult read = co_await runCommand(tag, command);
    if (!read.ok) {
        err(QStringLiteral("The Dock's settings could not be read."));
        co_return kFailed;
    }
    const QVariant field = fieldValue(k, read.out);
    const Tweaks value =
        k.rule == ReadRule::mode ? Tweaks(modeText(field.value<Mode>()).toStdString()) : tweakValue(k, field);
    out(valueText(value));
    co_return kSucceeded;
}

QCoro::Task<int> Session::set(const DockKey& k, QVariant value)
{
    if (!co_await holdTheDock())
        co_return kFailed;
    // The value it had, for the history's label ("Icon size 48 → 64").
    const QString readTag = QLatin1String(k.syncTag);
    const QString readCmd = readCommand(k);
    const CommandResult read = co_await runCommand(readTag, readCmd);
    if (read.ok)
        m_core.dock().setKnownDockValue(k, fieldValue(k, read.out));
    m_changed = true;
    auto write = m_core.dock().writeSetting(k, value);
    const Outcome written = co_await write;
    if (!written.ok()) {
        err(QStringLiteral("The Dock did not take %1 = %2.").arg(QLatin1String(k.tweakKey), value.toString()));
        co_return kFailed;
    }
    co_return report(written);
}

QCoro::Task<int> Session::mode(Mode wanted)
{
    if (!co_await holdTheDock())
        co_return kFailed;
    const DockKey& k = dockKey(DockSetting::mode);
    const QString tag = QLatin1String(k.syncTag);
    const QString command = readCommand(k);
    const CommandResult read = co_await runCommand(tag, command);
    if (read.ok && fieldValue(k, read.out).value<Mode>() == wanted) {
        err(wanted == Mode::minimal ? QStringLiteral("The Dock is in Minimal mode already.")
                                    : QStringLiteral("The Dock is in Normal mode already."));
        co_return kSucceeded;
    }
    m_changed = true;
    auto sw = wanted == Mode::minimal ? m_core.dock().switchToMinimal() : m_core.dock().switchToNormal();
    co_return report(co_await sw);
}

QCoro::Task<int> Session::spacer()
{
    if (!co_await holdTheDock())
        co_return kFailed;
    m_changed = true;
    auto add = m_core.dock().addSpacer();
    co_return report(co_await add);
}

QCoro::Task<int> Session::reset()
{
    // Asked before the lock is taken: the window and other commands must not wait on the user's answer.
    auto asked = m_core.dock().confirmFactoryReset();
    if (!co_await asked)
        co_return report(Outcome::nothing(), QStringLiteral("Nothing was reset."));
    if (!co_await holdTheDock())
        co_return kFailed;
    auto reset = m_core.dock().resetToFactory();
    const Outcome outcome = co_await reset;
    m_changed = !outcome.cancelled();
    co_return report(outcome, QStringLiteral("Nothing was reset."));
}

QCoro::Task<int> Session::presetList(bool json)
{
    auto list = m_core.presets().loadList();
    co_await list;
    if (json) {
        Tweaks array = Tweaks::array();
        for (const Preset& p : m_core.presets().presets())
            array.push_back(p.toJson());
        out(QString::fromUtf8(encodeJson(array)));
    } else {
        for (const Preset& p : m_core.presets().presets())
            // One line per preset, whatever an older index holds: a tab or newline would break the columns.
            out(escapeControls(p.id()) + QLatin1Char('\t') +
                escapeControls(p.date().left(16).replace(QLatin1Char('T'), QLatin1Char(' '))) + QLatin1Char('\t') +
                QString::number(p.appCount()) + QStringLiteral(" apps\t") + escapeControls(p.name()));
    }
    co_return kSucceeded;
}

QCoro::Task<int> Session::presetSave(QString name)
{
    if (!co_await holdTheDock())
        co_return kFailed;
    // The tweaks come from the state, which holds the Dock's values only once it has read them.
    auto sync = m_core.dock().sync();
    co_await sync;
    auto list = m_core.presets().loadList();
    co_await list;
    m_dialogs.name = name;
    m_changed = true;
    auto save = m_core.presets().save();
    co_return report(co_await save);
}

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

QCoro::Task<int> Session::presetDelete(QString nameOrId)
{
    auto named = presetNamed(nameOrId);
    const Preset preset = co_await named;
    auto remove = m_core.presets().remove(preset);
    const Outcome outcome = co_await remove;
    m_changed = !outcome.cancelled();
    co_return report(outcome, QStringLiteral("Nothing was deleted."));
}

QCoro::Task<int> Session::presetRename(QString nameOrId, QString name)
{
    auto named = presetNamed(nameOrId);
    const Preset preset = co_await named;
    m_changed = true;
    auto rename = m_core.presets().rename(preset, name);
    co_return report(co_await rename);
}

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
    auto list = m_core.presets().loadList();
    co_await list;
    m_changed = true;
    std::optional<Preset> imported;
    auto import = m_core.transfer().importPreset(path, &imported);
    const Outcome outcome = co_await import;
    if (imported)
        out(imported->id() + QLatin1Char('\t') + imported->name());
    co_return report(outcome);
}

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

    QFile file(ActivityLog::filePath());
    qint64 offset = QFileInfo(file).size();
    QByteArray partial;
    for (;;) {
        auto wait = pause(kFollowInterval);
        co_await wait;
        const qint64 size = QFileInfo(file).size();
        if (size < offset) {
            offset = 0; // cleared or replaced
            partial.clear();
        }
        // Only a file of this user's: another may plant one at the shared path at any time.
        if (size == offset || QFileInfo(file).isSymLink() || QFileInfo(file).ownerId() != ::geteuid() ||
            !file.open(QIODevice::ReadOnly))
            continue;
        file.seek(offset);
        partial += file.read(size - offset);
        file.close();
        offset = size;
        const qsizetype end = partial.lastIndexOf('\n');
        if (end < 0)
            continue;
        const QStringList lines = QString::fromUtf8(partial.left(end)).split(QLatin1Char('\n'));
        for (const QString& line : lines)
            out(escapeControls(line));
        partial.remove(0, end + 1);
    }
}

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
    const Journal journal = readJournal(historyFolder());
    if (json) {
        out(QString::fromUtf8(encodeJournal(journal)));
        co_return kSucceeded;
    }
    const auto line = [](const HistoryEntry& e) {
        return escapeControls(QString(e.time).replace(QLatin1Char('T'), QLatin1Char(' '))) + QLatin1Char('\t') +
               escapeControls(e.label);
    };
    for (qsizetype i = journal.undo.size() - 1; i >= 0; --i)
        out(line(journal.undo[i]));
    if (!journal.redo.isEmpty()) {
        out(QStringLiteral("redo:"));
        for (qsizetype i = journal.redo.size() - 1; i >= 0; --i)
            out(line(journal.redo[i]));
    }
    co_return kSucceeded;
}

// The command line: every command with its usage, its help and its handler, which checks what the parser
// cannot (a setting's name and value, a question that needs a terminal) and calls the operation.
// clang-format off
std::span<const Command> Session::table()
{
    static const std::vector<Command> table = {
        {"status", "status [--json]", "the mode, the sixteen settings and the app count",
         "Reads the Dock as the window's sync does and prints the mode, the number of tiles in the app section and\n"
         "every setting by its key. --json prints one object: {\"mode\", \"apps\", \"settings\"}.",
         {{"--json", "Prints one JSON object: mode, apps and settings."}}, {},
         [](Session& s, const Call& c) { return s.status(c.has("--json")); }},
        {"mode", "mode normal|minimal", "switch the Dock between Normal and Minimal mode",
         "The full switch, as the window's mode card makes it: Minimal backs up the pinned apps first, Normal\n"
         "restores them from that backup.",
         {}, {{"normal|minimal", Completion::modeWord}},
         [](Session& s, const Call& c) {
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
             const DockKey& k = settingNamed(c.arguments[0]);
             if (k.rule == ReadRule::mode)
                 usage(QStringLiteral("the mode is changed with: baylo mode normal|minimal"));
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
         "device-management services. Neither of those two carries the pinned apps.",
         {{"--script", "Writes a POSIX shell script that applies the settings with defaults."},
          {"--profile", "Writes a configuration profile for device-management services."}},
         {{"NAME-OR-ID", Completion::preset}, {"FILE", Completion::file}},
         [](Session& s, const Call& c) {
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
        {"help", "help [COMMAND]", "describe a command", "Prints what a command does and how it is called.",
         {}, {{"COMMAND", Completion::command, true, true}},
         {}},
    };
    return table;
}
// clang-format on

std::span<const Command> commands() { return Session::table(); }

QCoro::Task<int> run(QStringList arguments, Options options)
{
    const Parsed parsed = parse(arguments);
    if (parsed.version) {
        out(QStringLiteral("baylo ") + options.version);
        co_return kSucceeded;
    }
    print(stdout, parsed.out);
    print(stderr, parsed.err);
    if (!parsed.command)
        co_return parsed.status;

    int status = kFailed;
    QString failure;
    bool usageFailure = false;
    try {
        Session session(std::move(options), parsed.call.assumeYes, parsed.call.verbose);
        auto dispatched = parsed.command->handler(session, parsed.call);
        status = co_await dispatched;
    } catch (const UsageError& e) {
        failure = QString::fromUtf8(e.what());
        usageFailure = true;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        err(QStringLiteral("baylo: ") + failure);
        co_return usageFailure ? kUsage : kFailed;
    }
    co_return status;
}

int exec(const QStringList& arguments, const Options& options)
{
    int status = kFailed;
    auto task = run(arguments, options);
    QCoro::connect(std::move(task), QCoreApplication::instance(), [&status](int s) {
        status = s;
        // Queued: a command that never waited ends before the loop below has started.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [s] { QCoreApplication::exit(s); }, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    return status;
}

} // namespace baylo::cli
