/*
 * Routes each debug line to a replaceable function, or to standard output while none is set.
 */
#include "app/runner/debugprint.h"

#include <cstdio>

namespace baylo {

namespace {

std::function<void(const QString&)>& sink()
{
    // Made on first use, so static initialisation order does not matter.
    static std::function<void(const QString&)> current;
    return current;
}

} // namespace

void debugPrint(const QString& line)
{
    if (sink()) {
        sink()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void setDebugPrintSink(std::function<void(const QString&)> sink_) { sink() = std::move(sink_); }

} // namespace baylo
