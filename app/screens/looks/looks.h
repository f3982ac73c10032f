#pragma once

#include "app/dock/dialogs.h"
#include "app/screens/looks/palette.h"

#include <QStringView>

namespace baylo {

// `colour` with its alpha scaled by `opacity` (0 to 1).
[[nodiscard]] Argb withOpacity(Argb colour, double opacity);

// What one piece of the screen is painted with in one of its states.
struct Look {
    Argb fill = 0;
    Argb border = 0;
    double borderWidth = 0.0;
    Argb content = 0;    // icon and main text
    Argb caption = 0;    // secondary text
    bool strong = false; // main text in the heavier weight
};

// A card: layer1 fill, a border that is fainter in the dark scheme.
[[nodiscard]] Look cardLook(bool dark);
// The header's "Logs" pill, shown (`active`) or not.
[[nodiscard]] Look logsPillLook(bool active, bool dark, Argb accent);
// The header's scheme toggle.
[[nodiscard]] Look headerButtonLook(bool dark);
[[nodiscard]] Look resetButtonLook(bool dark);
// The toast banner: content is the icon, caption the text.
[[nodiscard]] Look toastLook(bool err, bool dark, Argb accent);
// A mode tab; `modeAccent` is the accent of the current mode (not the blended one).
[[nodiscard]] Look modeTabLook(bool selected, bool dark, Argb modeAccent);
[[nodiscard]] Look positionSegmentLook(bool selected, bool dark, Argb accent);
[[nodiscard]] Look effectSegmentLook(bool selected, bool dark, Argb accent);
// The confirmation and info dialogs.
[[nodiscard]] Look dialogLook(bool dark);
// The log pane's Copy and Clear buttons.
[[nodiscard]] Look logButtonLook(bool dark);
// The confirm button of a question: red when it loses something, else the accent of the mode.
[[nodiscard]] Argb confirmColour(ConfirmRole role, bool minimal);

// The mode card part-way through a switch (t = easedSwitchAnimation) and a breath (pulse = pulseAnimation).
struct ModeCardLook {
    Argb gradientFrom = 0; // top-left
    Argb gradientTo = 0;   // bottom-right
    Argb border = 0;
    double borderWidth = 0.0;
    Argb accent = 0; // blended: icon, spinner
    Argb subtitle = 0;
    Argb ringFill = 0;
    Argb ringStroke = 0;
    Argb stripFill = 0;
    Argb stripBorder = 0; // transparent when the strip has no outline
};
[[nodiscard]] ModeCardLook modeCardLook(double t, double pulse, bool dark);

// Section labels and the product name in the header.
[[nodiscard]] Argb sectionLabelColour(bool dark);
[[nodiscard]] Argb headerTitleColour(bool dark);

// A log line's colour: the first marker rule that the text matches (case-sensitive).
[[nodiscard]] Argb logLineColour(QStringView line, bool minimal, bool dark);

} // namespace baylo
