/*
 * Builds a complete factory preferences domain in memory from a fixed table of apps and the
 * caller's home path. factoryDock turns each table row into a tile through fileData and fileUrl,
 * adds the Downloads folder, and numbers the tiles with one running GUID. No clock or random
 * source is used, so the same home gives the same result each time.
 */
#include "docksim/factory.h"

#include <array>
#include <cstdio>

namespace docksim {

namespace {

struct PinnedApp {
    const char* label;
    const char* bundle;
    const char* path;
};

// Row order is the order in the Dock and also fixes the GUIDs, so inserting a row renumbers the
// tiles after it.
constexpr std::array<PinnedApp, 12> pinnedApps{{
    {"Launchpad", "com.apple.launchpad.launcher", "/System/Applications/Launchpad.app/"},
    {"Safari", "com.apple.Safari", "/Applications/Safari.app/"},
    {"Messages", "com.apple.MobileSMS", "/System/Applications/Messages.app/"},
    {"Mail", "com.apple.mail", "/System/Applications/Mail.app/"},
    {"Maps", "com.apple.Maps", "/System/Applications/Maps.app/"},
    {"Photos", "com.apple.Photos", "/System/Applications/Photos.app/"},
    {"FaceTime", "com.apple.FaceTime", "/System/Applications/FaceTime.app/"},
    {"Calendar", "com.apple.iCal", "/System/Applications/Calendar.app/"},
    {"Notes", "com.apple.Notes", "/System/Applications/Notes.app/"},
    {"Music", "com.apple.Music", "/System/Applications/Music.app/"},
    {"App Store", "com.apple.AppStore", "/System/Applications/App Store.app/"},
    {"System Settings", "com.apple.systempreferences", "/System/Applications/System Settings.app/"},
}};

// Fixed stand-ins for the moment the apps were installed, so every factory Dock is the same.
constexpr std::int64_t installDate = 3718000000;
// The twelve apps take 2140001001 to 2140001012 and Downloads takes 2140001013.
constexpr std::int64_t firstGuid = 2140001001;

std::string fileUrl(const std::string& path)
{
    std::string url = "file://";
    for (const char c : path) {
        // Without the unsigned step, a byte above 127 could reach the format as a negative int and
        // print as eight digits instead of two.
        const auto b = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::string_view("-._~/").find(c) != std::string_view::npos) {
            url += c;
        } else {
            // Room for the percent sign, two digits and the terminating null.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", b);
            url += buf;
        }
    }
    return url;
}

// The nested form that urlOf in dockview.cpp reads back.
Dict fileData(const std::string& path)
{
    return Dict{{"_CFURLString", fileUrl(path)}, {"_CFURLStringType", std::int64_t{15}}};
}

} // namespace

Dict factoryDock(const std::string& home)
{
    Array apps;
    std::int64_t guid = firstGuid;
    for (const PinnedApp& app : pinnedApps) {
        Dict tileData{
            {"bundle-identifier", std::string(app.bundle)},
            {"dock-extra", std::int64_t{0}},
            {"file-data", fileData(app.path)},
            {"file-label", std::string(app.label)},
            {"file-mod-date", installDate},
            {"file-type", std::int64_t{41}},
            {"is-beta", false},
            {"parent-mod-date", installDate},
        };
        apps.push_back(Dict{
            {"GUID", guid++}, {"tile-data", std::move(tileData)}, {"tile-type", std::string("file-tile")}});
    }
    // dockState shows these options as sort "date-added", display "stack" and view "automatic".
    // The path is joined with its own slash, so home should come without one at the end.
    Dict downloads{
        {"arrangement", std::int64_t{2}},
        {"displayas", std::int64_t{0}},
        {"file-data", fileData(home + "/Downloads/")},
        {"file-label", std::string("Downloads")},
        {"file-type", std::int64_t{2}},
        {"preferreditemsize", std::int64_t{-1}},
        {"showas", std::int64_t{0}},
    };
    Array others{Dict{
        {"GUID", guid++}, {"tile-data", std::move(downloads)}, {"tile-type", std::string("directory-tile")}}};

    // The settings left out here take their defaults from the table in dockview.cpp when the state
    // is built.
    return Dict{
        {"version", std::int64_t{1}},
        {"mod-count", std::int64_t{1}},
        {"persistent-apps", std::move(apps)},
        {"persistent-others", std::move(others)},
        {"recent-apps", Array{}},
        {"region", std::string("US")},
        {"loc", std::string("en_US:US")},
        {"trash-full", false},
        {"wvous-br-corner", std::int64_t{14}},
        {"wvous-br-modifier", std::int64_t{0}},
    };
}

} // namespace docksim
