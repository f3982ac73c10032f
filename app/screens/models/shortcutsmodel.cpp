/*
 * Turns the list of shortcut actions into rows that can be recorded, stored, registered with the
 * host and carried out. Stored keys come in through reload(), and newly pressed ones through
 * record(), keyPressed() and keep(); both paths end in registerRow(), which writes the host's
 * answer into the row. At most one row listens at a time, named by m_recording, and activate()
 * looks at that first, so a registered key pressed during recording counts as input and does not
 * run its action. The host is looked up on each use and may be null.
 */
#include "app/screens/models/shortcutsmodel.h"

#include "app/core/shortcuts.h"
#include "app/screens/logging.h"
#include "engine/services.h"

namespace baylo {

namespace {

const QString kTaken = QStringLiteral("Taken by another program");

} // namespace

// Builds one row per action, in the order of shortcutActions(), with no keys until reload() runs.
// Rows are never added or removed afterwards, so an index from rowOf() stays valid and no reset
// signals are needed.
ShortcutsModel::ShortcutsModel(AppCore& core, HomeActions& actions, ToastModel& toasts, QObject* parent)
    : QAbstractListModel(parent)
    , m_core(core)
    , m_actions(&actions)
    , m_toasts(&toasts)
{
    for (const ShortcutAction& a : shortcutActions())
        m_rows.push_back({QLatin1String(a.id), QString::fromUtf8(a.label), {}, {}, {}, false});
}

ShortcutsModel::~ShortcutsModel()
{
    // The keys belong to this window: none stays registered after it.
    if (const auto host = engine::Services::instance().globalShortcuts()) {
        // A row's bound text is set only when the host accepted its keys, so refused and empty
        // rows are skipped here.
        for (const Row& row : m_rows)
            if (!row.bound.isEmpty())
                host->unbind(row.action);
    }
}

int ShortcutsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant ShortcutsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    const bool recording = m_recording == row.action;
    switch (role) {
    case ActionRole:
        return row.action;
    case LabelRole:
        return row.label;
    case KeysRole:
        return row.keys;
    case ButtonTextRole:
        return recording ? QStringLiteral("Press keys…")
                         : (row.keys.isEmpty() ? QStringLiteral("Record shortcut") : row.keys);
    case ProblemRole:
        return row.problem;
    case TakenRole:
        return row.taken;
    case RecordingRole:
        return recording;
    case AccessibleNameRole:
        return QStringLiteral("%1 shortcut: %2")
            .arg(row.label, recording ? QStringLiteral("press keys, Escape cancels")
                                      : (row.keys.isEmpty() ? QStringLiteral("none") : row.keys));
    default:
        return {};
    }
}

QHash<int, QByteArray> ShortcutsModel::roleNames() const
{
    return {{ActionRole, "action"},       {LabelRole, "label"},
            {KeysRole, "keys"},           {ButtonTextRole, "buttonText"},
            {ProblemRole, "problem"},     {TakenRole, "taken"},
            {RecordingRole, "recording"}, {AccessibleNameRole, "accessibleName"}};
}

int ShortcutsModel::rowOf(const QString& action) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].action == action)
            return int(i);
    return -1;
}

// Names no roles, so a view refreshes them all: a single change of keys also alters the button
// text and the accessible name.
void ShortcutsModel::changed(int row) { emit dataChanged(index(row), index(row)); }

void ShortcutsModel::reload()
{
    const auto host = engine::Services::instance().globalShortcuts();
    const QString unavailable = host ? host->unavailableReason() : QString();
    // Stores the new reason and compares the old one in a single step, so the signal goes out only
    // on a real change. Without a host the reason is empty and available() is true, which is why
    // registerRow() tests the host as well.
    if (std::exchange(m_unavailable, unavailable) != unavailable)
        emit availableChanged();
    // A recorder left open could no longer lead to a registered key, and record() would refuse to
    // open one now.
    if (!available() && !m_recording.isEmpty())
        cancelRecording();
    const StoredShortcuts stored = storedShortcuts();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        row.keys = stored.keys.contains(row.action) ? shortcutText(stored.keys[row.action]) : QString();
        // Damaged storage marks every row, an unreadable entry just its own. The old registration
        // is dropped too, so a key stops working once its stored form can't be read.
        if (stored.unreadable.contains(row.action) || stored.damaged) {
            row.problem = QStringLiteral("The kept shortcut cannot be read; record another");
            row.taken = false;
            if (!row.bound.isEmpty() && host)
                host->unbind(row.action);
            // Tries again not only when the keys differ from what is bound, but also when the last
            // attempt failed, since the other program may have let go of them. A working,
            // unchanged row is left alone.
            row.bound.clear();
        } else if (row.keys != row.bound || row.taken || !row.problem.isEmpty()) {
            registerRow(row);
        }
        changed(int(i));
    }
}

// Brings the host in line with row.keys and leaves bound equal to keys on success, empty
// otherwise. It emits no dataChanged; reload() and keep() do that after it returns.
void ShortcutsModel::registerRow(Row& row)
{
    row.problem.clear();
    row.taken = false;
    const auto host = engine::Services::instance().globalShortcuts();
    if (!host || !available()) {
        row.bound.clear();
        return;
    }
    if (row.keys.isEmpty()) {
        if (!row.bound.isEmpty())
            host->unbind(row.action);
        row.bound.clear();
        return;
    }
    const engine::GlobalShortcuts::Binding binding = host->bind(row.action, row.keys);
    switch (binding.result) {
    case engine::GlobalShortcuts::Result::bound:
        row.bound = row.keys;
        qCInfo(lcScreens).noquote() << QStringLiteral("global shortcut %1 for %2").arg(row.keys, row.action);
        return;
    case engine::GlobalShortcuts::Result::taken: {
        row.bound.clear();
        row.taken = true;
        row.problem = kTaken;
        // Once for these keys: a re-read after a command would say it again and again.
        const QString told = row.action + QLatin1Char('=') + row.keys;
        // The set is keyed by action and keys together, so choosing other keys that are also taken
        // gives a new toast. Nothing is noted when the toast model is gone.
        if (!m_toldTaken.contains(told) && m_toasts) {
            m_toldTaken.insert(told);
            m_toasts->show(
                QStringLiteral("%1 is taken by another program: “%2” has no shortcut").arg(row.keys, row.label), true);
        }
        return;
    }
    case engine::GlobalShortcuts::Result::impossible:
        row.bound.clear();
        row.problem =
            binding.reason.isEmpty() ? QStringLiteral("This desktop cannot take %1").arg(row.keys) : binding.reason;
        return;
    }
}

void ShortcutsModel::record(const QString& action)
{
    const int row = rowOf(action);
    if (row < 0 || !available())
        return;
    if (m_recording == action) {
        cancelRecording();
        return;
    }
    // Must be looked up before m_recording is overwritten, or the row that was listening would go
    // on showing its prompt.
    const int before = rowOf(m_recording);
    m_recording = action;
    m_rows[std::size_t(row)].problem.clear();
    if (before >= 0)
        changed(before);
    changed(row);
    emit recordingChanged();
}

void ShortcutsModel::cancelRecording()
{
    const int row = rowOf(m_recording);
    if (row < 0)
        return;
    m_recording.clear();
    changed(row);
    emit recordingChanged();
}

bool ShortcutsModel::keyPressed(int key, int modifiers)
{
    const int row = rowOf(m_recording);
    if (row < 0)
        return false;
    // The keypad flag is ignored, but Escape with a real modifier such as Ctrl doesn't cancel and
    // goes on to the check below.
    if (key == Qt::Key_Escape && !(Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier)) {
        cancelRecording();
        return true;
    }
    // Tab still moves the focus: the recorder never traps the keyboard.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        cancelRecording();
        return false;
    }
    // Three outcomes: nothing yet (keep waiting), a text saying why the keys are refused, or
    // usable keys.
    const PressedShortcut pressed = checkPressedShortcut(key, Qt::KeyboardModifiers(modifiers));
    if (std::holds_alternative<std::monostate>(pressed))
        return true;
    Row& r = m_rows[std::size_t(row)];
    if (const auto* problem = std::get_if<QString>(&pressed)) {
        // Still listening: the next key may do.
        r.problem = *problem;
        changed(row);
        return true;
    }
    const QString keys = shortcutText(std::get<ShortcutKeys>(pressed));
    // Cleared before keep(), whose dataChanged then makes the row show its keys or problem instead
    // of the prompt.
    m_recording.clear();
    emit recordingChanged();
    keep(row, keys);
    return true;
}

void ShortcutsModel::clear(const QString& action)
{
    const int row = rowOf(action);
    if (row < 0)
        return;
    if (m_recording == action)
        cancelRecording();
    keep(row, {});
}

void ShortcutsModel::keep(int index, const QString& keys)
{
    Row& row = m_rows[std::size_t(index)];
    std::optional<ShortcutKeys> parsed;
    // Empty text leaves parsed without a value, which is how clear() removes a shortcut.
    if (!keys.isEmpty()) {
        const auto read = parseShortcut(keys);
        parsed = std::get<ShortcutKeys>(read); // made by shortcutText from keys that passed the check
    }
    // When storing fails, the row's former keys and registration stay in force and only the
    // problem text changes. Its first letter is raised for display, so "cannot" becomes "Cannot".
    if (const auto problem = storeShortcut(row.action, parsed)) {
        row.problem = problem->left(1).toUpper() + problem->mid(1);
        changed(index);
        return;
    }
    row.keys = keys;
    registerRow(row);
    changed(index);
}

void ShortcutsModel::activate(const QString& action)
{
    if (!m_actions)
        return;
    // A registered key never reaches the recorder: the platform hands it over as the press it grabbed. While the
    // recorder listens, it is a key pressed there.
    if (const int recording = rowOf(m_recording); recording >= 0) {
        // Whatever the key belongs to, the action isn't run while a recorder listens. A key held
        // by another row is reported on the listening row, which goes on listening.
        const int holder = rowOf(action);
        if (holder == recording) {
            cancelRecording(); // its own keys again: nothing changes
        } else if (holder >= 0) {
            const Row& other = m_rows[std::size_t(holder)];
            m_rows[std::size_t(recording)].problem =
                QStringLiteral("%1 is already the shortcut of “%2” (%3)").arg(other.keys, other.label, other.action);
            changed(recording);
        }
        return;
    }
    if (action == QLatin1String("toggle-mode")) {
        if (m_core.dock().minimal())
            m_actions->switchToNormal();
        else
            m_actions->switchToMinimal();
    } else if (action == QLatin1String("next-preset")) {
        loadNextPreset();
    } else if (action == QLatin1String("undo")) {
        m_actions->undo();
    } else if (action == QLatin1String("show-window")) {
        if (const auto window = engine::Services::instance().windowManager())
            window->toggleShown();
    }
}

// Relies on activate() having checked m_actions, as it is used here without a test.
void ShortcutsModel::loadNextPreset()
{
    const QList<Preset>& presets = m_core.presets().presets();
    if (presets.isEmpty()) {
        if (m_toasts)
            m_toasts->show(QStringLiteral("No preset to load: save one first"), true);
        return;
    }
    // Stays 0 when the last loaded preset isn't in the list, so the round starts at the first.
    // With three presets and the last one loaded, (2 + 1) % 3 gives 0 and wraps to the start; a
    // lone preset is loaded again.
    qsizetype next = 0;
    for (qsizetype i = 0; i < presets.size(); ++i)
        if (presets[i].id() == m_actions->lastLoadedPreset())
            next = (i + 1) % presets.size();
    // The key is the user's answer given beforehand, as a rule is: no question pops up over whatever they do,
    // and the load can be undone as any other.
    m_actions->loadPreset(presets[next].id(), false);
}

} // namespace baylo
