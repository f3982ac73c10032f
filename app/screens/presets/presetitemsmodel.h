#pragma once

#include "app/dock/dockitems.h"
#include "app/dock/operationgate.h"
#include "app/presets/presetitems.h"
#include "app/presets/presetlibrary.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace baylo {

// A preset row's strip of apps: the first few, spacers skipped, then how many more there are.
struct PresetStrip {
    QList<DockItem> shown;
    int more = 0;
    // "Apps: Safari, Mail and Notes", "Apps: Safari, …, Notes and 5 more", "No apps"
    QString accessibleName;
};
[[nodiscard]] PresetStrip presetStrip(const QList<DockItem>& items, int fit);
// "+5"; empty for none.
[[nodiscard]] QString moreText(int more);

// Moves on whenever one preset's items are read or dropped: a view passes its value to strip() or contents(), so
// that its binding asks again for that preset alone.
class PresetItemsRevision : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by PresetItemsModel")
    Q_PROPERTY(int value READ value NOTIFY changed)

public:
    using QObject::QObject;
    [[nodiscard]] int value() const { return m_value; }
    void bump()
    {
        ++m_value;
        emit changed();
    }

signals:
    void changed();

private:
    int m_value = 0;
};

// The items each preset holds, for the preset rows' strips and the edit dialog. A preset's file is read once,
// when a row or the dialog first asks for it, off the path of the binding that asked, and kept until the preset
// or its file changes. A file that cannot be read shows nothing.
class PresetItemsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the home screen")
    // Moves on whenever any preset's items are read or dropped.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    // Icons a row's strip has room for.
    static constexpr int kStripIcons = 8;

    enum class State { unread, reading, ready, unreadable };

    PresetItemsModel(PresetLibrary& library, OperationGate& gate, QObject* parent = nullptr);

    [[nodiscard]] int revision() const { return m_revision; }
    [[nodiscard]] State state(const QString& id) const;
    // The items last read for the preset; none unless it is ready.
    [[nodiscard]] QList<DockItem> items(const QString& id) const;

    // The preset's own revision (kept by the model).
    Q_INVOKABLE baylo::PresetItemsRevision* revisionOf(const QString& id);

    // {visible, icons: [{key, name, icon, letter}], more, accessibleName}. The first request for a preset starts
    // the read of its file; until that ends, and for a file that cannot be read, nothing is visible.
    Q_INVOKABLE QVariantMap strip(const QString& id, int revision);
    // The edit dialog's list: {ready, note, sections: [{name, title, empty, items: [{key, name, kindText, icon,
    // letter, spacer, span, accessibleName}]}]}, sections for the apps and the others; note says why nothing is listed.
    Q_INVOKABLE QVariantMap contents(const QString& id, int revision);

signals:
    void changed();

private:
    struct Entry {
        Preset preset;
        FileStamp stamp;
        State state = State::reading;
        QList<DockItem> items;
        QVariantMap strip;
        quint64 generation = 0;
    };

    // The preset's entry, its read queued when it has none; null for a preset the library does not hold.
    const Entry* want(const QString& id);
    // Drops every entry whose preset went, changed or had its file written again since it was read.
    void recheck();
    void bump(const QString& id);
    static QCoro::Task<> readQueued(QPointer<PresetItemsModel> self);

    PresetLibrary& m_library;
    QHash<QString, Entry> m_entries;
    QHash<QString, PresetItemsRevision*> m_revisions;
    QStringList m_queue;
    bool m_reading = false;
    quint64 m_generations = 0;
    int m_revision = 0;
};

} // namespace baylo
