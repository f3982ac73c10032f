/*
 * Presents the Dock's corner settings to QML as a list model with one row per corner, and writes
 * the user's picks back. Nothing read from the Dock is cached: data() asks the DockController each
 * time, and the gate's and the Dock's signals only tell views to ask again. The menus come from
 * choiceOptions() and bitOptions(), whose value texts return through chooseAction() and
 * toggleKey(). Those two act only while a screen is set and its gate is not busy, and write
 * through the screen's actions().
 */
#include "app/screens/models/hotcorners.h"

#include "app/screens/models/homescreen.h"

#include <algorithm>

namespace baylo {

namespace {

// A corner's place in this table is both its model row and the `corner` number that the invokable
// methods take, so reordering the entries moves rows and menus together.
constexpr HotCorner kCorners[] = {
    {DockSetting::cornerTopLeft, DockSetting::cornerTopLeftModifier, "topLeft", "Top-left", true, true},
    {DockSetting::cornerTopRight, DockSetting::cornerTopRightModifier, "topRight", "Top-right", true, false},
    {DockSetting::cornerBottomLeft, DockSetting::cornerBottomLeftModifier, "bottomLeft", "Bottom-left", false, true},
    {DockSetting::cornerBottomRight, DockSetting::cornerBottomRightModifier, "bottomRight", "Bottom-right", false,
     false},
};
constexpr int kCornerCount = int(std::size(kCorners));

// The corner's action as a whole number; the Dock's "0" for a corner never set is None.
qint64 actionOf(const QVariant& value)
{
    // A value that does not convert to a number, such as an invalid QVariant, becomes 0 here and
    // so ends as 1 as well.
    const auto v = qint64(value.toDouble());
    return v == 0 ? 1 : v;
}

bool isNone(const QVariant& action) { return actionOf(action) == 1; }

QString actionText(const QVariant& action)
{
    // Each corner's action is worded through the top-left key, so this relies on all corners
    // sharing the same choice names. Passing the result of actionOf() gives a stored 0 the text of
    // 1.
    return historyValueText(dockKey(DockSetting::cornerTopLeft), double(actionOf(action)));
}

// "Shift+Command", or empty when no key is held.
QString keysText(const QVariant& modifier)
{
    // Returning early for zero gives callers an empty string to test, whatever historyValueText()
    // would say for no keys.
    if (qint64(modifier.toDouble()) == 0)
        return {};
    return historyValueText(dockKey(DockSetting::cornerTopLeftModifier), modifier);
}

QVariantMap option(const SettingChoice& choice, const QString& text, bool checked, bool enabled)
{
    // The value stays text because the menu hands it back as a QString, which chooseAction() and
    // toggleKey() turn into a number again.
    return {
        {QStringLiteral("value"), QLatin1String(choice.value)},
        {QStringLiteral("text"), text},
        {QStringLiteral("checked"), checked},
        {QStringLiteral("enabled"), enabled},
    };
}

} // namespace

QVariantList choiceOptions(const DockKey& k, const QVariant& current)
{
    // Normalising first means that a stored 0 checks the choice whose value is 1. If no choice has
    // the held value, no entry is checked.
    const qint64 held = actionOf(current);
    QVariantList list;
    for (const SettingChoice& choice : k.choices) {
        const bool checked = QByteArray(choice.value).toLongLong() == held;
        const QString name = QString::fromUtf8(choice.name);
        if (choice.use == ChoiceUse::offered)
            list.append(option(choice, name, checked, true));
        else if (choice.use == ChoiceUse::retired && checked)
            list.append(option(choice, QStringLiteral("%1 (no longer in macOS)").arg(name), true, false));
    }
    return list;
}

QVariantList bitOptions(const DockKey& k, const QVariant& current)
{
    const auto held = qint64(current.toDouble());
    QVariantList list;
    for (const SettingChoice& choice : k.choices) {
        const qint64 bit = QByteArray(choice.value).toLongLong();
        // A choice of value 0 must be skipped: (held & 0) == 0 is true for any held value, so it
        // would always look checked. Comparing with `bit` rather than with zero means a choice
        // made of several bits is checked only when all are held. With 6 held, bit 2 is checked
        // and bit 1 is not.
        if (bit != 0)
            list.append(option(choice, QString::fromUtf8(choice.name), (held & bit) == bit, true));
    }
    return list;
}

double toggledBits(const DockKey& k, const QVariant& current, qint64 bit)
{
    const auto held = qint64(current.toDouble());
    const bool known = std::any_of(k.choices.begin(), k.choices.end(), [bit](const SettingChoice& c) {
        return bit != 0 && QByteArray(c.value).toLongLong() == bit;
    });
    // Exclusive or flips just the given bit and keeps the others, including held bits that no
    // choice names. With 6 held, toggling 2 gives 4, and toggling it again gives 6. An unknown
    // bit, or 0, leaves the value as it was.
    return known ? double(held ^ bit) : double(held);
}

QString cornerAccessibleName(const HotCorner& corner, const QVariant& action, const QVariant& modifier)
{
    QString name = QStringLiteral("%1 hot corner: %2").arg(QLatin1String(corner.label), actionText(action));
    const QString keys = keysText(modifier);
    // A modifier can stay stored while the action is None; it is left out then, since there is
    // nothing for the keys to trigger.
    if (!keys.isEmpty() && !isNone(action))
        name += QStringLiteral(", with %1 held").arg(keys);
    return name;
}

HotCornersModel::HotCornersModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

HomeScreen* HotCornersModel::screen() const { return m_screen; }

// The QPointer turns null when the screen is destroyed, so callers have to check for null even
// after a screen was set.
DockController* HotCornersModel::dock() const { return m_screen ? m_screen->dock() : nullptr; }

bool HotCornersModel::takesInput() const { return m_screen && !m_screen->gate()->busy(); }

void HotCornersModel::setScreen(HomeScreen* screen)
{
    if (m_screen == screen)
        return;
    // The stored handles let the old connections be cut without going through m_screen, which may
    // already be null. Without this step a former screen would go on refreshing the model.
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    beginResetModel();
    m_screen = screen;
    endResetModel();
    if (screen) {
        // EnabledRole depends on the gate, so the rows are announced again whenever the busy state
        // changes.
        m_connections.append(connect(screen->gate(), &OperationGate::busyChanged, this, &HotCornersModel::refresh));
        m_connections.append(connect(screen->dock(), &DockController::settingChanged, this, [this](DockSetting s) {
            // Changes to settings that belong to no corner are ignored, which spares the views a
            // needless update.
            const bool shown = std::any_of(std::begin(kCorners), std::end(kCorners),
                                           [s](const HotCorner& c) { return c.action == s || c.modifier == s; });
            if (shown)
                refresh();
        }));
    }
    emit screenChanged();
}

// No role list is passed, which tells views that every role of these rows may have changed.
void HotCornersModel::refresh() { emit dataChanged(index(0), index(kCornerCount - 1)); }

int HotCornersModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kCornerCount; }

QVariant HotCornersModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= kCornerCount)
        return {};
    const HotCorner& c = kCorners[index.row()];
    DockController* dock = this->dock();
    // Without a screen the rows still exist and read as None with no keys held.
    const QVariant action = dock ? dock->setting(dockKey(c.action)) : QVariant(1.0);
    const QVariant keys = dock ? dock->setting(dockKey(c.modifier)) : QVariant(0.0);
    switch (role) {
    case NameRole:
        return QLatin1String(c.name);
    case LabelRole:
        return QLatin1String(c.label);
    case ActionTextRole:
        // Hot corners are the Mac's: another dock says so where the action would be.
        if (dock && !dock->backend().has(c.action))
            return dock->backend().unavailableText();
        return actionText(action);
    case KeysTextRole:
        return isNone(action) || (dock && !dock->backend().has(c.action)) ? QString() : keysText(keys);
    case AccessibleNameRole:
        if (dock && !dock->backend().has(c.action))
            return QLatin1String(c.label) + QStringLiteral(": ") + dock->backend().unavailableText();
        return cornerAccessibleName(c, action, keys);
    case ActiveRole:
        return !isNone(action);
    case EnabledRole:
        return takesInput() && dock && dock->backend().has(c.action);
    case TopRole:
        return c.top;
    case LeftRole:
        return c.left;
    default:
        return {};
    }
}

QHash<int, QByteArray> HotCornersModel::roleNames() const
{
    return {
        {NameRole, "name"},
        {LabelRole, "label"},
        {ActionTextRole, "actionText"},
        {KeysTextRole, "keysText"},
        {AccessibleNameRole, "accessibleName"},
        {ActiveRole, "active"},
        {EnabledRole, "cornerEnabled"},
        {TopRole, "atTop"},
        {LeftRole, "atLeft"},
    };
}

QVariantList HotCornersModel::actionChoices(int corner) const
{
    // The busy gate is not checked here, so a menu can still be filled during an operation; only
    // the writers refuse then.
    if (corner < 0 || corner >= kCornerCount || !dock())
        return {};
    const DockKey& k = dockKey(kCorners[corner].action);
    return choiceOptions(k, dock()->setting(k));
}

QVariantList HotCornersModel::keyChoices(int corner) const
{
    if (corner < 0 || corner >= kCornerCount || !dock())
        return {};
    const DockKey& k = dockKey(kCorners[corner].modifier);
    return bitOptions(k, dock()->setting(k));
}

void HotCornersModel::chooseAction(int corner, const QString& value)
{
    if (corner < 0 || corner >= kCornerCount || !takesInput())
        return;
    const DockKey& k = dockKey(kCorners[corner].action);
    // Text that is not a number converts to 0, so settingValueProblem() decides on that as on any
    // other value. A non-empty answer means nothing is written.
    if (!settingValueProblem(k, value.toDouble()).isEmpty())
        return;
    m_screen->actions()->writeSetting(k, value.toDouble());
}

void HotCornersModel::toggleKey(int corner, const QString& value)
{
    if (corner < 0 || corner >= kCornerCount || !takesInput())
        return;
    const DockKey& k = dockKey(kCorners[corner].modifier);
    const QVariant held = dock()->setting(k);
    const double next = toggledBits(k, held, value.toLongLong());
    // toggledBits() returns the held value for a bit the setting does not have, and text that does
    // not parse becomes bit 0; neither leads to a write.
    if (next != held.toDouble())
        m_screen->actions()->writeSetting(k, next);
}

} // namespace baylo
