#include "app/screens/models/settingsrows.h"

#include "app/screens/models/screentext.h"

#include <QColor>
#include <QMetaProperty>

#include <algorithm>

namespace baylo {

namespace {

constexpr RowOption kPositions[] = {
    {"Left", nullptr, "left", 90},
    {"Bottom", nullptr, "bottom", 0},
    {"Right", nullptr, "right", -90},
};

constexpr RowOption kEffects[] = {
    {"Genie", "Classic wave", "genie", 0},
    {"Scale", "Simple scale", "scale", 0},
    {"Suck", "Hidden effect", "suck", 0},
};

constexpr Argb kAccent = 0;

// clang-format off
const SettingRow kRows[] = {
    {.card = RowCard::Effect, .kind = RowKind::Effect, .name = "effectSelector", .label = "Minimize effect",
     .sublabel = "", .icon = "", .iconColour = kAccent, .field = "effect", .writer = "setEff", .rule = RowRule::Busy,
     .options = kEffects},

    {.card = RowCard::Layout, .kind = RowKind::Position, .name = "positionSelector", .label = "Position on screen",
     .sublabel = "", .icon = "arrowToBar", .iconColour = kAccent, .field = "pos", .writer = "setPos",
     .rule = RowRule::Busy, .options = kPositions},
    {.card = RowCard::Layout, .kind = RowKind::Switch, .name = "recentsSwitch", .label = "Recent applications",
     .sublabel = "Not visible in Minimal mode — only running apps are shown.", .icon = "clockArrow",
     .iconColour = 0xFF32A852, .field = "showRecents", .writer = "togRec", .rule = RowRule::Busy, .minimalLock = true},
    {.card = RowCard::Layout, .kind = RowKind::Switch, .name = "indicatorsSwitch", .label = "Running indicators",
     .sublabel = "A dot beneath icons of currently open apps.", .icon = "dot", .iconColour = 0xFF32A852,
     .field = "showIndicators", .writer = "togInd", .rule = RowRule::Busy},
    {.card = RowCard::Layout, .kind = RowKind::Switch, .name = "minimizeToAppSwitch", .label = "Minimise into icon",
     .sublabel = "Windows fold into their Dock icon instead of a separate thumbnail.", .icon = "arrowDownLeft",
     .iconColour = kRedTint, .field = "minimizeToApp", .writer = "togMapp", .rule = RowRule::Busy},
    {.card = RowCard::Layout, .kind = RowKind::Switch, .name = "hiddenAppsSwitch", .label = "Highlight hidden apps",
     .sublabel = "Apps hidden with ⌘H appear semi-transparent in the Dock.", .icon = "eyeOff",
     .iconColour = 0xFFBF5AF2, .field = "showHidden", .writer = "togHid", .rule = RowRule::Busy},
    {.card = RowCard::Layout, .kind = RowKind::Spacer, .name = "spacerRow", .label = "Add spacer to Dock",
     .sublabel = "", .icon = "plus", .iconColour = kAccent, .field = "", .writer = "startAddSpacer",
     .rule = RowRule::Busy, .minimalLock = true},
    {.card = RowCard::Layout, .kind = RowKind::Switch, .name = "scrollToOpenSwitch", .label = "Scroll to open",
     .sublabel = "Scroll up on a Dock icon to reveal all its windows across Spaces.", .icon = "arrowsOut",
     .iconColour = 0xFF5E9CFF, .field = "scrollToOpen", .writer = "togS2O", .rule = RowRule::Busy},
    {.card = RowCard::Layout, .kind = RowKind::Switch, .name = "springLoadSwitch", .label = "Spring loading",
     .sublabel = "Drag a file over a Dock icon and pause to open that app with the file.", .icon = "handTap",
     .iconColour = 0xFFFF9F0A, .field = "springLoad", .writer = "togSpld", .rule = RowRule::Busy},
    {.card = RowCard::Layout, .kind = RowKind::Switch, .name = "groupWindowsSwitch", .label = "Group windows by app",
     .sublabel = "In Mission Control, windows from the same app are grouped together.", .icon = "grid",
     .iconColour = 0xFF5E9CFF, .field = "groupWindows", .writer = "togGrpW", .rule = RowRule::Busy},

    {.card = RowCard::AutoHide, .kind = RowKind::Switch, .name = "autoHideSwitch", .label = "Enable auto-hide",
     .sublabel = "The Dock hides when idle. Move cursor to screen edge to reveal it.", .icon = "arrowsIn",
     .iconColour = kAccent, .field = "autohideOn", .writer = "togAH", .rule = RowRule::Busy},
    {.card = RowCard::AutoHide, .kind = RowKind::Timing, .name = "speedSlider", .label = "Animation speed",
     .sublabel = "Default 1.0×  ·  0 = instant  ·  3 = very slow", .icon = "speedometer", .iconColour = kAccent,
     .field = "ahSpeed", .writer = "setAHS", .rule = RowRule::AutoHideOffOrBusy, .min = 0, .max = 3, .divisions = 30,
     .valueText = RowValueText::Speed, .resetWriter = "rstAHS", .leftCaption = "Instant", .rightCaption = "Slow"},
    {.card = RowCard::AutoHide, .kind = RowKind::Timing, .name = "delaySlider", .label = "Show delay",
     .sublabel = "How long before hidden Dock appears  ·  Default 0.2 s", .icon = "timer", .iconColour = kAccent,
     .field = "ahDelay", .writer = "setAHD", .rule = RowRule::AutoHideOffOrBusy, .joinsPrevious = true, .min = 0,
     .max = 1, .divisions = 20, .valueText = RowValueText::Delay, .resetWriter = "rstAHD", .leftCaption = "Instant",
     .rightCaption = "1 s"},

    {.card = RowCard::Size, .kind = RowKind::Slider, .name = "iconSizeSlider", .label = "Icon size",
     .sublabel = "Default 48 px  ·  Range 16–128 px", .icon = "ruler", .iconColour = kAccent, .field = "size",
     .writer = "setSz", .rule = RowRule::Never, .min = 16, .max = 128, .divisions = 112,
     .valueText = RowValueText::Px},
    {.card = RowCard::Size, .kind = RowKind::Switch, .name = "magnificationSwitch", .label = "Magnification",
     .sublabel = "Icons enlarge as your cursor passes over them.", .icon = "magnifierPlus", .iconColour = kAccent,
     .field = "magnification", .writer = "togMag", .rule = RowRule::Busy},
    {.card = RowCard::Size, .kind = RowKind::Slider, .name = "magnifiedSizeSlider", .label = "Magnified size",
     .sublabel = "Default 128 px  ·  Range 16–256 px", .icon = "arrowsToFrame", .iconColour = kAccent,
     .field = "magSize", .writer = "setMagSz", .rule = RowRule::MagnificationOffOrBusy, .min = 16, .max = 256,
     .divisions = 240, .valueText = RowValueText::Px},
};
// clang-format on

constexpr std::pair<RowCard, const char*> kCardNames[] = {
    {RowCard::Effect, "effect"},
    {RowCard::Layout, "layout"},
    {RowCard::AutoHide, "autohide"},
    {RowCard::Size, "size"},
};

constexpr const char* kKindNames[] = {"effect", "position", "switch", "spacer", "slider", "timing"};

// State that every row's rules read, besides the rows' own fields.
constexpr const char* kRuleFields[] = {"busy", "mode", "autohideOn", "magnification"};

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

std::span<const SettingRow> settingRows() { return kRows; }
std::span<const RowOption> positionOptions() { return kPositions; }
std::span<const RowOption> effectOptions() { return kEffects; }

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

SettingRowsModel::SettingRowsModel(QObject* parent) : QAbstractListModel(parent) { rebuild(); }

void SettingRowsModel::setState(HomeState* state)
{
    if (m_state == state)
        return;
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_state = state;
    rebuild();
    emit stateChanged();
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
    for (const SettingRow& row : kRows) {
        if (row.card == m_card)
            m_rows.append(&row);
    }
    endResetModel();

    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (!m_state)
        return;
    const QMetaObject* meta = m_state->metaObject();
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfMethod("refresh()"));
    QList<QByteArray> fields;
    for (const char* f : kRuleFields)
        fields.append(f);
    for (const SettingRow* row : std::as_const(m_rows)) {
        if (*row->field)
            fields.append(row->field);
    }
    for (const QByteArray& f : std::as_const(fields)) {
        const QMetaProperty p = meta->property(meta->indexOfProperty(f.constData()));
        if (p.hasNotifySignal())
            m_connections.append(connect(m_state.data(), p.notifySignal(), this, slot, Qt::UniqueConnection));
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

int SettingRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SettingRowsModel::data(const QModelIndex& index, int role) const
{
    const SettingRow* row = at(index.row());
    if (!row)
        return {};
    const QVariant value = (m_state && *row->field) ? m_state->property(row->field) : QVariant();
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
    case IconColourRole: {
        const Argb c = row->iconColour ? row->iconColour : accent(m_state && m_state->minimal());
        return QColor::fromRgba(c);
    }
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
        return row->resetWriter != nullptr;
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
    if (!r || !*r->field || !takesInput(*r))
        return;
    if (r->kind == RowKind::Slider || r->kind == RowKind::Timing)
        m_state->setProperty(r->field, value);
}

void SettingRowsModel::commit(int row, const QVariant& value)
{
    const SettingRow* r = at(row);
    if (!r || !takesInput(*r))
        return;
    switch (r->kind) {
    case RowKind::Switch:
        QMetaObject::invokeMethod(m_state.data(), r->writer, Q_ARG(bool, value.toBool()));
        break;
    case RowKind::Slider:
    case RowKind::Timing:
        QMetaObject::invokeMethod(m_state.data(), r->writer, Q_ARG(double, value.toDouble()));
        break;
    case RowKind::Position:
    case RowKind::Effect:
        QMetaObject::invokeMethod(m_state.data(), r->writer, Q_ARG(QString, value.toString()));
        break;
    case RowKind::Spacer:
        QMetaObject::invokeMethod(m_state.data(), r->writer);
        break;
    }
}

void SettingRowsModel::reset(int row)
{
    const SettingRow* r = at(row);
    if (r && r->resetWriter && takesInput(*r))
        QMetaObject::invokeMethod(m_state.data(), r->resetWriter);
}

} // namespace baylo
