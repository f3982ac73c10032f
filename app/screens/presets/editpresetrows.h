#pragma once

#include "app/dock/dockkeys.h"
#include "app/presets/editpresetmodel.h"
#include "app/screens/models/rowfacts.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <span>

namespace baylo {

// A row of the edit-preset dialog: a setting's edit facts and the setting it edits.
struct EditRow : EditRowFacts {
    DockSetting setting;
};

// The four cards' rows, by card and then by their order in it.
[[nodiscard]] std::span<const EditRow> editRows();
// "Mode & Layout", "Appearance", "Behaviour", "Advanced".
[[nodiscard]] std::span<const char* const> editCardTitles();

[[nodiscard]] QString editCaption(RowValueText caption, double value);

// The slider's stop nearest to `value` inside the row's range: min + k·(max − min)/divisions, computed
// so that a stop such as 0.3 comes out as the double nearest to it.
[[nodiscard]] double editSliderStop(const EditRow& row, double value);

// One card's rows of the edit dialog over its model. Controls write back through set(), which checks
// the row's rule again.
class EditPresetRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int card READ card WRITE setCard NOTIFY cardChanged)
    Q_PROPERTY(QString title READ title NOTIFY cardChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        NameRole,
        LabelRole,
        ValueRole,
        SliderValueRole,
        CaptionRole,
        NoteRole,
        DimmedRole,
        DividerRole,
        ControlWidthRole,
        MinRole,
        MaxRole,
        StepRole,
        OptionsRole,
        AbsentRole, // the preset does not hold the setting: loading it leaves the Dock's value alone
    };

    explicit EditPresetRows(QObject* parent = nullptr);

    [[nodiscard]] QObject* model() const { return m_model.data(); }
    void setModel(QObject* model);
    [[nodiscard]] int card() const { return m_card; }
    void setCard(int card);
    [[nodiscard]] QString title() const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // A control's new value: a segment's option, a switch's state, a slider's position (snapped to a stop).
    Q_INVOKABLE void set(int row, const QVariant& value);

signals:
    void modelChanged();
    void cardChanged();

private:
    void rebuild();
    void refresh();
    [[nodiscard]] const EditRow* at(int row) const;
    [[nodiscard]] bool dimmed(const EditRow& row) const;

    QPointer<EditPresetModel> m_model;
    int m_card = 0;
    QList<const EditRow*> m_rows;
    QMetaObject::Connection m_connection;
};

} // namespace baylo
