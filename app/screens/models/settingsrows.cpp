/*
 * Describes the rows of the settings page in a static table and serves one card of them at a time
 * as a list model. buildRows() joins each entry with its setting's label, note and range, and
 * settingRows() keeps the sorted result, into which the model holds plain pointers. Whether a row
 * is available, enabled, dimmed or locked is worked out from the DockController at each read; the
 * model stores none of it and only tells views to read again. Input returns through live(),
 * commit() and reset(), which ask the same functions before passing anything on.
 */
#include "app/screens/models/settingsrows.h"

#include "app/screens/models/homescreen.h"
#include "app/screens/models/screentext.h"

#include <QColor>

#include <algorithm>
#include <utility>
#include <vector>

namespace baylo {

namespace {

// The third field is the value handed out by optionList() and passed on as text by commit(), so it
// must be one the setting takes; the first is only shown.
constexpr RowOption kPositions[] = {
    {"Left", nullptr, "left", 90},
    {"Bottom", nullptr, "bottom", 0},
    {"Right", nullptr, "right", -90},
};

// Each choice here has a caption, where the positions have nullptr, which optionList() turns into
// an empty string.
constexpr RowOption kEffects[] = {
    {"Genie", "Classic wave", "genie", 0},
    {"Scale", "Simple scale", "scale", 0},
    {"Suck", "Hidden effect", "suck", 0},
};

// The main page's rows of the settings table, by setting; a row's label is the setting's name, a slider's range the
// one the setting takes, and a row without a sublabel of its own shows the setting's note.
// clang-format off
constexpr std::pair<DockSetting, ScreenRow> kScreenRows[] = {
    {DockSetting::showHidden,
     {.card = RowCard::Layout, .order = 4, .kind = RowKind::Switch, .name = "hiddenAppsSwitch", .sublabel = "Apps hidden with ⌘H appear semi-transparent in the Dock.", .icon = "eyeOff", .tint = Tint::Purple, .rule = RowRule::Busy}},
    {DockSetting::autohideOn,
     {.card = RowCard::AutoHide, .order = 0, .kind = RowKind::Switch, .name = "autoHideSwitch", .sublabel = "The Dock hides when idle. Move cursor to screen edge to reveal it.", .icon = "arrowsIn", .tint = Tint::Accent, .rule = RowRule::Busy}},
    {DockSetting::ahSpeed,
     {.card = RowCard::AutoHide, .order = 1, .kind = RowKind::Timing, .name = "speedSlider", .sublabel = "Default 1.0×  ·  0 = instant  ·  3 = very slow", .icon = "speedometer", .tint = Tint::Accent, .rule = RowRule::AutoHideOffOrBusy, .divisions = 30, .valueText = RowValueText::Speed, .leftCaption = "Instant", .rightCaption = "Slow"}},
    {DockSetting::effect,
     {.card = RowCard::Effect, .order = 0, .kind = RowKind::Effect, .name = "effectSelector", .sublabel = "", .icon = "", .tint = Tint::Accent, .rule = RowRule::Busy, .options = kEffects}},
    {DockSetting::pos,
     {.card = RowCard::Layout, .order = 0, .kind = RowKind::Position, .name = "positionSelector", .sublabel = "", .icon = "arrowToBar", .tint = Tint::Accent, .rule = RowRule::Busy, .options = kPositions}},
    {DockSetting::showRecents,
     {.card = RowCard::Layout, .order = 1, .kind = RowKind::Switch, .name = "recentsSwitch", .sublabel = "Not visible in Minimal mode — only running apps are shown.", .icon = "clockArrow", .tint = Tint::Green, .rule = RowRule::Busy, .minimalLock = true}},
    {DockSetting::showIndicators,
     {.card = RowCard::Layout, .order = 2, .kind = RowKind::Switch, .name = "indicatorsSwitch", .sublabel = "A dot beneath icons of currently open apps.", .icon = "dot", .tint = Tint::Green, .rule = RowRule::Busy}},
    {DockSetting::minimizeToApp,
     {.card = RowCard::Layout, .order = 3, .kind = RowKind::Switch, .name = "minimizeToAppSwitch", .sublabel = "Windows fold into their Dock icon instead of a separate thumbnail.", .icon = "arrowDownLeft", .tint = Tint::Red, .rule = RowRule::Busy}},
    {DockSetting::size,
     {.card = RowCard::Size, .order = 0, .kind = RowKind::Slider, .name = "iconSizeSlider", .sublabel = "Default 48 px  ·  Range 16–128 px", .icon = "ruler", .tint = Tint::Accent, .rule = RowRule::Never, .divisions = 112, .valueText = RowValueText::Px}},
    {DockSetting::magnification,
     {.card = RowCard::Size, .order = 1, .kind = RowKind::Switch, .name = "magnificationSwitch", .sublabel = "Icons enlarge as your cursor passes over them.", .icon = "magnifierPlus", .tint = Tint::Accent, .rule = RowRule::Busy}},
    {DockSetting::magSize,
     {.card = RowCard::Size, .order = 2, .kind = RowKind::Slider, .name = "magnifiedSizeSlider", .sublabel = "Default 128 px  ·  Range 16–256 px", .icon = "arrowsToFrame", .tint = Tint::Accent, .rule = RowRule::MagnificationOffOrBusy, .divisions = 240, .valueText = RowValueText::Px}},
    {DockSetting::ahDelay,
     {.card = RowCard::AutoHide, .order = 2, .kind = RowKind::Timing, .name = "delaySlider", .sublabel = "How long before hidden Dock appears  ·  Default 0.2 s", .icon = "timer", .tint = Tint::Accent, .rule = RowRule::AutoHideOffOrBusy, .joinsPrevious = true, .divisions = 20, .valueText = RowValueText::Delay, .leftCaption = "Instant", .rightCaption = "1 s"}},
    {DockSetting::scrollToOpen,
     {.card = RowCard::Layout, .order = 6, .kind = RowKind::Switch, .name = "scrollToOpenSwitch", .sublabel = "Scroll up on a Dock icon to reveal all its windows across Spaces.", .icon = "arrowsOut", .tint = Tint::Blue, .rule = RowRule::Busy}},
    {DockSetting::springLoad,
     {.card = RowCard::Layout, .order = 7, .kind = RowKind::Switch, .name = "springLoadSwitch", .sublabel = "Drag a file over a Dock icon and pause to open that app with the file.", .icon = "handTap", .tint = Tint::Orange, .rule = RowRule::Busy}},
    {DockSetting::groupWindows,
     {.card = RowCard::Layout, .order = 8, .kind = RowKind::Switch, .name = "groupWindowsSwitch", .sublabel = "In Mission Control, windows from the same app are grouped together.", .icon = "grid", .tint = Tint::Blue, .rule = RowRule::Busy}},
    {DockSetting::lockSize,
     {.card = RowCard::Locks, .order = 0, .name = "lockSizeSwitch", .icon = "lock", .tint = Tint::Orange}},
    {DockSetting::lockPosition,
     {.card = RowCard::Locks, .order = 1, .name = "lockPositionSwitch", .icon = "lock", .tint = Tint::Orange}},
    {DockSetting::lockContents,
     {.card = RowCard::Locks, .order = 2, .name = "lockContentsSwitch", .icon = "lock", .tint = Tint::Orange}},
    {DockSetting::lockMagnify,
     {.card = RowCard::Locks, .order = 3, .name = "lockMagnifySwitch", .icon = "lock", .tint = Tint::Orange}},
    {DockSetting::lockMagSize,
     {.card = RowCard::Locks, .order = 4, .name = "lockMagSizeSwitch", .icon = "lock", .tint = Tint::Orange}},
    {DockSetting::lockEffect,
     {.card = RowCard::Locks, .order = 5, .name = "lockEffectSwitch", .icon = "lock", .tint = Tint::Orange}},
    {DockSetting::lockAutohide,
     {.card = RowCard::Locks, .order = 6, .name = "lockAutohideSwitch", .icon = "lock", .tint = Tint::Orange}},
    {DockSetting::lockLaunchAnimation,
     {.card = RowCard::Locks, .order = 7, .name = "lockLaunchAnimationSwitch", .icon = "lock", .tint = Tint::Orange}},
    {DockSetting::lockMinimizeToApp,
     {.card = RowCard::Locks, .order = 8, .name = "lockMinimizeToAppSwitch", .icon = "lock", .tint = Tint::Orange}},
    {DockSetting::lockIndicators,
     {.card = RowCard::Locks, .order = 9, .name = "lockIndicatorsSwitch", .icon = "lock", .tint = Tint::Orange}},
    {DockSetting::lockRecents,
     {.card = RowCard::Locks, .order = 10, .name = "lockRecentsSwitch", .icon = "lock", .tint = Tint::Orange}},
    {DockSetting::mruSpaces,
     {.card = RowCard::Behaviour, .order = 0, .name = "mruSpacesSwitch", .icon = "layers", .tint = Tint::Blue}},
    {DockSetting::launchAnimation,
     {.card = RowCard::Behaviour, .order = 1, .name = "launchAnimationSwitch", .icon = "arrowsOut", .tint = Tint::Green}},
    {DockSetting::noBouncing,
     {.card = RowCard::Behaviour, .order = 2, .name = "noBouncingSwitch", .icon = "bounce", .tint = Tint::Red}},
    {DockSetting::singleApp,
     {.card = RowCard::Behaviour, .order = 3, .name = "singleAppSwitch", .icon = "display", .tint = Tint::Purple}},
    {DockSetting::hoverHighlightStacks,
     {.card = RowCard::Behaviour, .order = 4, .name = "hoverHighlightStacksSwitch", .icon = "grid", .tint = Tint::Blue}},
    {DockSetting::switcherAllDisplays,
     {.card = RowCard::Behaviour, .order = 5, .name = "switcherAllDisplaysSwitch", .icon = "display", .tint = Tint::Accent}},
};
// clang-format on

// The one row with no setting behind it: its commit adds a spacer.
constexpr ScreenRow kSpacerRow = {.card = RowCard::Layout,
                                  .order = 5,
                                  .kind = RowKind::Spacer,
                                  .name = "spacerRow",
                                  .label = "Add spacer to Dock",
                                  .sublabel = "",
                                  .icon = "plus",
                                  .tint = Tint::Accent,
                                  .rule = RowRule::Busy,
                                  .minimalLock = true};

// `order` counts within a card, so sorting by the pair (card, order) gathers each card's rows and
// the table may list them in any order. The spacer, appended last with order 5 in Layout, lands
// between showHidden at 4 and scrollToOpen at 6.
std::vector<SettingRow> buildRows()
{
    std::vector<SettingRow> rows;
    for (const auto& [setting, screen] : kScreenRows) {
        SettingRow row{screen, setting};
        const DockKey& k = dockKey(setting);
        row.label = k.label;
        // An empty sublabel, as on the effect and position rows, asks for the setting's note. The
        // test reads the first character, so a row without text needs an empty string, never
        // nullptr.
        if (*row.sublabel == '\0')
            row.sublabel = k.note;
        row.min = k.min;
        row.max = k.max;
        rows.push_back(row);
    }
    // The missing setting is what rowAvailable() and commit() go by to treat this row apart. It
    // skips the loop above and so keeps the label written in kSpacerRow.
    rows.push_back({kSpacerRow, std::nullopt});
    std::stable_sort(rows.begin(), rows.end(), [](const SettingRow& a, const SettingRow& b) {
        return std::pair(a.card, a.order) < std::pair(b.card, b.order);
    });
    return rows;
}

// Read in both directions, by card() and setCard(). A card without an entry here could not be
// selected by name.
constexpr std::pair<RowCard, const char*> kCardNames[] = {
    {RowCard::Effect, "effect"}, {RowCard::Layout, "layout"}, {RowCard::AutoHide, "autohide"},
    {RowCard::Size, "size"},     {RowCard::Locks, "locks"},   {RowCard::Behaviour, "behaviour"},
};

// Indexed by int(row->kind) in data(), so the names must stand in the order in which RowKind
// declares its values. A new kind needs its name at the matching place, or rows report the wrong
// kind or the lookup runs past the end.
constexpr const char* kKindNames[] = {"effect", "position", "switch", "spacer", "slider", "timing"};

// Settings that every row's rules read, besides the rows' own fields (and busy).
constexpr DockSetting kRuleSettings[] = {DockSetting::mode, DockSetting::autohideOn, DockSetting::magnification};

QVariantList optionList(std::span<const RowOption> options)
{
    QVariantList list;
    for (const RowOption& o : options) {
        // Every map has all four keys, so a delegate can read the caption or rotation without
        // testing for it.
        list.append(QVariantMap{
            {QStringLiteral("text"), QString::fromUtf8(o.text)},
            {QStringLiteral("caption"), o.caption ? QString::fromUtf8(o.caption) : QString()},
            {QStringLiteral("value"), QString::fromUtf8(o.value)},
            {QStringLiteral("rotation"), o.rotation},
        });
    }
    return list;
}

} // namespace

// Built on the first call and unchanged from then on. SettingRowsModel keeps pointers to the
// elements, so the vector must not grow or be rebuilt later.
std::span<const SettingRow> settingRows()
{
    static const std::vector<SettingRow> rows = buildRows();
    return rows;
}

// The numbers are 0xAARRGGBB, as QColor::fromRgba() takes them in data(): 0xFF32A852 is opaque
// with red 0x32, green 0xA8 and blue 0x52. Only the accent depends on the mode.
Argb tintColour(Tint tint, bool minimal)
{
    switch (tint) {
    case Tint::Accent:
        return accent(minimal);
    case Tint::Green:
        return 0xFF32A852;
    case Tint::Red:
        return kRedTint;
    case Tint::Purple:
        return 0xFFBF5AF2;
    case Tint::Blue:
        return 0xFF5E9CFF;
    case Tint::Orange:
        return 0xFFFF9F0A;
    }
    return accent(minimal);
}

// A row the backend lacks stays in the list, disabled and dimmed, with the backend's explanation
// as its sublabel.
bool rowAvailable(const SettingRow& row, const DockController& dock)
{
    const DockBackend& backend = dock.backend();
    return row.setting ? backend.has(*row.setting) : backend.hasSpacers();
}

// Busy disables every row except those with RowRule::Never, such as the icon size slider. Two
// rules also need another setting on: with auto-hide off, the speed and delay sliders stay
// disabled even when nothing is running. The minimal lock is not counted here; takesInput() adds
// it.
bool rowEnabled(const SettingRow& row, const DockController& dock)
{
    if (!rowAvailable(row, dock))
        return false;
    switch (row.rule) {
    case RowRule::Never:
        return true;
    case RowRule::Busy:
        return !dock.gate().busy();
    case RowRule::AutoHideOffOrBusy:
        return dock.settings().autohideOn && !dock.gate().busy();
    case RowRule::MagnificationOffOrBusy:
        return dock.settings().magnification && !dock.gate().busy();
    }
    return false;
}

// Busy does not count here, unlike in rowEnabled(), so a row does not dim whenever an operation
// runs. commit() depends on the difference: it turns dimmed rows away but lets busy ones through.
bool rowDimmed(const SettingRow& row, const DockController& dock)
{
    if (!rowAvailable(row, dock))
        return true;
    switch (row.rule) {
    case RowRule::AutoHideOffOrBusy:
        return !dock.settings().autohideOn;
    case RowRule::MagnificationOffOrBusy:
        return !dock.settings().magnification;
    case RowRule::Never:
    case RowRule::Busy:
        break;
    }
    return false;
}

// Concerns only rows marked minimalLock, which the table sets for the recents switch and the
// spacer.
bool rowLocked(const SettingRow& row, const DockController& dock) { return row.minimalLock && dock.minimal(); }

QString rowValueText(const SettingRow& row, double value)
{
    switch (row.valueText) {
    case RowValueText::Px:
        return sizeValueText(value);
    case RowValueText::Speed:
        return speedValueText(value);
    case RowValueText::Delay:
        return delayValueText(value);
    case RowValueText::None:
        break;
    }
    return {};
}

SettingRowsModel::SettingRowsModel(QObject* parent)
    : QAbstractListModel(parent)
{
    rebuild();
}

HomeScreen* SettingRowsModel::screen() const { return m_screen; }

// The old screen's connections are cut before m_screen changes, and rebuild() makes those to the
// new one. A null screen is allowed: the rows stay, but dock() is then null and no input is taken.
void SettingRowsModel::setScreen(HomeScreen* screen)
{
    if (m_screen == screen)
        return;
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_screen = screen;
    rebuild();
    emit screenChanged();
}

DockController* SettingRowsModel::dock() const { return m_screen ? m_screen->dock() : nullptr; }

QString SettingRowsModel::card() const
{
    for (const auto& [card, name] : kCardNames) {
        if (card == m_card)
            return QLatin1String(name);
    }
    return {};
}

// An unknown name, or that of the card already shown, changes nothing and sends no signal. The
// rows are rebuilt before cardChanged(), so its listeners find the new ones.
void SettingRowsModel::setCard(const QString& card)
{
    for (const auto& [c, name] : kCardNames) {
        if (card == QLatin1String(name) && c != m_card) {
            m_card = c;
            rebuild();
            emit cardChanged();
        }
    }
}

// Rows follow every field they show or that their rules read; a change redraws the card's few rows.
void SettingRowsModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    for (const SettingRow& row : settingRows()) {
        // A pointer into the static vector behind settingRows(), so it stays valid for as long as
        // the program runs and needs no owner.
        if (row.card == m_card)
            m_rows.append(&row);
    }
    endResetModel();

    // setCard() comes here with the same screen, so the old connections must go first. Otherwise
    // each change of card would add another set, and one signal would call refresh() several
    // times.
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (!m_screen)
        return;
    // rowEnabled() reads the gate, so the rows must be read again when an operation begins or
    // ends.
    m_connections.append(connect(m_screen->gate(), &OperationGate::busyChanged, this, &SettingRowsModel::refresh));
    // A read that finds the dock (or its schema) changed may change which settings it has.
    m_connections.append(
        connect(m_screen->dock(), &DockController::dockProblemChanged, this, &SettingRowsModel::refresh));
    // Changes the card neither shows nor depends on are ignored: a new icon size leaves the Layout
    // card alone, while autohideOn refreshes any card, being one of kRuleSettings. m_rows is
    // searched when the signal arrives.
    m_connections.append(connect(m_screen->dock(), &DockController::settingChanged, this, [this](DockSetting s) {
        const bool follows =
            std::find(std::begin(kRuleSettings), std::end(kRuleSettings), s) != std::end(kRuleSettings) ||
            std::any_of(m_rows.begin(), m_rows.end(), [s](const SettingRow* r) { return r->setting == s; });
        if (follows)
            refresh();
    }));
}

// Naming no roles marks all of them as changed, so views read every value again but keep their
// delegates, which a reset would not do. An empty card is skipped, as it has no valid index to
// send.
void SettingRowsModel::refresh()
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

// The bounds check the other methods lean on: an invalid index has row -1 and gets null, as does
// any row past the end of the card.
const SettingRow* SettingRowsModel::at(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

// The strict test used by live(), reset() and the spacer. Since dock() is null without a screen, a
// true result also means m_screen is set, and callers use both without a check of their own.
bool SettingRowsModel::takesInput(const SettingRow& row) const
{
    return dock() && rowEnabled(row, *dock()) && !rowLocked(row, *dock());
}

int SettingRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

// Works without a screen too: the value is then an invalid QVariant, the state flags are false,
// and the texts come from the table.
QVariant SettingRowsModel::data(const QModelIndex& index, int role) const
{
    const SettingRow* row = at(index.row());
    if (!row)
        return {};
    DockController* dock = this->dock();
    const QVariant value = (dock && row->setting) ? dock->setting(dockKey(*row->setting)) : QVariant();
    switch (role) {
    case KindRole:
        return QLatin1String(kKindNames[int(row->kind)]);
    case NameRole:
        return QLatin1String(row->name);
    case LabelRole:
        return QString::fromUtf8(row->label);
    case SublabelRole:
        // Shown, never hidden: a person looking for the setting learns why it does nothing here.
        if (dock && !rowAvailable(*row, *dock))
            return dock->backend().unavailableText();
        return QString::fromUtf8(row->sublabel);
    case IconRole:
        return QLatin1String(row->icon);
    case IconColourRole:
        return QColor::fromRgba(tintColour(row->tint, dock && dock->minimal()));
    case ValueRole:
        return value;
    case SliderValueRole:
        // Keeps the handle on its track when the value lies outside the range: 300 on a slider
        // from 16 to 256 gives 256, and a missing value, read as 0, gives 16. ValueTextRole takes
        // the value unclamped.
        return std::clamp(value.toDouble(), row->min, row->max);
    case ValueTextRole:
        return rowValueText(*row, value.toDouble());
    case EnabledRole:
        return dock && rowEnabled(*row, *dock);
    case DimmedRole:
        return dock && rowDimmed(*row, *dock);
    case LockedRole:
        return dock && rowLocked(*row, *dock);
    case DividerRole:
        // No line above the first row, nor above one that belongs to the row before it, as the
        // delay slider does to the speed slider.
        return index.row() > 0 && !row->joinsPrevious;
    case MinRole:
        return row->min;
    case MaxRole:
        return row->max;
    case StepRole:
        // For a range of 16 to 256, 240 divisions give a step of 1. A row without divisions gets 0
        // instead of a division by zero.
        return row->divisions > 0 ? (row->max - row->min) / row->divisions : 0.0;
    case LeftCaptionRole:
        return row->leftCaption ? QString::fromUtf8(row->leftCaption) : QString();
    case RightCaptionRole:
        return row->rightCaption ? QString::fromUtf8(row->rightCaption) : QString();
    case HasResetRole:
        // reset() makes the same test, so the two must change together.
        return row->setting && dockKey(*row->setting).resetTag != nullptr;
    case OptionsRole:
        return optionList(row->options);
    case FadeRole:
        return row->minimalLock ? 300 : 280;
    default:
        return {};
    }
}

// Delegates bind to these names as strings, so renaming one breaks them at run time, not at
// compile time.
QHash<int, QByteArray> SettingRowsModel::roleNames() const
{
    return {
        {KindRole, "kind"},
        {NameRole, "name"},
        {LabelRole, "label"},
        {SublabelRole, "sublabel"},
        {IconRole, "icon"},
        {IconColourRole, "iconColour"},
        {ValueRole, "value"},
        {SliderValueRole, "sliderValue"},
        {ValueTextRole, "valueText"},
        {EnabledRole, "rowEnabled"},
        {DimmedRole, "dimmed"},
        {LockedRole, "locked"},
        {DividerRole, "divider"},
        {MinRole, "min"},
        {MaxRole, "max"},
        {StepRole, "step"},
        {LeftCaptionRole, "leftCaption"},
        {RightCaptionRole, "rightCaption"},
        {HasResetRole, "hasReset"},
        {OptionsRole, "options"},
        {FadeRole, "fade"},
    };
}

// Sets a slider's value straight on the controller, where commit() goes through the screen's
// actions. Rows of other kinds are ignored, as is a slider that takes no input now, which includes
// one disabled by a running operation.
void SettingRowsModel::live(int row, double value)
{
    const SettingRow* r = at(row);
    if (!r || !r->setting || !takesInput(*r))
        return;
    if (r->kind == RowKind::Slider || r->kind == RowKind::Timing)
        dock()->setSetting(dockKey(*r->setting), value);
}

void SettingRowsModel::commit(int row, const QVariant& value)
{
    const SettingRow* r = at(row);
    if (!r || !m_screen)
        return;
    // The row without a setting is the spacer: `value` is ignored, and the strict takesInput()
    // applies, so none is added while an operation runs.
    if (!r->setting) {
        if (takesInput(*r))
            m_screen->actions()->addSpacer();
        return;
    }
    // Busy plays no part here: a slider let go as an operation begins still reaches its writer, which
    // holds the write until the operation ends, so the value it shows is the one the Dock gets. A
    // dimmed row is one whose own switch is off.
    if (rowLocked(*r, *dock()) || rowDimmed(*r, *dock()))
        return;
    // From here on the setting is one the backend has, since rowDimmed() is also true for a
    // missing one. The row's kind decides the type passed on: a whole number such as 48 from a
    // slider goes out as a double, and a switch always gives a bool.
    QVariant typed = value;
    switch (r->kind) {
    case RowKind::Switch:
        typed = value.toBool();
        break;
    case RowKind::Slider:
    case RowKind::Timing:
        typed = value.toDouble();
        break;
    case RowKind::Position:
    case RowKind::Effect:
        typed = value.toString();
        break;
    // The spacer returned above; its case only completes the switch.
    case RowKind::Spacer:
        break;
    }
    m_screen->actions()->writeSetting(dockKey(*r->setting), typed);
}

// Ignores rows whose setting has no reset tag and rows that take no input now, so unlike commit()
// it does nothing on a row disabled by a running operation.
void SettingRowsModel::reset(int row)
{
    const SettingRow* r = at(row);
    if (r && r->setting && dockKey(*r->setting).resetTag && takesInput(*r))
        m_screen->actions()->resetSetting(dockKey(*r->setting));
}

} // namespace baylo
