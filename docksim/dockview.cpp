/*
 * Builds the JSON picture of a Dock from its preferences domain and the list of running bundle
 * identifiers. dockState first resolves the settings table, then uses two of the results,
 * static-only and show-recents, to decide which sections get tiles. Stored items go through
 * addSection to shownTile, while Finder and the running section are built directly with tile. The
 * lookup helpers answer null or empty text for missing or mistyped data, so malformed preferences
 * turn into defaults instead of stopping the build. Key order in the output is insertion order,
 * because ordered_json keeps it.
 */
#include "docksim/dockview.h"

#include "docksim/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string_view>

namespace docksim {

namespace {

using Json = nlohmann::ordered_json;

enum class Kind { Flag, Real, Size, Choice };

// One row of the settings table. A Choice row leaves number at 0, and the other kinds leave
// choices as null pointers, so kind decides which of the two may be read.
struct Setting {
    const char* key;
    Kind kind;
    double number;          // default of Flag (0/1), Real and Size
    const char* choices[3]; // Choice: the first is the default
};

// Row order is the order of the keys in the output. The size must change with the rows: one too
// many does not compile, while one too few leaves a zeroed entry whose key is null. static-only
// and show-recents must stay Flag rows, since dockState reads both back as bool.
constexpr std::array<Setting, 41> settings{{
    {"static-only", Kind::Flag, 0, {}},
    {"showhidden", Kind::Flag, 0, {}},
    {"autohide", Kind::Flag, 0, {}},
    {"autohide-time-modifier", Kind::Real, 1.0, {}},
    {"mineffect", Kind::Choice, 0, {"genie", "scale", "suck"}},
    {"orientation", Kind::Choice, 0, {"bottom", "left", "right"}},
    {"show-recents", Kind::Flag, 1, {}},
    {"show-process-indicators", Kind::Flag, 1, {}},
    {"minimize-to-application", Kind::Flag, 0, {}},
    {"tilesize", Kind::Size, 48, {}},
    {"magnification", Kind::Flag, 0, {}},
    {"largesize", Kind::Size, 128, {}},
    {"autohide-delay", Kind::Real, 0.2, {}},
    {"scroll-to-open", Kind::Flag, 0, {}},
    {"enable-spring-load-actions-on-all-items", Kind::Flag, 0, {}},
    {"expose-group-apps", Kind::Flag, 0, {}},
    // Hot corners (an action each, 1 none; a new Mac's bottom right is Quick Note) and the keys they want held.
    {"wvous-tl-corner", Kind::Size, 1, {}},
    {"wvous-tr-corner", Kind::Size, 1, {}},
    {"wvous-bl-corner", Kind::Size, 1, {}},
    {"wvous-br-corner", Kind::Size, 14, {}},
    {"wvous-tl-modifier", Kind::Size, 0, {}},
    {"wvous-tr-modifier", Kind::Size, 0, {}},
    {"wvous-bl-modifier", Kind::Size, 0, {}},
    {"wvous-br-modifier", Kind::Size, 0, {}},
    // Locks: System Settings greys its controls out; the Dock shows nothing of them itself.
    {"size-immutable", Kind::Flag, 0, {}},
    {"position-immutable", Kind::Flag, 0, {}},
    {"contents-immutable", Kind::Flag, 0, {}},
    {"magnify-immutable", Kind::Flag, 0, {}},
    {"magsize-immutable", Kind::Flag, 0, {}},
    {"mineffect-immutable", Kind::Flag, 0, {}},
    {"autohide-immutable", Kind::Flag, 0, {}},
    {"launchanim-immutable", Kind::Flag, 0, {}},
    {"minintoapp-immutable", Kind::Flag, 0, {}},
    {"showindicators-immutable", Kind::Flag, 0, {}},
    {"showrecents-immutable", Kind::Flag, 0, {}},
    {"mru-spaces", Kind::Flag, 1, {}},
    {"launchanim", Kind::Flag, 1, {}},
    {"no-bouncing", Kind::Flag, 0, {}},
    {"single-app", Kind::Flag, 0, {}},
    {"mouse-over-hilite-stack", Kind::Flag, 0, {}},
    {"appswitcher-all-displays", Kind::Flag, 0, {}},
}};

// Preferences take booleans, numbers and their text forms, as the Dock's own reads do.
std::optional<bool> asFlag(const Value& v)
{
    if (v.is<bool>())
        return v.as<bool>();
    if (v.is<std::int64_t>())
        return v.as<std::int64_t>() != 0;
    if (v.is<double>())
        return v.as<double>() != 0;
    // "YES" and "true" give true, and "2" gives true through parseInteger. "1.5" is no integer, so
    // it counts as unusable and the caller falls back to the default.
    if (v.is<std::string>()) {
        const std::string t = lower(v.as<std::string>());
        if (t == "yes" || t == "true")
            return true;
        if (t == "no" || t == "false")
            return false;
        if (const auto n = parseInteger(t))
            return *n != 0;
    }
    return std::nullopt;
}

// Booleans are left out on purpose of the accepted types: a tilesize stored as true gives no
// number, and the setting keeps its default.
std::optional<double> asNumber(const Value& v)
{
    if (v.is<std::int64_t>())
        return static_cast<double>(v.as<std::int64_t>());
    if (v.is<double>())
        return v.as<double>();
    if (v.is<std::string>())
        return parseReal(v.as<std::string>());
    return std::nullopt;
}

// Writes whole values as JSON integers, so a size of 48.0 appears as 48 while 48.5 stays a real.
Json number(double x)
{
    if (x == static_cast<double>(static_cast<std::int64_t>(x)) && x > -1e15 && x < 1e15)
        return static_cast<std::int64_t>(x);
    return x;
}

// Resolves one setting; v is null when the key is unset. Unset and unusable values end the same
// way, at the row's default: tilesize "64" gives 64, "big" gives 48.
Json applied(const Setting& s, const Value* v)
{
    switch (s.kind) {
    case Kind::Flag: {
        const auto f = v ? asFlag(*v) : std::nullopt;
        return f.value_or(s.number != 0);
    }
    // Unlike Size, a Real skips number() and stays a floating-point JSON value even when it is
    // whole.
    case Kind::Real: {
        const auto x = v ? asNumber(*v) : std::nullopt;
        return x.value_or(s.number);
    }
    case Kind::Size: {
        const auto x = v ? asNumber(*v) : std::nullopt;
        return number(x.value_or(s.number));
    }
    // The match is exact and case-sensitive: "scale" is taken, "Scale" falls back to "genie". The
    // null test on c allows rows with fewer than three choices.
    case Kind::Choice:
        if (v && v->is<std::string>())
            for (const char* c : s.choices)
                if (c && v->as<std::string>() == c)
                    return c;
        return s.choices[0];
    }
    return nullptr;
}

// Takes and returns null, so nested lookups can be chained without a test at each level. The
// pointer refers into the caller's value and lives no longer than it.
const Dict* dictOf(const Value* v)
{
    return v && v->is<Dict>() ? &v->as<Dict>() : nullptr;
}

// A null dictionary, a missing key and a value that is not a string all give empty text, so
// callers need only test for empty.
std::string textOf(const Dict* d, const char* key)
{
    const Value* v = d ? find(*d, key) : nullptr;
    return v && v->is<std::string>() ? v->as<std::string>() : std::string();
}

// "com.apple.Safari" becomes "Safari"; an identifier without a dot is returned whole.
std::string labelFromBundle(const std::string& bundle)
{
    const auto dot = bundle.rfind('.');
    return dot == std::string::npos ? bundle : bundle.substr(dot + 1);
}

// Holds the fields every tile shares. An empty label or bundle leaves its key out altogether, so a
// reader tests for presence rather than for empty text.
Json tile(const char* section, const std::string& type, const char* kind, const std::string& label,
          const std::string& bundle, bool running)
{
    Json t = Json::object();
    t["section"] = section;
    t["type"] = type;
    t["kind"] = kind;
    if (!label.empty())
        t["label"] = label;
    if (!bundle.empty())
        t["bundle"] = bundle;
    t["running"] = running;
    return t;
}

const Array* arrayOf(const Dict& domain, const char* key)
{
    const Value* v = find(domain, key);
    return v && v->is<Array>() ? &v->as<Array>() : nullptr;
}

// A URL is stored as a nested dictionary with its text under _CFURLString; a gap at either level
// gives empty text.
std::string urlOf(const Dict* data, const char* key)
{
    return textOf(dictOf(data ? find(*data, key) : nullptr), "_CFURLString");
}

// The last part of a file URL's path, as the Finder names the item: "file:///Applications/Safari.app/"
// is Safari.app.
std::string lastPathPart(const std::string& url)
{
    std::string path = url.substr(0, url.find_first_of("?#"));
    // Folder and app URLs end in a slash, which would otherwise make the last part empty.
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    const std::string part = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string out;
    for (std::size_t i = 0; i < part.size(); ++i) {
        // Undoes percent-encoding after the split, so an encoded slash cannot act as a separator:
        // "App%20Store.app" becomes "App Store.app". A percent sign without two hexadecimal digits
        // after it is copied as it stands.
        if (part[i] == '%' && i + 2 < part.size() && hexDigit(part[i + 1]) >= 0 && hexDigit(part[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(part[i + 1]) * 16 + hexDigit(part[i + 2]));
            i += 2;
        } else {
            out += part[i];
        }
    }
    return out;
}

bool endsWith(const std::string& s, std::string_view end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A folder's options by the numbers the Dock stores; anything else is the Dock's default.
const char* option(const Dict* data, const char* key, std::initializer_list<const char*> names, int first)
{
    const Value* v = data ? find(*data, key) : nullptr;
    const auto n = v ? asNumber(*v) : std::nullopt;
    // Fractions, NaN and numbers outside the list are refused before the cast to int. With first 1
    // and five names, 1 to 5 are accepted: 2 picks index 1, "date-added", while 0 and 6 give
    // "name".
    if (!n || *n != std::floor(*n) || *n < first || *n >= first + static_cast<double>(names.size()))
        return *names.begin();
    return names.begin()[static_cast<int>(*n) - first];
}

// One tile of persistent-apps, persistent-others or recent-apps as the Dock shows it. A tile it
// cannot read (no dictionary, no or an unknown tile-type) stays in its place as a file.
Json shownTile(const char* section, const Value& item, const std::vector<std::string>& running)
{
    const Dict* t = dictOf(&item);
    const Dict* data = dictOf(t ? find(*t, "tile-data") : nullptr);
    // An unknown type keeps its own text in the output but is handled by the last branch below,
    // where a bundle or an .app URL can still make it an app.
    std::string type = textOf(t, "tile-type");
    if (type.empty())
        type = "file-tile";
    const std::string bundle = textOf(data, "bundle-identifier");
    // An item without a bundle identifier never counts as running, even if the list were to hold
    // an empty entry.
    const bool isRunning = !bundle.empty() && std::find(running.begin(), running.end(), bundle) != running.end();

    Json shown;
    if (type == "spacer-tile" || type == "small-spacer-tile" || type == "flex-spacer-tile") {
        const char* kind = type == "spacer-tile"         ? "spacer"
                           : type == "small-spacer-tile" ? "small-spacer"
                                                         : "flex-spacer";
        shown = tile(section, type, kind, {}, {}, false);
    } else if (type == "url-tile") {
        const std::string url = urlOf(data, "url");
        const std::string label = textOf(data, "label");
        shown = tile(section, type, "url", label.empty() ? url : label, {}, false);
        if (!url.empty())
            shown["url"] = url;
    } else {
        const std::string url = urlOf(data, "file-data");
        const bool folder = type == "directory-tile";
        // Either sign is enough for an app: a bundle identifier, or a URL ending in .app with or
        // without the slash. The folder type is tested first, so a directory-tile stays a folder
        // whatever its URL.
        const bool app = !folder && (!bundle.empty() || endsWith(url, ".app/") || endsWith(url, ".app"));
        std::string label = textOf(data, "file-label");
        if (label.empty())
            label = lastPathPart(url);
        // Drops the four characters of ".app", so a name taken from the URL reads "Safari", not
        // "Safari.app". A stored file-label with that ending is cut as well.
        if (app && endsWith(label, ".app"))
            label.resize(label.size() - 4);
        shown = tile(section, type, folder ? "folder" : app ? "app" : "file", label, bundle, isRunning);
        if (!url.empty())
            shown["url"] = url;
        if (folder) {
            shown["display"] = option(data, "displayas", {"stack", "folder"}, 0);
            shown["view"] = option(data, "showas", {"automatic", "fan", "grid", "list"}, 0);
            // arrangement counts from 1, displayas and showas from 0, hence the different last
            // argument.
            shown["sort"] =
                option(data, "arrangement", {"name", "date-added", "date-modified", "date-created", "kind"}, 1);
        }
    }
    // Only a GUID stored as an integer is passed on; the test applies to spacers and URL tiles
    // too.
    if (const Value* guid = t ? find(*t, "GUID") : nullptr; guid && guid->is<std::int64_t>())
        shown["guid"] = guid->as<std::int64_t>();
    return shown;
}

// A null items, from a missing key or one that is not an array, adds no tiles. Otherwise each item
// gives exactly one tile, in stored order.
void addSection(Json& tiles, const char* section, const Array* items, const std::vector<std::string>& running)
{
    if (!items)
        return;
    for (const Value& item : *items)
        tiles.push_back(shownTile(section, item, running));
}

// The label a pinned tile gives a bundle, else the bundle's last name part.
std::string labelFor(const Dict& domain, const std::string& bundle)
{
    // The pinned label matters in static-only mode, where running pinned apps are listed too. In
    // Normal mode dockState skips each pinned bundle before asking, so the search finds nothing
    // and the name part is used.
    if (const Array* apps = arrayOf(domain, "persistent-apps"))
        for (const Value& item : *apps) {
            const Dict* data = dictOf(dictOf(&item) ? find(*dictOf(&item), "tile-data") : nullptr);
            if (textOf(data, "bundle-identifier") == bundle && !textOf(data, "file-label").empty())
                return textOf(data, "file-label");
        }
    return labelFromBundle(bundle);
}

} // namespace

Json dockState(const DockInput& input, long pid, int revision)
{
    // Static so that the reference below stays valid; an unread domain then behaves like an empty
    // one, with each setting at its default and Finder and the running apps as the only tiles.
    static const Dict none;
    const Dict& domain = input.domain ? *input.domain : none;
    constexpr const char* finder = "com.apple.finder";

    Json applies = Json::object();
    for (const Setting& s : settings)
        applies[s.key] = applied(s, find(domain, s.key));
    const bool staticOnly = applies["static-only"].get<bool>();

    Json tiles = Json::array();
    tiles.push_back(tile("finder", "file-tile", "app", "Finder", finder, true));
    // Gathered in both modes but consulted only in Normal mode. Spacers and items without a bundle
    // add empty strings, which match no entry parseRunningApps can produce.
    std::vector<std::string> pinned;
    if (const Array* apps = arrayOf(domain, "persistent-apps"))
        for (const Value& item : *apps)
            if (const Dict* t = dictOf(&item))
                pinned.push_back(textOf(dictOf(find(*t, "tile-data")), "bundle-identifier"));

    if (!staticOnly)
        addSection(tiles, "apps", arrayOf(domain, "persistent-apps"), input.running);
    for (const std::string& bundle : input.running) {
        // Finder already has the first tile, so a running entry for it must not add a second.
        if (bundle == finder)
            continue;
        // A pinned app already shows in the apps section in Normal mode. Static-only mode leaves
        // that section out, so here the app must keep its running tile.
        if (!staticOnly && std::find(pinned.begin(), pinned.end(), bundle) != pinned.end())
            continue;
        tiles.push_back(tile("running", "file-tile", "app", labelFor(domain, bundle), bundle, true));
    }
    if (!staticOnly) {
        if (applies["show-recents"].get<bool>())
            addSection(tiles, "recents", arrayOf(domain, "recent-apps"), input.running);
        addSection(tiles, "others", arrayOf(domain, "persistent-others"), input.running);
    }

    Json state = Json::object();
    state["pid"] = pid;
    state["revision"] = revision;
    state["domain"] = input.domainStatus;
    state["staticOnly"] = staticOnly;
    // The moves come last because applies is still read for show-recents while the tiles are being
    // built.
    state["settings"] = std::move(applies);
    state["tiles"] = std::move(tiles);
    state["running"] = input.running;
    return state;
}

std::vector<std::string> parseRunningApps(const std::string& text)
{
    std::vector<std::string> apps;
    std::size_t pos = 0;
    // Allows pos to equal the size, so empty text makes one pass over an empty line that is then
    // dropped. After the last line pos becomes size + 1, which ends the loop.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        const auto first = line.find_first_not_of(" \t\r");
        const auto last = line.find_last_not_of(" \t\r");
        line = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
        // The text is trimmed first, so an indented # line is a comment too and Windows line ends
        // do no harm. The first of several repeats keeps its place, and that order becomes the
        // order of the running tiles.
        if (!line.empty() && line[0] != '#' && std::find(apps.begin(), apps.end(), line) == apps.end())
            apps.push_back(line);
        pos = end + 1;
    }
    return apps;
}

} // namespace docksim
