#include "host/launcher.h"
#include "host/testable/testhooks.h"

// The program as the tests and benchmarks run it: the user's program, with its log where BAYLO_LOG_FILE
// says, its command time limit as BAYLO_COMMAND_TIME_LIMIT_MS says, and a window library that adds
// `--self-test` and the bench probe.
int main(int argc, char** argv)
{
    baylo::host::useLogFileFromEnvironment();
    baylo::host::useCommandTimeLimitFromEnvironment();
    return baylo::host::launch(argc, argv, QStringLiteral(BAYLO_WINDOW_LIBRARY));
}
