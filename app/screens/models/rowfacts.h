#pragma once

#include <span>

namespace baylo {

// What the screens show of a setting. Colours stay with the screens: a row names its tint's role only.
enum class Tint { Accent, Green, Red, Purple, Blue, Orange };

// --- the main page's settings rows ---
enum class RowKind { Effect, Position, Switch, Spacer, Slider, Timing };
// None: not on the main page (the mode has its own card). Locks and Behaviour are in the Advanced card.
enum class RowCard { None, Effect, Layout, AutoHide, Size, Locks, Behaviour };
// When a row takes no input. Busy covers every operation that holds `busy`.
enum class RowRule { Busy, Never, AutoHideOffOrBusy, MagnificationOffOrBusy };
// How a slider's value is written beside it.
enum class RowValueText { None, Px, Speed, Delay };

// An option of a selector.
struct RowOption {
    const char* text;
    const char* caption; // effect segments only
    const char* value;
    int rotation; // of the position arrow, in degrees clockwise
};

struct ScreenRow {
    RowCard card = RowCard::None;
    int order = 0; // within its card
    RowKind kind = RowKind::Switch;
    const char* name = ""; // objectName of the row's control
    const char* label = "";
    const char* sublabel = "";
    const char* icon = "";
    Tint tint = Tint::Accent;
    RowRule rule = RowRule::Busy;
    bool minimalLock = false;
    bool joinsPrevious = false; // drawn as one block with the row above (no divider)
    double min = 0;
    double max = 0;
    int divisions = 0;
    RowValueText valueText = RowValueText::None;
    const char* leftCaption = nullptr;
    const char* rightCaption = nullptr;
    std::span<const RowOption> options = {};
};

// --- the edit-preset dialog's rows ---
// Chips: one of a setting's named choices, the row's width; KeyChips: any of its bits (modifier keys), under the
// row above.
enum class EditRowKind { Segments, Switch, Slider, SizeBlock, Chips, KeyChips };
// When a row is dimmed and takes no input.
enum class EditRowRule { Never, MagnificationOff, AutoHideOff };

struct EditRowOption {
    const char* text;
    const char* value;
};

struct EditRowFacts {
    int card = 0;  // index into editCardTitles()
    int order = 0; // within its card
    EditRowKind kind = EditRowKind::Switch;
    const char* name = "";                     // objectName of the row's control
    const char* label = "";                    // empty: the setting's name
    RowValueText caption = RowValueText::None; // shown beside the slider
    EditRowRule rule = EditRowRule::Never;
    int width = 0; // of the control; 0 for the full card width
    double min = 0;
    double max = 0;
    int divisions = 0;
    const char* note = ""; // a fixed caption under the slider
    std::span<const EditRowOption> options = {};
};

} // namespace baylo
