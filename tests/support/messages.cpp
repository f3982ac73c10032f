/*
 * Diverts one category through Qt's process-wide message handler: the constructor publishes a
 * Capture in `current`, which handle() reads for each message until the destructor restores the
 * old handler.
 */
#include "tests/support/messages.h"

#include <cstring>
#include <stdexcept>

namespace baylo::test {

namespace {

struct Capture {
    const char* category = nullptr;
    std::function<void(const QString&)> sink;
    QtMessageHandler previous = nullptr;
};

Capture* current = nullptr;

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (current && context.category && std::strcmp(context.category, current->category) == 0) {
        current->sink(message);
        return;
    }
    if (current && current->previous)
        current->previous(type, context, message);
}

} // namespace

MessageCapture::MessageCapture(const char* category, std::function<void(const QString&)> sink)
{
    if (current)
        throw std::logic_error("one message capture at a time");
    // Set before the handler is installed, so handle() finds its sink from the first message;
    // `previous` is known only afterwards.
    current = new Capture{category, std::move(sink), nullptr};
    m_previous = qInstallMessageHandler(handle);
    current->previous = m_previous;
}

MessageCapture::~MessageCapture()
{
    // Uninstalling comes first, so later messages don't reach a deleted Capture.
    qInstallMessageHandler(m_previous);
    delete current;
    current = nullptr;
}

} // namespace baylo::test
