#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace baylo::test {

// Qt's messages of one logging category ("baylo.screens") go to `sink` instead of standard error while this
// lives; every other message goes on to the handler that was there before. One at a time.
class MessageCapture {
public:
    MessageCapture(const char* category, std::function<void(const QString&)> sink);
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

private:
    QtMessageHandler m_previous = nullptr;
};

} // namespace baylo::test
