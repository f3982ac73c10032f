#pragma once

#include "app/core/appcore.h"
#include "app/screens/models/homeactions.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace baylo {

// A place among the tiles the card shows: a section and an index from 0.
struct TileSpot {
    ItemSection section = ItemSection::apps;
    int index = 0;
    bool operator==(const TileSpot&) const = default;
};

// Where a tile lands when it is dropped into the gap `slot` (0: before the first tile, n: after the last) of
// `to`: its position from 1 once it has left its own place; nothing when it lands where it was.
[[nodiscard]] std::optional<TileSpot> dropSpot(TileSpot from, ItemSection to, int slot);
// Where one step earlier (-1) or later (+1) takes the tile at `from`: past either end of a section it crosses
// the divider; nothing past the first or the last tile of the Dock. `apps` and `others` are the sections' sizes.
[[nodiscard]] std::optional<TileSpot> stepSpot(TileSpot from, int delta, int apps, int others);
// Names the icon theme may know the item's picture by, likeliest first.
[[nodiscard]] QStringList themeIconNames(const DockItem& item);
// How the card names an item's kind: "app", "folder", "link", "file", "spacer".
[[nodiscard]] QString kindTextOf(ItemKind kind);
// The item's picture at image://dockicon/…, or nothing, where the tile shows its first letter instead.
[[nodiscard]] QString iconSourceOf(const DockItem& item);
// A tile's width in tiles: a small spacer half a tile, a flexible one the widest.
[[nodiscard]] double spanOf(ItemKind kind);
// "Mail, app"; "small spacer".
[[nodiscard]] QString accessibleNameOf(const DockItem& item);

// The Dock's items for the "Dock items" card: both sections as the Dock has them (read at start, after each
// change of the items and after anything that may have changed them), and the changes the card starts, each
// one operation of the item editor. Keyboard moves show at once and reach the Dock in one write once they
// rest; nothing starts while the gate is busy or the Dock is in Minimal mode.
class DockItemsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the home screen")
    // Each a list of tiles: key, name, kind, kindText, label, path, section, position, icon, letter,
    // accessibleName, spacer, span (width in tiles), folder, view, display, sort.
    Q_PROPERTY(QVariantList apps READ apps NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList others READ others NOTIFY itemsChanged)
    // Why no tiles are shown or why they cannot change; empty when all is well.
    Q_PROPERTY(QString note READ note NOTIFY stateChanged)
    Q_PROPERTY(bool canChange READ canChange NOTIFY stateChanged)
    // How the tiles are moved, in the platform's words.
    Q_PROPERTY(QString hint READ hint CONSTANT)
    // {value, text} for the folder popover and the spacer menu.
    Q_PROPERTY(QVariantList viewOptions READ viewOptions CONSTANT)
    Q_PROPERTY(QVariantList displayOptions READ displayOptions CONSTANT)
    Q_PROPERTY(QVariantList sortOptions READ sortOptions CONSTANT)
    Q_PROPERTY(QVariantList spacerOptions READ spacerOptions CONSTANT)

public:
    // How long keyboard moves rest before the Dock gets them.
    static constexpr std::chrono::milliseconds kMoveRest{600};

    DockItemsModel(AppCore& core, HomeActions& actions, ToastModel& toasts, QObject* parent = nullptr);

    [[nodiscard]] QVariantList apps() const { return tilesOf(ItemSection::apps); }
    [[nodiscard]] QVariantList others() const { return tilesOf(ItemSection::others); }
    [[nodiscard]] QString note() const;
    [[nodiscard]] bool canChange() const;
    [[nodiscard]] static QString hint();
    [[nodiscard]] QVariantList viewOptions() const;
    [[nodiscard]] QVariantList displayOptions() const;
    [[nodiscard]] QVariantList sortOptions() const;
    [[nodiscard]] QVariantList spacerOptions() const;
    // Whether keyboard moves wait to be written.
    [[nodiscard]] bool moving() const { return m_pending.has_value(); }

    // Reads the Dock's items now, or once the gate is idle.
    void refresh();

    // Sections are 0 (apps) and 1 (others); indexes count the tiles shown, from 0.
    Q_INVOKABLE void remove(int section, int index);
    // Ctrl+arrow: shown now, written once the moves rest. Emits focusRequested with the tile's key.
    Q_INVOKABLE void step(int section, int index, int delta);
    Q_INVOKABLE void drop(int fromSection, int fromIndex, int toSection, int slot);
    Q_INVOKABLE void addApp();
    Q_INVOKABLE void addFolder();
    // "regular", "small", "flex"
    Q_INVOKABLE void addSpacer(const QString& kind);
    Q_INVOKABLE void setFolderOptions(int section, int index, const QString& view, const QString& display,
                                      const QString& sort);

signals:
    void itemsChanged();
    void stateChanged();
    void focusRequested(const QString& key);

private:
    struct Tile {
        DockItem item; // as the last read found it: its position is the Dock's
        QString key;
    };
    struct PendingMove {
        DockItem item;
        QString key;
        TileSpot to;
    };

    [[nodiscard]] QVariantList tilesOf(ItemSection section) const;
    [[nodiscard]] QList<Tile>& shown(ItemSection s) { return s == ItemSection::apps ? m_apps : m_others; }
    [[nodiscard]] const Tile* tileAt(int section, int index) const;
    // The item as a reference that survives other items' moves: its label when no other in its section
    // shares it, else its position (both as the last read found them).
    [[nodiscard]] ItemRef refOf(const DockItem& item) const;
    void show(const QList<DockItem>& items);
    void writePendingMove();
    void start(const QString& what, ItemEdit edit);
    void addChosen(bool app);
    static QCoro::Task<> read(QPointer<DockItemsModel> self);
    static QCoro::Task<> chooseAndAdd(QPointer<DockItemsModel> self, bool app);

    AppCore& m_core;
    HomeActions& m_actions;
    ToastModel& m_toasts;
    QList<DockItem> m_read;
    QList<Tile> m_apps;
    QList<Tile> m_others;
    bool m_ready = false;
    QString m_readError;
    bool m_stale = false;
    bool m_reading = false;
    std::optional<PendingMove> m_pending;
    QTimer* m_rest;
};

} // namespace baylo
