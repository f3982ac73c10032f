#pragma once

#include "docksim/view/docklayout.h"
#include "docksim/view/statewatch.h"

#include <QAccessible>
#include <QHash>
#include <QIcon>
#include <QRegion>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <array>
#include <optional>

namespace docksim {

// One place of the Dock: an app, folder or stack tile, a spacer or the divider. The window it sits
// in handles the pointer; a tile carries the name, tool tip and accessibility of what it shows.
class DockTile : public QWidget {
    Q_OBJECT
public:
    DockTile(const ViewTile& tile, ItemKind kind, int index, QWidget* parent);

    [[nodiscard]] ItemKind kind() const { return m_kind; }
    [[nodiscard]] const ViewTile& tile() const { return m_tile; }
    [[nodiscard]] QAccessible::Role accessibleRole() const;
    // What the tile draws at its present size, in its own coordinates.
    [[nodiscard]] QRegion shape() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewTile m_tile;
    ItemKind m_kind;
    QIcon m_icon;
    mutable QHash<int, QRegion> m_shapes; // by size: magnification asks again and again
};

// The Dock as the stand-in shows it: a window at a screen edge drawn from the state file of the
// Dock that runs, following it live. It disappears while no Dock runs (after `killall Dock`, until
// the next one has written its state) and ignores the pointer while the Dock is stopped.
class DockWindow : public QWidget {
    Q_OBJECT
public:
    explicit DockWindow(const QString& stateFile, QWidget* parent = nullptr);

    // Whether a running Dock's state is drawn.
    [[nodiscard]] bool dockShown() const { return m_state.has_value(); }
    [[nodiscard]] const std::optional<ViewState>& state() const { return m_state; }
    [[nodiscard]] const DockLayout& dockLayout() const { return m_layout; }
    // 0 shown … 1 slid away (auto-hide).
    [[nodiscard]] double hiddenFraction() const { return m_hidden; }
    [[nodiscard]] QList<DockTile*> tiles() const { return m_tiles; }
    // The marks of the hot corners that have an action: top left, top right, bottom left, bottom right.
    [[nodiscard]] const std::array<QWidget*, 4>& cornerMarks() const { return m_corners; }

signals:
    // A running Dock's state is drawn (true, also for each newer state) or no Dock runs (false).
    void dockChanged(bool shown);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    StateWatch m_watch;
    std::optional<ViewState> m_state;
    DockLayout m_layout;
    DockFrame m_frame;
    QList<DockTile*> m_tiles; // one per layout item
    std::array<QWidget*, 4> m_corners{};
    void showCorners();
    std::optional<QPointF> m_pointer;
    double m_hidden = 0;
    QVariantAnimation m_slide;
    QTimer m_reveal;

    void applyState();
    void relayout();
    void refresh();
    void slideTo(double target);
    [[nodiscard]] bool frozen() const { return m_watch.dockStopped(); }
};

} // namespace docksim
