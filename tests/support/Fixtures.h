// Runs the fixture generator (tests/fixtures/gen.py), which writes test data
// with code of its own, independent of the engine's readers and writers.
#pragma once

#include <string>
#include <vector>

namespace vortan::testing {

// Runs `python3 gen.py <args...>`; answers the exit code (0 = success) and
// adds a test failure with the generator's output otherwise.
int RunFixtureGen(const std::vector<std::string>& args);

}  // namespace vortan::testing
