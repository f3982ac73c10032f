/*
 * Turns the JSON bytes of a state file into a ViewState. parseViewState refuses input without a
 * numeric pid and a tile array; after that test nothing fails, and a missing or mistyped field
 * takes its default or an empty value. Sizes and times pass through size and seconds, which keep
 * them in range, and kindOf picks the kind of each tile. cornerActionName stands apart from
 * parsing and turns a corner's number into text.
 */
#include "docksim/view/viewstate.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace docksim {

namespace {

// The Dock's own ranges; the state holds whatever number the preferences had.
constexpr int smallestTile = 16;
constexpr int largestTile = 128;
constexpr int largestMagnified = 256;

// Rounds first, then clamps: with a most of 128, 47.6 gives 48, 5 gives 16 and 300 gives 128. The
// fallback is returned unclamped, so it must already lie in the range.
int size(const QJsonValue& v, int fallback, int most)
{
    if (!v.isDouble())
        return fallback;
    return std::clamp(qRound(v.toDouble()), smallestTile, most);
}

// Negative times become 0 and anything above most becomes most, so 25 with a most of 10 gives 10.
double seconds(const QJsonValue& v, double fallback, double most)
{
    if (!v.isDouble())
        return fallback;
    return std::clamp(v.toDouble(), 0.0, most);
}

// By the state's kind; a state without one is read by the tile-type.
TileKind kindOf(const QJsonObject& tile)
{
    static const QHash<QString, TileKind> kinds{
        {QStringLiteral("app"), TileKind::App},
        {QStringLiteral("file"), TileKind::File},
        {QStringLiteral("folder"), TileKind::Folder},
        {QStringLiteral("url"), TileKind::Url},
        {QStringLiteral("spacer"), TileKind::Spacer},
        {QStringLiteral("small-spacer"), TileKind::SmallSpacer},
        {QStringLiteral("flex-spacer"), TileKind::FlexSpacer},
    };
    // file-tile is not listed, so a file tile without a kind ends up as App through the default
    // below.
    static const QHash<QString, TileKind> types{
        {QStringLiteral("directory-tile"), TileKind::Folder},
        {QStringLiteral("url-tile"), TileKind::Url},
        {QStringLiteral("spacer-tile"), TileKind::Spacer},
        {QStringLiteral("small-spacer-tile"), TileKind::SmallSpacer},
        {QStringLiteral("flex-spacer-tile"), TileKind::FlexSpacer},
    };
    // A missing kind reads as an empty string, which is not in the table; an unknown kind falls
    // through to the type in the same way.
    const auto kind = kinds.find(tile.value(QLatin1String("kind")).toString());
    if (kind != kinds.end())
        return *kind;
    return types.value(tile.value(QLatin1String("type")).toString(), TileKind::App);
}

} // namespace

// With the default corners 1, 1, 1, 14 the first three give an empty string and the last gives
// "Quick Note".
QString cornerActionName(int action)
{
    switch (action) {
    case 2:
        return QStringLiteral("Mission Control");
    case 3:
        return QStringLiteral("Application windows");
    case 4:
        return QStringLiteral("Desktop");
    case 5:
        return QStringLiteral("Start screen saver");
    case 6:
        return QStringLiteral("Disable screen saver");
    case 7:
        return QStringLiteral("Dashboard");
    case 10:
        return QStringLiteral("Put display to sleep");
    case 11:
        return QStringLiteral("Launchpad");
    case 12:
        return QStringLiteral("Notification Center");
    case 13:
        return QStringLiteral("Lock screen");
    case 14:
        return QStringLiteral("Quick Note");
    default:
        return {};
    }
}

std::optional<ViewState> parseViewState(const QByteArray& json)
{
    // Broken JSON, or a top level that is not an object, gives an empty object here, so the test
    // below refuses it too.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    if (!root.value(QLatin1String("pid")).isDouble() || !root.value(QLatin1String("tiles")).isArray())
        return std::nullopt;
    ViewState state;
    state.pid = root.value(QLatin1String("pid")).toInteger();
    state.revision = root.value(QLatin1String("revision")).toInt();

    const QJsonObject s = root.value(QLatin1String("settings")).toObject();
    // A reference into state, so each read below can pass the field's current value, the struct's
    // default, as its own fallback: without a tilesize, tileSize stays 48.
    ViewSettings& v = state.settings;
    const QString orientation = s.value(QLatin1String("orientation")).toString();
    v.orientation = orientation == QLatin1String("left")    ? Edge::Left
                    : orientation == QLatin1String("right") ? Edge::Right
                                                            : Edge::Bottom;
    v.tileSize = size(s.value(QLatin1String("tilesize")), v.tileSize, largestTile);
    v.largeSize = size(s.value(QLatin1String("largesize")), v.largeSize, largestMagnified);
    v.magnification = s.value(QLatin1String("magnification")).toBool(v.magnification);
    v.autohide = s.value(QLatin1String("autohide")).toBool(v.autohide);
    // Longer waits than these leave a Dock that seems broken rather than slow.
    v.autohideDelay = seconds(s.value(QLatin1String("autohide-delay")), v.autohideDelay, 10.0);
    v.autohideTimeModifier = seconds(s.value(QLatin1String("autohide-time-modifier")), v.autohideTimeModifier, 10.0);
    v.showIndicators = s.value(QLatin1String("show-process-indicators")).toBool(v.showIndicators);
    v.showRecents = s.value(QLatin1String("show-recents")).toBool(v.showRecents);
    // The top-level flag wins when it is a boolean; otherwise the setting decides, and without
    // either the result is false.
    v.staticOnly = root.value(QLatin1String("staticOnly")).toBool(s.value(QLatin1String("static-only")).toBool());
    // Same order as ViewSettings::corners, since the loop pairs them by index; both need the same
    // length.
    const char* cornerKeys[] = {"wvous-tl-corner", "wvous-tr-corner", "wvous-bl-corner", "wvous-br-corner"};
    for (std::size_t i = 0; i < v.corners.size(); ++i)
        v.corners[i] = s.value(QLatin1String(cornerKeys[i])).toInt(v.corners[i]);

    // An entry that is not an object still adds a tile, of kind App with empty strings, so the
    // list keeps the length and order of the array.
    for (const QJsonValue& t : root.value(QLatin1String("tiles")).toArray()) {
        const QJsonObject o = t.toObject();
        ViewTile tile;
        tile.section = o.value(QLatin1String("section")).toString();
        tile.type = o.value(QLatin1String("type")).toString();
        tile.label = o.value(QLatin1String("label")).toString();
        tile.bundle = o.value(QLatin1String("bundle")).toString();
        tile.running = o.value(QLatin1String("running")).toBool();
        tile.kind = kindOf(o);
        tile.url = o.value(QLatin1String("url")).toString();
        tile.asFolder = o.value(QLatin1String("display")).toString() == QLatin1String("folder");
        tile.view = o.value(QLatin1String("view")).toString();
        state.tiles.push_back(std::move(tile));
    }
    return state;
}

} // namespace docksim
