#pragma once

#include "app/core/switchrules.h"
#include "app/dock/outcome.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace baylo {

class AppCore;

// Applies the rules while Baylo runs: once at start, once the displays have stayed the same for a while after a
// change (a display waking up does not flicker the Dock), and at each edge of a time window, with one timer to the
// next edge and nothing else running in between. A rule acts only when it becomes the first match (decideRules),
// as an ordinary operation after any that runs: logged under its own heading, undoable.
class RuleWatcher : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kSettle{2000};
    using ContextSource = std::function<RuleContext()>;
    // Shows what an applied rule did (the window's toast).
    using Presenter = std::function<void(QCoro::Task<Outcome>)>;

    RuleWatcher(AppCore& core, ContextSource context, Presenter present, QObject* parent = nullptr,
                std::chrono::milliseconds settle = kSettle);

    // The first decision, and the timer to the first edge.
    void start();
    // The set of displays changed: decided again once it has settled.
    void screensChanged();
    // The rules or the pause changed (here or in another Baylo): the timer follows them; nothing acts on that alone.
    void rulesChanged();

signals:
    // A decision was made (not held for a running operation): whether a rule acted.
    void decided(bool acted);
    // A decision waits for the operation that runs.
    void held();

private:
    // Each with the rules as they are kept now (read once by the caller, which may need them for both).
    void decide(const StoredRules& stored);
    void armEdge(const StoredRules& stored);
    static QCoro::Task<Outcome> apply(QPointer<RuleWatcher> self, SwitchRule rule);

    AppCore& m_core;
    ContextSource m_context;
    Presenter m_present;
    QTimer m_settle;
    QTimer m_edge;
    QString m_inEffect;
    bool m_started = false;
    // A decision came while an operation ran: it is made once the operation has ended.
    bool m_owed = false;
};

} // namespace baylo
