#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace docksim {

enum class Edge { Bottom, Left, Right };

// The settings the picture depends on, as the Dock applied them, kept within what can be drawn.
struct ViewSettings {
    Edge orientation = Edge::Bottom;
    int tileSize = 48;
    int largeSize = 128;
    bool magnification = false;
    bool autohide = false;
    double autohideDelay = 0.2;        // seconds
    double autohideTimeModifier = 1.0; // scales the slide's duration
    bool showIndicators = true;
    bool showRecents = true;
    bool staticOnly = false;
    // The hot corners' actions (wvous-*-corner): top left, top right, bottom left, bottom right.
    std::array<int, 4> corners{1, 1, 1, 14};
};

// A hot corner's action as the view names it; empty for none (0, 1) and for numbers no Mac uses.
[[nodiscard]] QString cornerActionName(int action);

// What a tile is, as the Dock tells it by its tile-type (and a file tile by being an app or not).
enum class TileKind { App, File, Folder, Url, Spacer, SmallSpacer, FlexSpacer };

struct ViewTile {
    QString section; // finder, apps, running, recents, others
    QString type;    // file-tile, directory-tile, spacer-tile, small-spacer-tile, …
    QString label;   // the tile's name; none for spacers
    QString bundle;
    bool running = false;
    TileKind kind = TileKind::App;
    QString url;
    bool asFolder = false; // folders: displayed as a folder rather than a stack
    QString view;          // folders: automatic, fan, grid or list
};

// One state file of the Dock: what it shows and the process that wrote it.
struct ViewState {
    qint64 pid = 0;
    int revision = 0;
    ViewSettings settings;
    QList<ViewTile> tiles;
};

// Nothing when the bytes are not a state file (no pid, no tile list).
[[nodiscard]] std::optional<ViewState> parseViewState(const QByteArray& json);

} // namespace docksim
