/*
 * Turns one table of per-setting facts into the edit dialog's rows and serves them to QML a card
 * at a time. The table is sorted once into a shared list; each list model keeps pointers to its
 * card's rows and holds no setting values itself. Reads go through data() to the edit model,
 * writes go back through set(), and the edit model's changed signal makes the views read the rows
 * again. What a row shows and accepts follows from its kind and rule, so a new kind has to be
 * handled in both directions.
 */
#include "app/screens/presets/editpresetrows.h"

#include "app/screens/models/hotcorners.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace baylo {

namespace {

// Indexed by a row's `card`, so reordering the titles alone would put rows under the wrong
// heading.
constexpr std::array<const char*, 4> kCards = {"Mode & Layout", "Appearance", "Behaviour", "Advanced"};

using K = EditRowKind;
using Rule = EditRowRule;

// In each pair the first string is the segment's text and the second the value offered to the
// control; only the second has to match what the edit model understands.
constexpr EditRowOption kEditModes[] = {{"Normal", "normal"}, {"Minimal", "minimal"}};
constexpr EditRowOption kEditPositions[] = {{"←", "left"}, {"↓", "bottom"}, {"→", "right"}};
constexpr EditRowOption kEditEffects[] = {{"Genie", "genie"}, {"Scale", "scale"}, {"Suck", "suck"}};

// The edit dialog's rows of the settings table, by setting.
// clang-format off
constexpr std::pair<DockSetting, EditRowFacts> kEditRows[] = {
    {DockSetting::mode,
     {.card = 0, .order = 0, .kind = EditRowKind::Segments, .name = "editMode", .label = "Mode", .width = 170, .options = kEditModes}},
    {DockSetting::showHidden,
     {.card = 2, .order = 6, .kind = EditRowKind::Switch, .name = "editHidden", .label = "Dim hidden"}},
    {DockSetting::autohideOn,
     {.card = 2, .order = 0, .kind = EditRowKind::Switch, .name = "editAutoHide", .label = "Auto-hide"}},
    {DockSetting::ahSpeed,
     {.card = 2, .order = 1, .kind = EditRowKind::Slider, .name = "editAhSpeed", .label = "AH speed", .caption = RowValueText::Speed, .rule = EditRowRule::AutoHideOff, .width = 160, .min = 0, .max = 3, .divisions = 30}},
    {DockSetting::effect,
     {.card = 1, .order = 0, .kind = EditRowKind::Segments, .name = "editEffect", .label = "Minimize effect", .width = 200, .options = kEditEffects}},
    {DockSetting::pos,
     {.card = 0, .order = 1, .kind = EditRowKind::Segments, .name = "editPos", .label = "Position", .width = 200, .options = kEditPositions}},
    {DockSetting::showRecents,
     {.card = 2, .order = 3, .kind = EditRowKind::Switch, .name = "editRecents", .label = "Recent apps"}},
    {DockSetting::showIndicators,
     {.card = 2, .order = 4, .kind = EditRowKind::Switch, .name = "editIndicators", .label = "Indicators"}},
    {DockSetting::minimizeToApp,
     {.card = 2, .order = 5, .kind = EditRowKind::Switch, .name = "editMinToApp", .label = "Min into icon"}},
    {DockSetting::size,
     {.card = 1, .order = 1, .kind = EditRowKind::SizeBlock, .name = "editSize", .label = "Icon size", .caption = RowValueText::Px, .min = 16, .max = 128, .divisions = 112, .note = "default 48 px"}},
    {DockSetting::magnification,
     {.card = 1, .order = 2, .kind = EditRowKind::Switch, .name = "editMag", .label = "Magnification"}},
    {DockSetting::magSize,
     {.card = 1, .order = 3, .kind = EditRowKind::Slider, .name = "editMagSize", .label = "Magnified size", .caption = RowValueText::Px, .rule = EditRowRule::MagnificationOff, .width = 160, .min = 16, .max = 256, .divisions = 240}},
    {DockSetting::ahDelay,
     {.card = 2, .order = 2, .kind = EditRowKind::Slider, .name = "editAhDelay", .label = "Show delay", .caption = RowValueText::Delay, .rule = EditRowRule::AutoHideOff, .width = 160, .min = 0, .max = 1, .divisions = 20}},
    {DockSetting::scrollToOpen,
     {.card = 2, .order = 7, .kind = EditRowKind::Switch, .name = "editScroll", .label = "Scroll to open"}},
    {DockSetting::springLoad,
     {.card = 2, .order = 8, .kind = EditRowKind::Switch, .name = "editSpring", .label = "Spring loading"}},
    {DockSetting::groupWindows,
     {.card = 2, .order = 9, .kind = EditRowKind::Switch, .name = "editGroup", .label = "Group by app"}},
    {DockSetting::cornerTopLeft, {.card = 3, .order = 0, .kind = K::Chips, .name = "editCornerTopLeft"}},
    {DockSetting::cornerTopLeftModifier, {.card = 3, .order = 1, .kind = K::KeyChips, .name = "editCornerTopLeftKeys", .label = "Only while held"}},
    {DockSetting::cornerTopRight, {.card = 3, .order = 2, .kind = K::Chips, .name = "editCornerTopRight"}},
    {DockSetting::cornerTopRightModifier, {.card = 3, .order = 3, .kind = K::KeyChips, .name = "editCornerTopRightKeys", .label = "Only while held"}},
    {DockSetting::cornerBottomLeft, {.card = 3, .order = 4, .kind = K::Chips, .name = "editCornerBottomLeft"}},
    {DockSetting::cornerBottomLeftModifier, {.card = 3, .order = 5, .kind = K::KeyChips, .name = "editCornerBottomLeftKeys", .label = "Only while held"}},
    {DockSetting::cornerBottomRight, {.card = 3, .order = 6, .kind = K::Chips, .name = "editCornerBottomRight"}},
    {DockSetting::cornerBottomRightModifier, {.card = 3, .order = 7, .kind = K::KeyChips, .name = "editCornerBottomRightKeys", .label = "Only while held"}},
    {DockSetting::lockSize, {.card = 3, .order = 8, .name = "editLockSize"}},
    {DockSetting::lockPosition, {.card = 3, .order = 9, .name = "editLockPosition"}},
    {DockSetting::lockContents, {.card = 3, .order = 10, .name = "editLockContents"}},
    {DockSetting::lockMagnify, {.card = 3, .order = 11, .name = "editLockMagnify"}},
    {DockSetting::lockMagSize, {.card = 3, .order = 12, .name = "editLockMagSize"}},
    {DockSetting::lockEffect, {.card = 3, .order = 13, .name = "editLockEffect"}},
    {DockSetting::lockAutohide, {.card = 3, .order = 14, .name = "editLockAutohide"}},
    {DockSetting::lockLaunchAnimation, {.card = 3, .order = 15, .name = "editLockLaunchAnimation"}},
    {DockSetting::lockMinimizeToApp, {.card = 3, .order = 16, .name = "editLockMinimizeToApp"}},
    {DockSetting::lockIndicators, {.card = 3, .order = 17, .name = "editLockIndicators"}},
    {DockSetting::lockRecents, {.card = 3, .order = 18, .name = "editLockRecents"}},
    {DockSetting::mruSpaces, {.card = 3, .order = 19, .name = "editMruSpaces"}},
    {DockSetting::launchAnimation, {.card = 3, .order = 20, .name = "editLaunchAnimation"}},
    {DockSetting::noBouncing, {.card = 3, .order = 21, .name = "editNoBouncing"}},
    {DockSetting::singleApp, {.card = 3, .order = 22, .name = "editSingleApp"}},
    {DockSetting::hoverHighlightStacks, {.card = 3, .order = 23, .name = "editHoverHighlightStacks"}},
    {DockSetting::switcherAllDisplays, {.card = 3, .order = 24, .name = "editSwitcherAllDisplays"}},
};
// clang-format on

std::vector<EditRow> buildRows()
{
    // The table may stand in any order, since `card` and `order` decide the place: ahSpeed (2, 1)
    // and ahDelay (2, 2) are far apart in it but end up neighbours.
    std::vector<EditRow> rows;
    for (const auto& [setting, facts] : kEditRows) {
        EditRow row{facts, setting};
        // A row without a label of its own takes the one from its setting's key. The test reads
        // the first character, so a label may be empty but not null.
        if (*row.label == '\0')
            row.label = dockKey(setting).label;
        rows.push_back(row);
    }
    // Pairs compare by card first and by order within a card. Two rows given the same place would
    // keep their order from the table.
    std::stable_sort(rows.begin(), rows.end(), [](const EditRow& a, const EditRow& b) {
        return std::pair(a.card, a.order) < std::pair(b.card, b.order);
    });
    return rows;
}

QString kindName(EditRowKind kind)
{
    // With no default case, a compiler that checks enum switches can point out a kind that was
    // left without a name.
    switch (kind) {
    case K::Segments:
        return QStringLiteral("segments");
    case K::Switch:
        return QStringLiteral("switch");
    case K::Slider:
        return QStringLiteral("slider");
    case K::SizeBlock:
        return QStringLiteral("sizeBlock");
    case K::Chips:
        return QStringLiteral("chips");
    case K::KeyChips:
        return QStringLiteral("keyChips");
    }
    return {};
}

} // namespace

std::span<const EditRow> editRows()
{
    // Built on the first call and then kept unchanged for the rest of the run. The list models
    // store pointers into this vector, so adding to it or sorting it later would leave them
    // dangling.
    static const std::vector<EditRow> rows = buildRows();
    return rows;
}
std::span<const char* const> editCardTitles() { return kCards; }

QString editCaption(RowValueText caption, double value)
{
    switch (caption) {
    case RowValueText::None:
        return {};
    case RowValueText::Px:
        return pxCaption(value);
    case RowValueText::Speed:
        return speedCaption(value);
    case RowValueText::Delay:
        return delayCaption(value);
    }
    return {};
}

double editSliderStop(const EditRow& row, double value)
{
    // Without divisions there are no stops to snap to, and the division below would have a zero
    // divisor; such a row gets the clamp alone.
    if (row.divisions <= 0 || std::isnan(value))
        return std::clamp(value, row.min, row.max);
    const double span = row.max - row.min;
    // Clamping first keeps k between 0 and divisions. For AH speed (0 to 3, 30 divisions) a value
    // of 0.31 gives 0.31 / 3 * 30 = 3.1, so k is 3.
    const double k = std::round((std::clamp(value, row.min, row.max) - row.min) / span * row.divisions);
    // The product is taken before the division: 3 * 3 / 30 is 9 / 30, which gives 0.3, whereas 3 *
    // (3 / 30) would come out slightly above it.
    return row.min + k * span / row.divisions;
}

EditPresetRows::EditPresetRows(QObject* parent)
    : QAbstractListModel(parent)
{
    // Needed for card 0: m_card already holds 0, so setCard(0) returns early and would leave the
    // list empty.
    rebuild();
}

void EditPresetRows::setModel(QObject* model)
{
    // An object of another type casts to null and is treated as no model.
    auto* edit = qobject_cast<EditPresetModel*>(model);
    if (m_model == edit)
        return;
    // Cut before the new model is taken, so that a model no longer shown cannot refresh these
    // rows.
    disconnect(m_connection);
    m_model = edit;
    if (edit)
        m_connection = connect(edit, &EditPresetModel::changed, this, &EditPresetRows::refresh);
    emit modelChanged();
    // The set of rows depends on the card and not on the model, so new data is announced without a
    // reset.
    refresh();
}

void EditPresetRows::setCard(int card)
{
    if (m_card == card)
        return;
    m_card = card;
    // The rows are replaced before the signal, so a listener that reacts to cardChanged finds the
    // new card's rows.
    rebuild();
    emit cardChanged();
}

QString EditPresetRows::title() const
{
    // A card outside 0 to 3 has an empty title, and rebuild() finds no rows for it.
    return m_card >= 0 && m_card < int(kCards.size()) ? QString::fromUtf8(kCards[size_t(m_card)]) : QString();
}

void EditPresetRows::rebuild()
{
    // The row count changes with the card, so m_rows may be altered only between the two reset
    // calls; views drop what they held and ask again.
    beginResetModel();
    m_rows.clear();
    for (const EditRow& row : editRows()) {
        if (row.card == m_card)
            m_rows.append(&row);
    }
    endResetModel();
}

void EditPresetRows::refresh()
{
    // Covers the whole card and every role, because one edit can affect other rows: turning
    // auto-hide off also dims the speed and delay sliders. An empty card has no last index to
    // report.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

// Null for a row out of range, including the -1 of an invalid index; data() and set() rely on this
// as their bounds check.
const EditRow* EditPresetRows::at(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row] : nullptr; }

bool EditPresetRows::dimmed(const EditRow& row) const
{
    // With no model there is no switch state to judge by, so nothing is dimmed.
    if (!m_model)
        return false;
    switch (row.rule) {
    case Rule::Never:
        return false;
    case Rule::MagnificationOff:
        return !m_model->values().magnification;
    case Rule::AutoHideOff:
        return !m_model->values().autohideOn;
    }
    return false;
}

// A flat list: rows have no children, so a valid parent reports none.
int EditPresetRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant EditPresetRows::data(const QModelIndex& index, int role) const
{
    const EditRow* row = at(index.row());
    if (!row)
        return {};
    // Between two dialogs there is no model: the controls show their resting values.
    QVariant value;
    // A resting value has the type its control expects: false, an empty string, 0.0, or the low
    // end of the range, such as 16 for the icon size.
    if (m_model)
        value = m_model->value(row->setting);
    else if (row->kind == K::Switch)
        value = false;
    else if (row->kind == K::Segments)
        value = QString();
    else if (row->kind == K::Chips || row->kind == K::KeyChips)
        value = 0.0;
    else
        value = row->min;
    switch (role) {
    case KindRole:
        return kindName(row->kind);
    case NameRole:
        return QString::fromUtf8(row->name);
    case LabelRole:
        return QString::fromUtf8(row->label);
    case ValueRole:
        return value;
    case SliderValueRole:
        // Keeps the handle on its track while ValueRole and the caption keep the real value: a
        // magnified size of 300 would put the slider at 256.
        return std::clamp(value.toDouble(), row->min, row->max);
    case CaptionRole:
        // Empty without a model, so a resting value is not captioned as if it were a setting.
        return m_model ? editCaption(row->caption, value.toDouble()) : QString();
    case NoteRole:
        return QString::fromUtf8(row->note);
    case DimmedRole:
        return dimmed(*row);
    case DividerRole:
        // The key chips belong to the corner row just above them, so no line is drawn between the
        // two; the first row has nothing above to be divided from.
        return index.row() > 0 && row->kind != K::KeyChips;
    case AbsentRole:
        return m_model && m_model->values().absent.contains(row->setting);
    case ControlWidthRole:
        return row->width;
    case MinRole:
        return row->min;
    case MaxRole:
        return row->max;
    case StepRole:
        // The distance between two stops of editSliderStop(): 3 / 30 = 0.1 for AH speed, 1 / 20 =
        // 0.05 for the show delay.
        return row->divisions > 0 ? (row->max - row->min) / row->divisions : 0.0;
    case OptionsRole: {
        // Both chip kinds build their options from the setting's key and the current value; other
        // kinds use the fixed options of the table, an empty list where a row has none.
        if (row->kind == K::Chips)
            return choiceOptions(dockKey(row->setting), value);
        if (row->kind == K::KeyChips)
            return bitOptions(dockKey(row->setting), value);
        QVariantList options;
        for (const EditRowOption& o : row->options)
            options.append(QVariantMap{{QStringLiteral("text"), QString::fromUtf8(o.text)},
                                       {QStringLiteral("value"), QString::fromUtf8(o.value)}});
        return options;
    }
    }
    return {};
}

QHash<int, QByteArray> EditPresetRows::roleNames() const
{
    // QML delegates find a role by these names, so a new role needs an entry here as well as a
    // case in data().
    return {
        {KindRole, "kind"},
        {NameRole, "name"},
        {LabelRole, "label"},
        {ValueRole, "value"},
        {SliderValueRole, "sliderValue"},
        {CaptionRole, "caption"},
        {NoteRole, "note"},
        {DimmedRole, "dimmed"},
        {DividerRole, "divider"},
        {ControlWidthRole, "controlWidth"},
        {MinRole, "min"},
        {MaxRole, "max"},
        {StepRole, "step"},
        {OptionsRole, "options"},
        {AbsentRole, "absent"},
    };
}

void EditPresetRows::set(int index, const QVariant& value)
{
    const EditRow* row = at(index);
    // A control can still send a value when its row is dimmed or its dialog has gone; such a value
    // is dropped.
    if (!row || !m_model || dimmed(*row))
        return;
    switch (row->kind) {
    case K::Segments:
        m_model->setValue(row->setting, value.toString());
        break;
    case K::Chips:
        // A choice for which the check returns any problem text is ignored, and the model keeps
        // its value.
        if (settingValueProblem(dockKey(row->setting), value.toDouble()).isEmpty())
            m_model->setValue(row->setting, value.toDouble());
        break;
    case K::KeyChips: {
        const DockKey& k = dockKey(row->setting);
        // `value` is not the new setting here: it is combined with what the model holds now, so
        // the current value has to be read at this moment.
        m_model->setValue(row->setting, toggledBits(k, m_model->value(row->setting), value.toLongLong()));
        break;
    }
    case K::Switch:
        m_model->setValue(row->setting, value.toBool());
        break;
    case K::Slider:
    case K::SizeBlock:
        // The snapped stop is stored, not the raw position: an icon size of 47.6 is 31.6 steps
        // above 16, rounds to 32 and is stored as 48.
        m_model->setValue(row->setting, editSliderStop(*row, value.toDouble()));
        break;
    }
}

} // namespace baylo
