// The log as the user's program has it: the environment cannot move it.
#include "app/runner/log.h"

#include <gtest/gtest.h>

TEST(UserBuildLog, IgnoresBaylo_LOG_FILE)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("BAYLO_LOG_FILE"));
    EXPECT_EQ(baylo::ActivityLog::filePath(), QStringLiteral("/tmp/baylo.log"));
}
