/*
 * Keeps the icons as a constant table of SVG path data and looks one up by name. An icon has an
 * outline to stroke, a shape to fill, or both, drawn around the centre 12,12 with coordinates
 * between 0 and 24. A lookup converts the two strings to QString on each call and keeps no state.
 */
#include "app/screens/looks/glyphs.h"

#include <array>

namespace baylo {

namespace {

// One icon. A part that is not used is "" rather than null, and each entry has at least one part
// filled in. Names and paths are plain ASCII, which the Latin-1 conversions in glyph() rely on.
struct Entry {
    const char* name;
    const char* stroke;
    const char* fill;
};

// Capital path letters take absolute coordinates, small ones relative. A full circle needs two
// half arcs, because an arc ending where it starts draws nothing: "dot" moves from 12,12 left to
// 7.5, arcs to 16.5 and back, giving radius 4.5. Paths split over several literals are joined as
// they stand, so a space must remain at the seam: in "handTap", "0 0,1 " and "14.2,21" would
// otherwise run together as "0,114.2". "layersOff" repeats the path of "layers" and adds a slash,
// so a change to one belongs in both.
constexpr Entry kGlyphs[] = {
    // mode card
    {"layers", "M12,3 L21,8 L12,13 L3,8 Z M3,12.5 L12,17.5 L21,12.5 M3,16.5 L12,21.5 L21,16.5", ""},
    {"layersOff", "M12,3 L21,8 L12,13 L3,8 Z M3,12.5 L12,17.5 L21,12.5 M3,16.5 L12,21.5 L21,16.5 M3,3 L21,21", ""},
    // settings rows
    {"clockArrow", "M4.6,15 A8,8 0 1,0 5.2,7.5 M4.5,3.5 L5,7.8 L9.2,7.2 M12,8 L12,12 L15,14", ""},
    {"dot", "", "M12,12 m-4.5,0 a4.5,4.5 0 1,0 9,0 a4.5,4.5 0 1,0 -9,0"},
    {"arrowDownLeft", "M18,6 L6,18 M6,9 L6,18 L15,18", ""},
    {"eyeOff",
     "M2.5,12 C5.5,6.5 18.5,6.5 21.5,12 C18.5,17.5 5.5,17.5 2.5,12 Z "
     "M9,12 a3,3 0 1,0 6,0 a3,3 0 1,0 -6,0"
     " M4,4 L20,20",
     ""},
    {"plus", "M12,5 L12,19 M5,12 L19,12", ""},
    {"shareUp", "M12,14.5 L12,3.5 M7.5,8 L12,3.5 L16.5,8 M6.5,11 L5,11 L5,20.5 L19,20.5 L19,11 L17.5,11", ""},
    {"trayDown", "M12,3.5 L12,14 M7.5,9.5 L12,14 L16.5,9.5 M4,14.5 L4,20.5 L20,20.5 L20,14.5", ""},
    {"power", "M12,3.5 L12,11.5 M7.2,6.4 A7.5,7.5 0 1,0 16.8,6.4", ""},
    {"arrowsOut", "M14,4 L20,4 L20,10 M20,4 L13.5,10.5 M10,20 L4,20 L4,14 M4,20 L10.5,13.5", ""},
    {"handTap",
     "M9.5,12.5 L9.5,6 A1.5,1.5 0 0,1 12.5,6 L12.5,11 L16.5,11.8 A2,2 0 0,1 18.2,14 L17.6,18 A3.5,3.5 0 0,1 "
     "14.2,21 L11.5,21 A3.5,3.5 0 0,1 8.6,19.4 L6,15.5 A1.4,1.4 0 0,1 8.2,13.8 L9.5,15 M6.5,2.8 L7.6,4 "
     "M15.5,2.8 L14.4,4 M4.8,7 L6.3,7.3",
     ""},
    {"grid", "M4.5,4.5 h6 v6 h-6 Z M13.5,4.5 h6 v6 h-6 Z M4.5,13.5 h6 v6 h-6 Z M13.5,13.5 h6 v6 h-6 Z", ""},
    {"arrowsIn", "M4,10 L10,10 L10,4 M10,10 L3.5,3.5 M20,14 L14,14 L14,20 M14,14 L20.5,20.5", ""},
    {"speedometer", "M4.2,17.5 A9,9 0 1,1 19.8,17.5 M12,14 L16,9.5",
     "M10.4,14 a1.6,1.6 0 1,0 3.2,0 a1.6,1.6 0 1,0 -3.2,0"},
    {"timer",
     "M4.5,13.5 a7.5,7.5 0 1,0 15,0 a7.5,7.5 0 1,0 -15,0"
     " M12,13.5 L12,9.5 M9.5,3 L14.5,3 M12,3 L12,6 M18.5,6.5 L19.8,5.2",
     ""},
    {"ruler", "M3,15.5 L15.5,3 L21,8.5 L8.5,21 Z M7,11.5 L9,13.5 M9.75,8.75 L11.25,10.25 M12.5,6 L14.5,8", ""},
    {"magnifierPlus",
     "M3.5,10.5 a7,7 0 1,0 14,0 a7,7 0 1,0 -14,0"
     " M15.6,15.6 L21,21 M10.5,7.5 L10.5,13.5 M7.5,10.5 L13.5,10.5",
     ""},
    {"arrowsToFrame",
     "M3,8 L3,3 L8,3 M16,3 L21,3 L21,8 M21,16 L21,21 L16,21 M8,21 L3,21 L3,16 "
     "M7,7 L10.5,10.5 M10.5,7.5 L10.5,10.5 L7.5,10.5 M17,17 L13.5,13.5 M13.5,16.5 L13.5,13.5 L16.5,13.5",
     ""},
    // advanced card: a padlock, a display, a bouncing ball, the disclosure chevron
    {"lock", "M6,11 L18,11 L18,20.5 L6,20.5 Z M8.5,11 L8.5,7.5 A3.5,3.5 0 0,1 15.5,7.5 L15.5,11 M12,14.5 L12,17", ""},
    {"display", "M3,4.5 L21,4.5 L21,16 L3,16 Z M12,16 L12,20 M8,20.5 L16,20.5", ""},
    {"bounce", "M4,20.5 L20,20.5 M7,14 Q12,2 17,14", "M9.6,15.5 a2.4,2.4 0 1,0 4.8,0 a2.4,2.4 0 1,0 -4.8,0"},
    {"chevronDown", "M6,9.5 L12,15.5 L18,9.5", ""},
    // position selector: an arrow pointing down at a bar (turned for Left and Right)
    {"arrowToBar", "M12,3.5 L12,15 M7,10 L12,15 L17,10 M5,20 L19,20", ""},
    // header
    {"sun",
     "M8,12 a4,4 0 1,0 8,0 a4,4 0 1,0 -8,0"
     " M12,2.5 L12,4.5 M12,19.5 L12,21.5 M2.5,12 L4.5,12 M19.5,12 L21.5,12 "
     "M5.3,5.3 L6.7,6.7 M17.3,17.3 L18.7,18.7 M5.3,18.7 L6.7,17.3 M17.3,6.7 L18.7,5.3",
     ""},
    {"moon", "M20,14.5 A8.5,8.5 0 1,1 9.5,4 A7,7 0 0,0 20,14.5 Z", ""},
    // reset button, toast, dialogs
    {"restore", "M4.5,13 A7.5,7.5 0 1,0 7,6.5 M3.5,4 L4,8.5 L8.5,8", ""},
    {"checkCircle",
     "M3,12 a9,9 0 1,0 18,0 a9,9 0 1,0 -18,0"
     " M8,12.3 L10.8,15 L16,9.5",
     ""},
    {"alertCircle",
     "M3,12 a9,9 0 1,0 18,0 a9,9 0 1,0 -18,0"
     " M12,7.5 L12,13",
     "M10.8,16.3 a1.2,1.2 0 1,0 2.4,0 a1.2,1.2 0 1,0 -2.4,0"},
    // progress ring: three quarters of a circle, turned while busy
    {"spinnerArc", "M12,1.1 A10.9,10.9 0 1,1 1.1,12", ""},
    {"spaceBar", "M3.5,10 L3.5,15.5 L20.5,15.5 L20.5,10", ""},
    // presets: rename (a pencil over a document line), delete, save
    {"renameDoc", "M4,17 L4,13.5 L13.5,4 L17,7.5 L7.5,17 Z M11.5,6 L15,9.5 M11,20.5 L20,20.5", ""},
    {"trash",
     "M4,6.5 L20,6.5 M9,6.5 L9,3.5 L15,3.5 L15,6.5 M6,6.5 L7,20.5 L17,20.5 L18,6.5 M10,10.5 L10,16.5 M14,10.5 L14,16.5",
     ""},
    {"bookmarkPlus", "M6,3.5 L18,3.5 L18,20.5 L12,16.5 L6,20.5 Z M12,7 L12,13 M9,10 L15,10", ""},
};

} // namespace

// Scans from the top and returns the first entry whose name matches exactly, including case. Names
// must therefore stay unique, as a later duplicate would never be reached. The braces fill the
// Glyph by position, stroke before fill.
Glyph glyph(const QString& name)
{
    for (const Entry& e : kGlyphs) {
        if (name == QLatin1String(e.name))
            return {QString::fromLatin1(e.stroke), QString::fromLatin1(e.fill)};
    }
    // An unknown name, such as "Sun" for "sun", ends here with a default Glyph and no message, so
    // a misspelt name has to be noticed by the caller.
    return {};
}

} // namespace baylo
