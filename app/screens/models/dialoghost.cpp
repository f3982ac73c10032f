/*
 * Lets a coroutine ask the user something and sleep until the screens answer. Each question takes
 * a fresh number, announces itself by a signal and then waits for the answer signal that carries
 * the same number. A question of the same sort that is still open is first answered with a
 * refusal, so its caller resumes as well. The clipboard copy waits in a similar way, but for the
 * clipboard to hold the text and with a time limit.
 */
#include "app/screens/models/dialoghost.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <chrono>
#include <utility>

namespace baylo {

namespace {

// Some clipboards (X11 with a manager) take the text over asynchronously; after this long the copy
// is reported done anyway.
constexpr std::chrono::milliseconds kClipboardWait{1000};

} // namespace

DialogHost::DialogHost(QObject* parent)
    : QObject(parent)
{
}

DialogHost::~DialogHost()
{
    // Whoever still waits hears "no" rather than waiting for ever.
    if (m_confirmOpen)
        emit confirmAnswered(m_confirmRequest, false);
    if (m_nameRequest)
        emit answered(m_nameRequest, QVariant());
    if (m_editRequest)
        emit answered(m_editRequest, false);
}

QCoro::Task<bool> DialogHost::confirm(QString title, QString body, QString confirmLabel, ConfirmRole role)
{
    if (m_confirmOpen)
        answerConfirm(false);
    const quint64 request = ++m_confirmRequest;
    m_title = title;
    m_body = body;
    m_label = confirmLabel;
    m_role = role;
    m_confirmOpen = true;
    emit confirmChanged();

    // The signal is shared by all confirmations, so an answer meant for a dismissed one can arrive
    // here too; the number tells them apart and the loop goes back to waiting.
    for (;;) {
        const auto [answered, yes] = co_await qCoro(this, &DialogHost::confirmAnswered);
        if (answered == request)
            co_return yes;
    }
}

void DialogHost::answerConfirm(bool yes)
{
    if (!m_confirmOpen)
        return;
    // Closed before either signal goes out, so a second answer to the same question does nothing.
    m_confirmOpen = false;
    emit confirmChanged();
    emit confirmAnswered(m_confirmRequest, yes);
}

QCoro::Task<QVariant> DialogHost::answerTo(quint64 request)
{
    for (;;) {
        const auto [answeredRequest, answer] = co_await qCoro(this, &DialogHost::answered);
        if (answeredRequest == request)
            co_return answer;
    }
}

QCoro::Task<std::optional<QString>> DialogHost::askName()
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&DialogHost::nameRequested)))
        co_return std::nullopt;
    if (m_nameRequest)
        answerName(QVariant());
    // Name and edit requests draw on one counter, so their numbers never coincide on the shared
    // signal; it counts from 1, which leaves 0 for none.
    const quint64 request = m_nameRequest = ++m_requests;
    emit nameRequested();
    const QVariant name = co_await answerTo(request);
    // JavaScript's null and undefined both arrive as a null or invalid variant.
    if (name.isNull() || !name.isValid())
        co_return std::nullopt;
    co_return name.toString();
}

void DialogHost::answerName(const QVariant& name)
{
    const quint64 request = std::exchange(m_nameRequest, 0);
    if (request)
        emit answered(request, name);
}

QCoro::Task<bool> DialogHost::editPreset(EditPresetModel* model)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&DialogHost::editPresetRequested)))
        co_return false;
    if (m_editRequest)
        answerEditPreset(false);
    const quint64 request = m_editRequest = ++m_requests;
    emit editPresetRequested(model);
    const QVariant saved = co_await answerTo(request);
    co_return saved.toBool();
}

void DialogHost::answerEditPreset(bool saved)
{
    const quint64 request = std::exchange(m_editRequest, 0);
    if (request)
        emit answered(request, saved);
}

QCoro::Task<> DialogHost::setClipboard(QString text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    if (clipboard->text() == text)
        co_return;
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(kClipboardWait);
    // The wait's own timeout starts afresh with each change of the clipboard; the timer is what
    // ends the loop when other texts keep arriving.
    while (clipboard->text() != text && limit.isActive()) {
        auto changed = qCoro(clipboard, &QClipboard::dataChanged, kClipboardWait);
        co_await changed;
    }
}

} // namespace baylo
