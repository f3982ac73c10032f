#pragma once

#include "app/dock/homestate.h"
#include "app/screens/looks/palette.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <span>

namespace baylo {


// The settings rows of the main page, one table for every card.
enum class RowKind { Effect, Position, Switch, Spacer, Slider, Timing };
enum class RowCard { Effect, Layout, AutoHide, Size };
// When a row takes no input. Busy covers every operation that holds `busy`.
enum class RowRule { Busy, Never, AutoHideOffOrBusy, MagnificationOffOrBusy };
enum class RowValueText { None, Px, Speed, Delay };

// An option of a selector.
struct RowOption {
    const char* text;
    const char* caption; // effect segments only
    const char* value;
    int rotation;        // of the position arrow, in degrees clockwise
};

struct SettingRow {
    RowCard card;
    RowKind kind;
    const char* name; // objectName of the row's control
    const char* label;
    const char* sublabel;
    const char* icon;
    Argb iconColour; // 0: the mode accent
    const char* field;
    const char* writer; // HomeState starter that takes the new value
    RowRule rule;
    bool minimalLock = false;
    bool joinsPrevious = false; // drawn as one block with the row above (no divider)
    double min = 0;
    double max = 0;
    int divisions = 0;
    RowValueText valueText = RowValueText::None;
    const char* resetWriter = nullptr; // timing rows: the "Reset" link
    const char* leftCaption = nullptr;
    const char* rightCaption = nullptr;
    std::span<const RowOption> options = {};
};

[[nodiscard]] std::span<const SettingRow> settingRows();
[[nodiscard]] std::span<const RowOption> positionOptions();
[[nodiscard]] std::span<const RowOption> effectOptions();

// Whether the row's rule lets it take input in this state (the Minimal-mode lock aside).
[[nodiscard]] bool rowEnabled(const SettingRow& row, const HomeState& state);
// Drawn faded for its switch being off (auto-hide timing, magnified size); busy plays no part.
[[nodiscard]] bool rowDimmed(const SettingRow& row, const HomeState& state);
[[nodiscard]] bool rowLocked(const SettingRow& row, const HomeState& state);
[[nodiscard]] QString rowValueText(const SettingRow& row, double value);

// One card's rows for the screen, with their live values and rules. Input goes back through
// live() (a slider moving) and commit() (the row's writer), which check the rules again.
class SettingRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingRows)
    Q_PROPERTY(HomeState* state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString card READ card WRITE setCard NOTIFY cardChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        NameRole,
        LabelRole,
        SublabelRole,
        IconRole,
        IconColourRole,
        ValueRole,
        SliderValueRole,
        ValueTextRole,
        EnabledRole,
        DimmedRole,
        LockedRole,
        DividerRole,
        MinRole,
        MaxRole,
        StepRole,
        LeftCaptionRole,
        RightCaptionRole,
        HasResetRole,
        OptionsRole,
        FadeRole,
    };

    explicit SettingRowsModel(QObject* parent = nullptr);

    [[nodiscard]] HomeState* state() const { return m_state; }
    void setState(HomeState* state);
    [[nodiscard]] QString card() const;
    void setCard(const QString& card);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // A slider moved: its field follows at once; the Dock is not touched.
    Q_INVOKABLE void live(int row, double value);
    // The row's writer with the chosen value (a switch's new state, a selector's value, a slider's
    // final value; nothing for the spacer).
    Q_INVOKABLE void commit(int row, const QVariant& value = {});
    // A timing row's "Reset" link.
    Q_INVOKABLE void reset(int row);

signals:
    void stateChanged();
    void cardChanged();

private slots:
    void refresh();

private:
    void rebuild();
    [[nodiscard]] const SettingRow* at(int row) const;
    [[nodiscard]] bool takesInput(const SettingRow& row) const;

    QPointer<HomeState> m_state;
    RowCard m_card = RowCard::Layout;
    QList<const SettingRow*> m_rows;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace baylo
