#pragma once

#include "app/core/switchrules.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace baylo {

class AppCore;

// The rule dialog's fields: at most one condition of each kind (a rule made on the command line with more keeps
// the others as they are), the action, the name, and what the rule reads as. Every pick is checked here.
class RuleDraft : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the rules model")
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY changed)
    Q_PROPERTY(QString from READ from WRITE setFrom NOTIFY changed)
    Q_PROPERTY(QString to READ to WRITE setTo NOTIFY changed)
    // Each {text, value, checked} for a row of chips.
    Q_PROPERTY(QVariantList countKinds READ countKinds NOTIFY changed)
    Q_PROPERTY(QVariantList counts READ counts NOTIFY changed)
    Q_PROPERTY(QVariantList displayKinds READ displayKinds NOTIFY changed)
    Q_PROPERTY(QVariantList displayNames READ displayNames NOTIFY changed)
    Q_PROPERTY(QVariantList timeKinds READ timeKinds NOTIFY changed)
    Q_PROPERTY(QVariantList actionKinds READ actionKinds NOTIFY changed)
    Q_PROPERTY(QVariantList presetNames READ presetNames NOTIFY changed)
    Q_PROPERTY(bool countShown READ countShown NOTIFY changed)
    Q_PROPERTY(bool displayShown READ displayShown NOTIFY changed)
    Q_PROPERTY(bool timeShown READ timeShown NOTIFY changed)
    Q_PROPERTY(bool presetShown READ presetShown NOTIFY changed)
    // The rule as a sentence, or what keeps it from being one.
    Q_PROPERTY(QString sentence READ sentence NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    // Conditions the dialog has no place for, kept as they are.
    Q_PROPERTY(QString kept READ kept NOTIFY changed)

public:
    enum class Count { any, exactly, atLeast };
    enum class Display { any, connected, absent };
    enum class Action { load, minimal, normal };

    explicit RuleDraft(QObject* parent = nullptr);

    // A new rule (nothing chosen but the action), or the dialog over `rule`; `displays` and `presets` are offered
    // by name, `taken` are the other rules' names.
    void begin(const std::optional<SwitchRule>& rule, const QStringList& displays, const QStringList& presets,
               const QStringList& taken);

    [[nodiscard]] bool editing() const { return m_editing; }
    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString& name);
    [[nodiscard]] QString displayName() const { return m_displayName; }
    void setDisplayName(const QString& name);
    [[nodiscard]] QString from() const { return m_from; }
    void setFrom(const QString& text);
    [[nodiscard]] QString to() const { return m_to; }
    void setTo(const QString& text);

    [[nodiscard]] QVariantList countKinds() const;
    [[nodiscard]] QVariantList counts() const;
    [[nodiscard]] QVariantList displayKinds() const;
    [[nodiscard]] QVariantList displayNames() const;
    [[nodiscard]] QVariantList timeKinds() const;
    [[nodiscard]] QVariantList actionKinds() const;
    [[nodiscard]] QVariantList presetNames() const;
    [[nodiscard]] bool countShown() const { return m_count != Count::any; }
    [[nodiscard]] bool displayShown() const { return m_display != Display::any; }
    [[nodiscard]] bool timeShown() const { return m_timed; }
    [[nodiscard]] bool presetShown() const { return m_action == Action::load; }

    // A chip of one of the rows: "countKind", "count", "displayKind", "displayName", "timeKind", "action",
    // "preset".
    Q_INVOKABLE void pick(const QString& row, const QString& value);

    // The rule as the fields make it, or why they make none.
    [[nodiscard]] std::variant<SwitchRule, QString> rule() const;
    [[nodiscard]] QString sentence() const;
    [[nodiscard]] QString problem() const;
    [[nodiscard]] QString kept() const;

signals:
    void changed();

private:
    bool m_editing = false;
    QString m_name;
    Count m_count = Count::any;
    int m_displays = 2;
    Display m_display = Display::any;
    QString m_displayName;
    bool m_timed = false;
    QString m_from = QStringLiteral("09:00");
    QString m_to = QStringLiteral("17:00");
    Action m_action = Action::load;
    QString m_preset;
    QList<RuleCondition> m_others;
    QStringList m_offeredDisplays;
    QStringList m_offeredPresets;
    QStringList m_taken;
};

// The window's "Rules" card: the rules in the order they are tried, each as a sentence, with the dialog's draft,
// and the writes that add, change, reorder and remove them. Every write reads the kept rules first, so a rule a
// command added meanwhile is never lost, nor one that does not read.
class RulesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the home screen")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(RuleDraft* draft READ draft CONSTANT)
    // "Rules are paused until 18:30", empty while they act.
    Q_PROPERTY(QString pausedText READ pausedText NOTIFY pausedChanged)
    // "1 kept rule could not be read", empty when every one reads.
    Q_PROPERTY(QString unreadableText READ unreadableText NOTIFY countChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, SentenceRole, NamedRole };

    // The displays connected now, as the dialog offers them.
    using DisplaySource = std::function<QStringList()>;

    RulesModel(AppCore& core, DisplaySource displays, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] RuleDraft* draft() const { return m_draft; }
    [[nodiscard]] QString pausedText() const { return m_pausedText; }
    [[nodiscard]] QString unreadableText() const;

    // The kept rules and the pause read again (another Baylo may have changed them).
    Q_INVOKABLE void reload();
    // The draft over a new rule, or over the rule at `row`.
    Q_INVOKABLE void beginAdd();
    Q_INVOKABLE void beginEdit(int row);
    // Keeps the draft's rule (added last, or in the edited rule's place); false, with the draft's problem, when
    // it could not.
    Q_INVOKABLE bool saveDraft();
    Q_INVOKABLE bool move(int row, int to);
    Q_INVOKABLE bool remove(int row);
    // The toast's "Don't switch automatically for an hour", and the card's "Resume".
    Q_INVOKABLE bool pauseForAnHour();
    Q_INVOKABLE bool resume();

signals:
    void countChanged();
    void pausedChanged();
    // The kept rules or the pause changed here: the running watcher follows them.
    void rulesEdited();
    // A sentence for the toast ("Rule added: …", or why nothing was kept).
    void said(const QString& message, bool error);

private:
    // Writes `change` over the rules as they are kept now; false, said, when the store refused.
    bool rewrite(const std::function<bool(StoredRules&)>& change);
    void show(StoredRules stored);

    AppCore& m_core;
    DisplaySource m_displays;
    RuleDraft* m_draft;
    StoredRules m_stored;
    QString m_pausedText;
    // The rule the draft edits, as it was when the dialog opened; none for a new one.
    std::optional<SwitchRule> m_editing;
};

} // namespace baylo
