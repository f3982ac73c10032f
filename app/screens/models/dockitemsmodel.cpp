/*
 * Shows the Dock's tiles in two sections and turns the user's gestures into edits for the core's
 * item editor. A read fills m_read with the Dock's own order, and m_apps and m_others with what is
 * shown; drops and steps rearrange the shown lists ahead of the write. Edits leave through
 * start(), which then asks for a new read, so the screen ends up with what the Dock really has.
 * Keyboard steps gather in m_pending until the keys rest, and m_stale remembers a read that has to
 * wait for a running read, a pending move or a busy gate.
 */
#include "app/screens/models/dockitemsmodel.h"

#include "engine/services.h"

#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QUrl>

#include <algorithm>

namespace baylo {

namespace {

int sectionIndex(ItemSection s) { return s == ItemSection::apps ? 0 : 1; }

// The reverse of sectionIndex(), so the two must agree on the numbers. They come in from the
// screens as plain integers, and one that names no section gives nothing instead of a wrong list.
std::optional<ItemSection> sectionAt(int index)
{
    if (index == 0)
        return ItemSection::apps;
    if (index == 1)
        return ItemSection::others;
    return std::nullopt;
}

// What a tile stands for whatever its place: its path, link or label, and its kind.
QString identityOf(const DockItem& item)
{
    const QString what = !item.path.isEmpty() ? item.path : !item.url.isEmpty() ? item.url : item.name();
    return kindWord(item.kind) + QLatin1Char(':') + what;
}

QVariantList optionsOf(const QStringList& words, const QStringList& texts)
{
    // Words and texts are paired by place, so each list of texts must keep the order of its words;
    // a word beyond the last text gets an empty one.
    QVariantList out;
    for (qsizetype i = 0; i < words.size(); ++i)
        out.append(QVariantMap{{QStringLiteral("value"), words[i]}, {QStringLiteral("text"), texts.value(i)}});
    return out;
}

} // namespace

QString kindTextOf(ItemKind kind)
{
    switch (kind) {
    case ItemKind::app:
        return QStringLiteral("app");
    case ItemKind::folder:
        return QStringLiteral("folder");
    case ItemKind::url:
        return QStringLiteral("link");
    case ItemKind::file:
        return QStringLiteral("file");
    // Takes in whatever has no case above, so a new kind of tile would read as a spacer until it
    // gets its own.
    default:
        return QStringLiteral("spacer");
    }
}

QString iconSourceOf(const DockItem& item)
{
    if (isSpacer(item.kind))
        return {};
    // Encoding turns the path's slashes into %2F, so "/Applications/Mail.app" stays one part of
    // the address, and the provider decodes it again.
    if (engine::Services::instance().fileIcons() && !item.path.isEmpty())
        return QStringLiteral("image://dockicon/file/") + QString::fromLatin1(QUrl::toPercentEncoding(item.path));
    for (const QString& name : themeIconNames(item)) {
        if (QIcon::hasThemeIcon(name))
            return QStringLiteral("image://dockicon/theme/") + QString::fromLatin1(QUrl::toPercentEncoding(name));
    }
    return {};
}

double spanOf(ItemKind kind)
{
    if (kind == ItemKind::smallSpacer)
        return 0.5;
    if (kind == ItemKind::flexSpacer)
        return 1.5;
    return 1.0;
}

// A slot is a gap between tiles, 0 being the one before the first; the index returned is a
// position counted from 1 with the tile already taken out. For the second of four tiles (index 1)
// dropped in slot 4, the tile's leaving closes one gap, so it lands at position 4; dropped in slot
// 0 it lands at position 1. In the other section nothing closes up, so slot 2 gives position 3.
std::optional<TileSpot> dropSpot(TileSpot from, ItemSection to, int slot)
{
    if (slot < 0)
        return std::nullopt;
    if (to != from.section)
        return TileSpot{to, slot + 1};
    // The gaps either side of the tile are its own place.
    if (slot == from.index || slot == from.index + 1)
        return std::nullopt;
    return TileSpot{to, slot > from.index ? slot : slot + 1};
}

// Unlike dropSpot(), this returns an index counted from 0. A step past the end of a section
// crosses into the other one: with three apps, stepping right from index 2 leads to index 0 of the
// others, and stepping left from there leads to index 3, behind the last app. At the outer ends
// there is nowhere to go.
std::optional<TileSpot> stepSpot(TileSpot from, int delta, int apps, int others)
{
    const int size = from.section == ItemSection::apps ? apps : others;
    const int index = from.index + delta;
    if (index >= 0 && index < size)
        return TileSpot{from.section, index};
    if (delta > 0 && from.section == ItemSection::apps)
        return TileSpot{ItemSection::others, 0};
    if (delta < 0 && from.section == ItemSection::others)
        return TileSpot{ItemSection::apps, apps};
    return std::nullopt;
}

// The names run from the most particular to the most general, because iconSourceOf() takes the
// first one the theme has. A general name added earlier would hide the better ones after it.
QStringList themeIconNames(const DockItem& item)
{
    QStringList names;
    const auto add = [&names](const QString& name) {
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    };
    switch (item.kind) {
    case ItemKind::app: {
        // Freedesktop icons are named after the app's id ("org.mozilla.firefox") or its program ("firefox").
        add(item.bundleId);
        // A label such as "Text Editor" is tried as "text-editor" and as "texteditor"; after these
        // comes the last part of the id, so "org.example.Notes" gives "notes".
        const QString lower = item.label.toLower();
        add(QString(lower).replace(QLatin1Char(' '), QLatin1Char('-')));
        add(QString(lower).remove(QLatin1Char(' ')));
        add(item.bundleId.section(QLatin1Char('.'), -1).toLower());
        add(QStringLiteral("application-x-executable"));
        break;
    }
    case ItemKind::folder: {
        static const QHash<QString, QString> known = {
            {QStringLiteral("downloads"), QStringLiteral("folder-download")},
            {QStringLiteral("documents"), QStringLiteral("folder-documents")},
            {QStringLiteral("pictures"), QStringLiteral("folder-pictures")},
            {QStringLiteral("music"), QStringLiteral("folder-music")},
            {QStringLiteral("movies"), QStringLiteral("folder-videos")},
            {QStringLiteral("desktop"), QStringLiteral("user-desktop")},
            {QStringLiteral("applications"), QStringLiteral("folder-applications")},
        };
        // Empty parts are skipped so that a trailing slash does no harm: "/home/me/Downloads/"
        // still gives "downloads" and so "folder-download". A folder not in the table yields an
        // empty name, which add() drops.
        add(known.value(item.path.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty).toLower()));
        add(QStringLiteral("folder"));
        break;
    }
    case ItemKind::file: {
        // Goes by the file's name alone, so the file is not opened just to draw its tile.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(item.path, QMimeDatabase::MatchExtension);
        add(type.iconName());
        add(type.genericIconName());
        add(QStringLiteral("text-x-generic"));
        break;
    }
    case ItemKind::url:
        add(QStringLiteral("text-html"));
        add(QStringLiteral("applications-internet"));
        break;
    default:
        break;
    }
    return names;
}

QString accessibleNameOf(const DockItem& item)
{
    if (isSpacer(item.kind))
        return item.name();
    return item.name() + QStringLiteral(", ") + kindTextOf(item.kind);
}

DockItemsModel::DockItemsModel(AppCore& core, HomeActions& actions, ToastModel& toasts, QObject* parent)
    : QObject(parent)
    , m_core(core)
    , m_actions(actions)
    , m_toasts(toasts)
    , m_rest(new QTimer(this))
{
    m_rest->setSingleShot(true);
    m_rest->setInterval(kMoveRest);
    connect(m_rest, &QTimer::timeout, this, &DockItemsModel::writePendingMove);
    OperationGate& gate = m_core.gate();
    // Any operation, ours or another Baylo's, may change the tiles: the Dock is read again once it ends.
    connect(&gate, &OperationGate::busyChanged, this, [this] {
        // Marked when the gate turns busy, so that its idle signal finds a read to make.
        if (m_core.gate().busy())
            m_stale = true;
        emit stateChanged();
    });
    // A pending move goes before the read, which would put the Dock's old order over the user's.
    // While the keys have not yet rested, neither happens: the timer writes the move, and the read
    // follows from there.
    connect(&gate, &OperationGate::idle, this, [this] {
        if (m_pending && !m_rest->isActive())
            writePendingMove();
        else if (m_stale)
            refresh();
    });
    connect(&m_core.items(), &ItemEditor::itemsChanged, this, &DockItemsModel::refresh);
    connect(&m_core.dock(), &DockController::modeChanged, this, &DockItemsModel::stateChanged);
    // Queued, so the refresh runs from this object's event loop and not inside whatever emitted
    // the signal.
    connect(
        engine::Services::instance().events(), &engine::HostEvents::outsideOperationEnded, this,
        [this](bool changed) {
            if (changed)
                refresh();
        },
        Qt::QueuedConnection);
}

// The first reason that holds is the one given. A read error counts only until a read has
// succeeded; after that the last good tiles stay up and a later failure is not told here.
QString DockItemsModel::note() const
{
    if (!m_core.dock().backend().hasItems())
        return QStringLiteral("Editing the items is not available with ") + m_core.dock().backend().name() +
               QStringLiteral(": pin and arrange them in the dock itself.");
    if (!m_ready && !m_readError.isEmpty())
        return QStringLiteral("The Dock's items could not be read: ") + m_readError;
    if (m_core.dock().minimal())
        return QStringLiteral("Minimal mode shows running apps only; switch to Normal to change the items.");
    return {};
}

// Stepping, dropping, removing and adding all ask this first. It is false until the first good
// read, since before that there are no tiles to refer to.
bool DockItemsModel::canChange() const
{
    return m_core.dock().backend().hasItems() && m_ready && !m_core.gate().busy() && !m_core.dock().minimal();
}

QString DockItemsModel::hint()
{
#ifdef Q_OS_MACOS
    const QString keys = QStringLiteral("⌘ and the arrow keys");
#else
    const QString keys = QStringLiteral("Ctrl and the arrow keys");
#endif
    return QStringLiteral("Drag a tile to move it, or use %1; Delete removes the focused tile.").arg(keys);
}

QVariantList DockItemsModel::viewOptions() const
{
    return optionsOf(viewWords(), {QStringLiteral("Automatic"), QStringLiteral("Fan"), QStringLiteral("Grid"),
                                   QStringLiteral("List")});
}

QVariantList DockItemsModel::displayOptions() const
{
    return optionsOf(displayWords(), {QStringLiteral("Stack"), QStringLiteral("Folder")});
}

QVariantList DockItemsModel::sortOptions() const
{
    return optionsOf(sortWords(),
                     {QStringLiteral("Name"), QStringLiteral("Date Added"), QStringLiteral("Date Modified"),
                      QStringLiteral("Date Created"), QStringLiteral("Kind")});
}

QVariantList DockItemsModel::spacerOptions() const
{
    return optionsOf(spacerWords(),
                     {QStringLiteral("Spacer"), QStringLiteral("Small spacer"), QStringLiteral("Flexible spacer")});
}

QVariantList DockItemsModel::tilesOf(ItemSection section) const
{
    const QList<Tile>& tiles = section == ItemSection::apps ? m_apps : m_others;
    QVariantList out;
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const DockItem& item = tiles[i].item;
        const QString label = item.name();
        // The position is the place shown, counted from 1, which can run ahead of the Dock's while
        // a move waits to be written. The view, display and sort entries exist only for a tile
        // that carries folder options.
        QVariantMap tile{
            {QStringLiteral("key"), tiles[i].key},
            {QStringLiteral("name"), label},
            {QStringLiteral("kind"), kindWord(item.kind)},
            {QStringLiteral("kindText"), kindTextOf(item.kind)},
            {QStringLiteral("label"), item.label},
            {QStringLiteral("path"), item.path.isEmpty() ? item.url : item.path},
            {QStringLiteral("section"), sectionIndex(section)},
            {QStringLiteral("position"), int(i) + 1},
            {QStringLiteral("icon"), iconSourceOf(item)},
            {QStringLiteral("letter"), isSpacer(item.kind) ? QString() : label.left(1).toUpper()},
            {QStringLiteral("accessibleName"), accessibleNameOf(item)},
            {QStringLiteral("spacer"), isSpacer(item.kind)},
            {QStringLiteral("span"), spanOf(item.kind)},
            {QStringLiteral("folder"), item.kind == ItemKind::folder},
        };
        if (item.folder) {
            tile.insert(QStringLiteral("view"), viewWord(item.folder->view));
            tile.insert(QStringLiteral("display"), displayWord(item.folder->display));
            tile.insert(QStringLiteral("sort"), sortWord(item.folder->sort));
        }
        out.append(tile);
    }
    return out;
}

// The pointer leads into the shown list and holds only until that list changes, so callers copy
// what they need before they take a tile out or start a read.
const DockItemsModel::Tile* DockItemsModel::tileAt(int section, int index) const
{
    const auto s = sectionAt(section);
    if (!s)
        return nullptr;
    const QList<Tile>& tiles = *s == ItemSection::apps ? m_apps : m_others;
    return index >= 0 && index < tiles.size() ? &tiles[index] : nullptr;
}

// A label is used only when it is the only one of its name in the section, compared without regard
// to case; with "Notes" and "notes" both there, each goes by position. That position is the one
// from the last read, not the place shown, so it still fits the Dock after the tile has been
// stepped about on screen.
ItemRef DockItemsModel::refOf(const DockItem& item) const
{
    if (!item.label.isEmpty()) {
        const auto same = std::count_if(m_read.begin(), m_read.end(), [&item](const DockItem& other) {
            return other.section == item.section && other.label.compare(item.label, Qt::CaseInsensitive) == 0;
        });
        if (same == 1)
            return {item.label, 0, item.section};
    }
    return {{}, item.position, item.section};
}

void DockItemsModel::show(const QList<DockItem>& items)
{
    m_read = items;
    m_apps.clear();
    m_others.clear();
    // Twins are numbered in reading order, so two equal spacers end in #0 and #1. Keys hold no
    // position, which lets step() recognise a tile, and ask for its focus, after it has moved.
    QHash<QString, int> seen;
    for (const DockItem& item : items) {
        const QString identity = identityOf(item);
        const int n = seen[identity]++;
        shown(item.section).append({item, identity + QLatin1Char('#') + QString::number(n)});
    }
    emit itemsChanged();
}

void DockItemsModel::refresh()
{
    // Set before the check, so a call that has to turn back still leaves its read owed.
    m_stale = true;
    if (m_reading || m_pending || m_core.gate().busy())
        return; // once the read, the moves or the operation end
    read(this);
}

// The object may be destroyed while the read is under way, hence the guarded pointer, which has to
// be tested after the wait before anything is touched.
QCoro::Task<> DockItemsModel::read(QPointer<DockItemsModel> self)
{
    // The editor reads the Mac's domain: another dock's items would be someone else's.
    if (!self->m_core.dock().backend().hasItems())
        co_return;
    // Cleared before the read starts, not after: a change that comes in meanwhile sets it again,
    // and the end of this function then reads once more.
    self->m_stale = false;
    self->m_reading = true;
    auto reading = self->m_core.items().read();
    const ItemsReading result = co_await reading;
    if (!self)
        co_return;
    self->m_reading = false;
    // Moves made meanwhile are shown as they will be; the read after their write shows the Dock.
    if (self->m_pending) {
        self->m_stale = true;
    } else {
        if (result.ok) {
            self->m_ready = true;
            self->m_readError.clear();
            self->show(result.items);
        } else {
            // The tiles on screen are left alone. A failed read is not repeated of itself, as
            // m_stale stays false unless something else asked for one.
            self->m_readError = result.error;
        }
        emit self->stateChanged();
    }
    if (self->m_stale && !self->m_core.gate().busy())
        self->refresh();
}

void DockItemsModel::start(const QString& what, ItemEdit edit)
{
    m_actions.present(m_core.items().change(what, std::move(edit)));
    // Whatever came of it (a change the gate refused included), the Dock is read once the gate is idle: a tile
    // shown where it was dropped goes back to where the Dock has it.
    refresh();
}

void DockItemsModel::remove(int section, int index)
{
    const Tile* tile = tileAt(section, index);
    if (!tile || !canChange() || m_pending)
        return;
    start(QStringLiteral("remove ") + tile->item.name(), removeItem(refOf(tile->item)));
}

void DockItemsModel::step(int section, int index, int delta)
{
    const Tile* tile = tileAt(section, index);
    if (!tile || !canChange() || (delta != -1 && delta != 1))
        return;
    if (m_pending && m_pending->key != tile->key) {
        // Another tile's moves go first; this one waits for their write.
        m_rest->stop();
        writePendingMove();
        return;
    }
    // This and the shown lists count from 0, and index is the tile's place after any earlier
    // steps.
    const TileSpot from{*sectionAt(section), index};
    const auto to = stepSpot(from, delta, int(m_apps.size()), int(m_others.size()));
    if (!to)
        return;
    const Tile moved = shown(from.section).takeAt(index);
    shown(to->section).insert(to->index, moved);
    // The item is kept from the first step, with the position the Dock still has it at; later
    // steps change only the target. Three steps right from position 2 thus end as one write to
    // position 5.
    if (!m_pending)
        m_pending = PendingMove{moved.item, moved.key, *to};
    m_pending->to = *to;
    // Starting a running timer begins its interval anew, so the move is written only once the keys
    // have paused.
    m_rest->start();
    emit itemsChanged();
    emit focusRequested(moved.key);
}

void DockItemsModel::writePendingMove()
{
    if (!m_pending)
        return;
    if (m_core.gate().busy())
        return; // the gate's idle writes it
    // Emptied before start(), whose refresh() would otherwise turn back because of the pending
    // move.
    const PendingMove move = *std::exchange(m_pending, std::nullopt);
    const DockItem& item = move.item;
    // The target counts from 0 and the Dock's position from 1: a tile from position 3 stepped
    // right and back has target 2, and 2 + 1 is 3 again. A read put off during the steps is made
    // up for here, as no write will bring one.
    if (move.to.section == item.section && move.to.index + 1 == item.position) {
        // Back where it was: nothing to write.
        if (m_stale)
            refresh();
        return;
    }
    start(QStringLiteral("move ") + item.name(),
          moveItem(refOf(item), move.to.section, {ItemPlace::Kind::position, move.to.index + 1, {}}));
}

void DockItemsModel::drop(int fromSection, int fromIndex, int toSection, int slot)
{
    const Tile* tile = tileAt(fromSection, fromIndex);
    const auto to = sectionAt(toSection);
    if (!tile || !to || !canChange() || m_pending)
        return;
    const auto spot = dropSpot({*sectionAt(fromSection), fromIndex}, *to, slot);
    if (!spot)
        return;
    // Copied, and the reference made, before the tile is taken out below, which leaves the pointer
    // invalid.
    const DockItem item = tile->item;
    const ItemRef ref = refOf(item);
    // Shown where it landed until the read after the write.
    const Tile moved = shown(item.section).takeAt(fromIndex);
    // The spot counts from 1 and the list from 0. A slot beyond the last gap is held to the end of
    // the list, where an insert further out would be out of range.
    shown(spot->section).insert(std::min<qsizetype>(spot->index - 1, shown(spot->section).size()), moved);
    emit itemsChanged();
    start(QStringLiteral("move ") + item.name(),
          moveItem(ref, spot->section, {ItemPlace::Kind::position, spot->index, {}}));
}

void DockItemsModel::addApp() { addChosen(true); }
void DockItemsModel::addFolder() { addChosen(false); }

void DockItemsModel::addChosen(bool app)
{
    if (canChange() && !m_pending)
        chooseAndAdd(this, app);
}

QCoro::Task<> DockItemsModel::chooseAndAdd(QPointer<DockItemsModel> self, bool app)
{
    engine::FileChoice choice;
    choice.title = app ? QStringLiteral("Add an App to the Dock") : QStringLiteral("Add a Folder to the Dock");
#ifdef Q_OS_MACOS
    // The open panel shows an app as one file.
    choice.folder = !app;
    if (app)
        choice.nameFilters = {QStringLiteral("Applications (*.app)")};
#else
    choice.folder = true;
#endif
    const auto files = engine::Services::instance().fileDialogs();
    if (!files)
        co_return;
    auto asking = files->chooseFile(choice);
    const std::optional<QString> path = co_await asking;
    if (!self || !path)
        co_return;
    NewItem item;
    // Caught here because nobody awaits this coroutine, so an exception leaving it would never
    // reach the user.
    try {
        item = newItemFor(*path);
    } catch (const ItemInputError& e) {
        self->m_toasts.show(QString::fromUtf8(e.what()), true);
        co_return;
    }
    // The choice is checked again by its kind, since the dialog can also hand back an ordinary
    // folder when an app was wanted.
    if (app && item.kind != ItemKind::app) {
        self->m_toasts.show(QStringLiteral("%1 is not an app").arg(item.label), true);
        co_return;
    }
    const std::optional<ItemSection> section = app ? ItemSection::apps : ItemSection::others;
    self->start(QStringLiteral("add ") + item.label, addItem(item, section, ItemPlace{}));
}

void DockItemsModel::addSpacer(const QString& kind)
{
    const auto spacer = spacerNamed(kind);
    if (!spacer || !canChange() || m_pending)
        return;
    const NewItem item = newSpacer(*spacer);
    // Made only to borrow the spacer's display name for the operation's text.
    DockItem named;
    named.kind = *spacer;
    start(QStringLiteral("add ") + named.name(), addItem(item, ItemSection::apps, ItemPlace{}));
}

void DockItemsModel::setFolderOptions(int section, int index, const QString& view, const QString& display,
                                      const QString& sort)
{
    // All three words must be known, or nothing is written: the options go to the Dock as one set.
    const Tile* tile = tileAt(section, index);
    const auto v = viewNamed(view);
    const auto d = displayNamed(display);
    const auto s = sortNamed(sort);
    if (!tile || !v || !d || !s || tile->item.kind != ItemKind::folder || !canChange() || m_pending)
        return;
    // The namespace is spelt out because this method hides the free function of the same name.
    start(QStringLiteral("show ") + tile->item.name(), baylo::setFolderOptions(refOf(tile->item), {*v, *d, *s}));
}

} // namespace baylo
