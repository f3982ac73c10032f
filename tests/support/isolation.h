#pragma once

#include <QString>

#include <optional>

namespace baylo::test {

// What a test binary reaches outside its process.
enum class TestNeeds {
    Nothing,
    Home, // a temporary HOME (TempHome): the preset folder, the Dock's files by path
    Dock, // the Dock stand-in and its tools
};

// Why tests with these needs must not run here, or empty when they may. On macOS a HOME of our own
// does not keep `defaults` away from the real Dock (the preferences daemon ignores HOME), so
// neither kind runs there; elsewhere Dock tests need the stand-in to be the installed `defaults`.
[[nodiscard]] QString isolationProblem(TestNeeds needs);

// For a test binary's main, first of all: with --gtest_list_tests the tests are listed and the exit code
// to leave with is returned, before any application, display or Dock is needed (CTest asks for the list
// to run each test as a process of its own).
[[nodiscard]] std::optional<int> listTestsWhenAsked(int& argc, char** argv);

// For a test binary's main, before any test: the exit code to leave with when its tests must not
// run (kSkippedExitCode, or 1 when BAYLO_REQUIRE_DOCKSIM is set and the stand-in is missing), with
// the reason printed; nothing when they may run.
inline constexpr int kSkippedExitCode = 77;
[[nodiscard]] std::optional<int> refuseUnisolatedRun(TestNeeds needs);

} // namespace baylo::test
