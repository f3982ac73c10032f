// A launch reduced to its single-instance steps, for tests that start several at once: prints "handed over"
// and ends, or prints "running", listens after a start-up delay, prints "reopened" for every later launch
// and ends after a while.
//   singleinstance_probe DIR STAY_MS [UID]   (UID: run as that user, for tests that need a stranger)
#include "host/singleinstance.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    if (argc > 3 && (::setgid(gid_t(std::atoi(argv[3]))) != 0 || ::setuid(uid_t(std::atoi(argv[3]))) != 0))
        return 3;
    QCoreApplication app(argc, argv);
    baylo::host::SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    if (instance.notifyRunningInstance()) {
        std::printf("handed over\n");
        return 0;
    }
    std::printf("running\n");
    std::fflush(stdout);
    // The real program builds its window before it listens; later launches must wait for that.
    QThread::msleep(300);
    if (!instance.listen([] {
            std::printf("reopened\n");
            std::fflush(stdout);
        }))
        return 4;
    std::printf("listening\n");
    std::fflush(stdout);
    QTimer::singleShot(std::atoi(argv[2]), &app, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
