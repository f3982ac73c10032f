#include "app/screens/models/settingsrows.h"

#include "app/screens/models/screentext.h"

#include <QColor>

#include <algorithm>
#include <utility>
#include <vector>

namespace baylo {

namespace {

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

std::vector<SettingRow> buildRows()
{
    std::vector<SettingRow> rows;
    for (const DockKey& k : dockKeys())
        if (k.screen.card != RowCard::None)
            rows.push_back({k.screen, k.id});
    rows.push_back({kSpacerRow, std::nullopt});
    std::stable_sort(rows.begin(), rows.end(), [](const SettingRow& a, const SettingRow& b) {
        return std::pair(a.card, a.order) < std::pair(b.card, b.order);
    });
    return rows;
}

constexpr std::pair<RowCard, const char*> kCardNames[] = {
    {RowCard::Effect, "effect"},
    {RowCard::Layout, "layout"},
    {RowCard::AutoHide, "autohide"},
    {RowCard::Size, "size"},
};

constexpr const char* kKindNames[] = {"effect", "position", "switch", "spacer", "slider", "timing"};

// State that every row's rules read, besides the rows' own fields.
constexpr void (HomeState::*kRuleSignals[])() = {&HomeState::busyChanged, &HomeState::modeChanged,
                                                 &HomeState::autohideOnChanged, &HomeState::magnificationChanged};

QVariantList optionList(std::span<const RowOption> options)
{
    QVariantList list;
    for (const RowOption& o : options) {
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

std::span<const SettingRow> settingRows()
{
    static const std::vector<SettingRow> rows = buildRows();
    return rows;
}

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

bool rowEnabled(const SettingRow& row, const HomeState& state)
{
    switch (row.rule) {
    case RowRule::Never:
        return true;
    case RowRule::Busy:
        return !state.busy();
    case RowRule::AutoHideOffOrBusy:
        return state.autohideOn() && !state.busy();
    case RowRule::MagnificationOffOrBusy:
        return state.magnification() && !state.busy();
    }
    return false;
}

bool rowDimmed(const SettingRow& row, const HomeState& state)
{
    switch (row.rule) {
    case RowRule::AutoHideOffOrBusy:
        return !state.autohideOn();
    case RowRule::MagnificationOffOrBusy:
        return !state.magnification();
    case RowRule::Never:
    case RowRule::Busy:
        break;
    }
    return false;
}

bool rowLocked(const SettingRow& row, const HomeState& state) { return row.minimalLock && state.minimal(); }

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

void SettingRowsModel::setHome(HomeState* home)
{
    if (m_state == home)
        return;
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_state = home;
    rebuild();
    emit homeChanged();
}

QString SettingRowsModel::card() const
{
    for (const auto& [card, name] : kCardNames) {
        if (card == m_card)
            return QLatin1String(name);
    }
    return {};
}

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
        if (row.card == m_card)
            m_rows.append(&row);
    }
    endResetModel();

    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (!m_state)
        return;
    const auto follow = [this](void (HomeState::*changed)()) {
        m_connections.append(connect(m_state.data(), changed, this, &SettingRowsModel::refresh, Qt::UniqueConnection));
    };
    for (const auto changed : kRuleSignals)
        follow(changed);
    for (const SettingRow* row : std::as_const(m_rows)) {
        if (row->setting)
            follow(dockKey(*row->setting).changed);
    }
}

void SettingRowsModel::refresh()
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

const SettingRow* SettingRowsModel::at(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

bool SettingRowsModel::takesInput(const SettingRow& row) const
{
    return m_state && rowEnabled(row, *m_state) && !rowLocked(row, *m_state);
}

int SettingRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant SettingRowsModel::data(const QModelIndex& index, int role) const
{
    const SettingRow* row = at(index.row());
    if (!row)
        return {};
    const QVariant value = (m_state && row->setting) ? m_state->setting(dockKey(*row->setting)) : QVariant();
    switch (role) {
    case KindRole:
        return QLatin1String(kKindNames[int(row->kind)]);
    case NameRole:
        return QLatin1String(row->name);
    case LabelRole:
        return QString::fromUtf8(row->label);
    case SublabelRole:
        return QString::fromUtf8(row->sublabel);
    case IconRole:
        return QLatin1String(row->icon);
    case IconColourRole:
        return QColor::fromRgba(tintColour(row->tint, m_state && m_state->minimal()));
    case ValueRole:
        return value;
    case SliderValueRole:
        return std::clamp(value.toDouble(), row->min, row->max);
    case ValueTextRole:
        return rowValueText(*row, value.toDouble());
    case EnabledRole:
        return m_state && rowEnabled(*row, *m_state);
    case DimmedRole:
        return m_state && rowDimmed(*row, *m_state);
    case LockedRole:
        return m_state && rowLocked(*row, *m_state);
    case DividerRole:
        return index.row() > 0 && !row->joinsPrevious;
    case MinRole:
        return row->min;
    case MaxRole:
        return row->max;
    case StepRole:
        return row->divisions > 0 ? (row->max - row->min) / row->divisions : 0.0;
    case LeftCaptionRole:
        return row->leftCaption ? QString::fromUtf8(row->leftCaption) : QString();
    case RightCaptionRole:
        return row->rightCaption ? QString::fromUtf8(row->rightCaption) : QString();
    case HasResetRole:
        return row->setting && dockKey(*row->setting).resetTag != nullptr;
    case OptionsRole:
        return optionList(row->options);
    case FadeRole:
        return row->minimalLock ? 300 : 280;
    default:
        return {};
    }
}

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

void SettingRowsModel::live(int row, double value)
{
    const SettingRow* r = at(row);
    if (!r || !r->setting || !takesInput(*r))
        return;
    if (r->kind == RowKind::Slider || r->kind == RowKind::Timing)
        m_state->setSetting(dockKey(*r->setting), value);
}

void SettingRowsModel::commit(int row, const QVariant& value)
{
    const SettingRow* r = at(row);
    if (!r || !m_state)
        return;
    if (!r->setting) {
        if (takesInput(*r))
            m_state->addSpacer();
        return;
    }
    // Busy plays no part here: a slider let go as an operation begins still reaches its writer, which
    // holds the write until the operation ends, so the value it shows is the one the Dock gets. A
    // dimmed row is one whose own switch is off.
    if (rowLocked(*r, *m_state) || rowDimmed(*r, *m_state))
        return;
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
    case RowKind::Spacer:
        break;
    }
    m_state->writeSetting(dockKey(*r->setting), typed);
}

void SettingRowsModel::reset(int row)
{
    const SettingRow* r = at(row);
    if (r && r->setting && dockKey(*r->setting).resetTag && takesInput(*r))
        m_state->resetSetting(dockKey(*r->setting));
}

} // namespace baylo
