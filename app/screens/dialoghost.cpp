#include "app/screens/dialoghost.h"

#include "app/presets/editpresetmodel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <chrono>

namespace baylo {

namespace {

// Some clipboards (X11 with a manager) take the text over asynchronously; after this long the copy
// is reported done anyway.
constexpr std::chrono::milliseconds kClipboardWait{1000};

} // namespace

DialogHost::DialogHost(QObject* parent) : QObject(parent) {}

DialogHost::~DialogHost()
{
    // Whoever still waits hears "no" rather than waiting for ever.
    if (m_confirmOpen)
        emit confirmAnswered(m_confirmRequest, false);
    if (m_editModel)
        emit editAnswered(m_editRequest, false);
}

QCoro::Task<bool> DialogHost::confirm(QString title, QString body, QString confirmLabel, Argb confirmColor)
{
    if (m_confirmOpen)
        answerConfirm(false);
    const quint64 request = ++m_confirmRequest;
    m_title = title;
    m_body = body;
    m_label = confirmLabel;
    m_colour = QColor::fromRgba(confirmColor);
    m_confirmOpen = true;
    emit confirmChanged();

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
    m_confirmOpen = false;
    emit confirmChanged();
    emit confirmAnswered(m_confirmRequest, yes);
}

QCoro::Task<std::optional<QString>> DialogHost::askName()
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&DialogHost::nameRequested)))
        co_return std::nullopt;
    const quint64 request = ++m_nameRequest;
    emit nameRequested();
    for (;;) {
        const auto [answered, name] = co_await qCoro(this, &DialogHost::nameAnswered);
        if (answered != request)
            continue;
        if (name.isNull() || !name.isValid())
            co_return std::nullopt;
        co_return name.toString();
    }
}

void DialogHost::answerName(const QVariant& name)
{
    // A JavaScript null arrives as an invalid or null variant; undefined as invalid.
    emit nameAnswered(m_nameRequest, name);
}

QObject* DialogHost::editModel() const
{
    return m_editModel.data();
}

QCoro::Task<bool> DialogHost::editPreset(EditPresetModel* model)
{
    if (!model || !isSignalConnected(QMetaMethod::fromSignal(&DialogHost::editChanged)))
        co_return false;
    if (m_editModel)
        answerEdit(false);
    const quint64 request = ++m_editRequest;
    m_editModel = model;
    // The model's own buttons answer too; its connections go with it.
    connect(model, &EditPresetModel::saved, this, [this, request] {
        if (request == m_editRequest)
            answerEdit(true);
    });
    connect(model, &EditPresetModel::cancelled, this, [this, request] {
        if (request == m_editRequest)
            answerEdit(false);
    });
    emit editChanged();

    for (;;) {
        const auto [answered, saved] = co_await qCoro(this, &DialogHost::editAnswered);
        if (answered == request)
            co_return saved;
    }
}

void DialogHost::answerEdit(bool saved)
{
    if (!m_editModel)
        return;
    // The dialog lets go of the model before its owner hears the answer and discards it.
    m_editModel = nullptr;
    emit editChanged();
    emit editAnswered(m_editRequest, saved);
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
    while (clipboard->text() != text && limit.isActive()) {
        auto changed = qCoro(clipboard, &QClipboard::dataChanged, kClipboardWait);
        co_await changed;
    }
}

} // namespace baylo
