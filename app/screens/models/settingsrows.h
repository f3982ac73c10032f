#pragma once

#include "app/dock/dockcontroller.h"
#include "app/screens/looks/palette.h"
#include "app/screens/models/rowfacts.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <span>

namespace baylo {

class HomeScreen;

// A row of the main page: a setting's screen facts, or the spacer row, which has no setting.
struct SettingRow : ScreenRow {
    std::optional<DockSetting> setting;
};

// Every card's rows, by card and then by their order in it.
[[nodiscard]] std::span<const SettingRow> settingRows();

// Whether the dock has the row's setting (the spacer row: spacers).
[[nodiscard]] bool rowAvailable(const SettingRow& row, const DockController& dock);
// Whether the row's rule lets it take input in this state (the Minimal-mode lock aside); never when unavailable.
[[nodiscard]] bool rowEnabled(const SettingRow& row, const DockController& dock);
// Drawn faded for its switch being off (auto-hide timing, magnified size); busy plays no part.
[[nodiscard]] bool rowDimmed(const SettingRow& row, const DockController& dock);
[[nodiscard]] bool rowLocked(const SettingRow& row, const DockController& dock);
[[nodiscard]] QString rowValueText(const SettingRow& row, double value);
// The colour a tint stands for; the accent follows the mode.
[[nodiscard]] Argb tintColour(Tint tint, bool minimal);

// One card's rows for the screen, with their live values and rules. Input goes back through
// live() (a slider moving) and commit() (the row's writer), which check the rules again.
class SettingRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingRows)
    Q_PROPERTY(HomeScreen* screen READ screen WRITE setScreen NOTIFY screenChanged)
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

    [[nodiscard]] HomeScreen* screen() const;
    void setScreen(HomeScreen* screen);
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
    void screenChanged();
    void cardChanged();

private slots:
    void refresh();

private:
    void rebuild();
    [[nodiscard]] const SettingRow* at(int row) const;
    [[nodiscard]] bool takesInput(const SettingRow& row) const;

    QPointer<HomeScreen> m_screen;
    [[nodiscard]] DockController* dock() const;
    RowCard m_card = RowCard::Layout;
    QList<const SettingRow*> m_rows;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace baylo
