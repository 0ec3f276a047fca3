// The console script fuzzer's corpus and crash inputs, replayed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/fuzz_support.h"

std::string FuzzConsoleScriptOne(const std::uint8_t* data, std::size_t size);

TEST(ConsoleScriptFuzzReplay, EveryScriptEndsItsKeysWithItsStatus) {
    int n = qelfuzz::ReplayFuzzInputs("tests/platform/console/fuzz", [](const std::string& name, const auto& bytes) {
        EXPECT_EQ(FuzzConsoleScriptOne(bytes.data(), bytes.size()), "") << name;
    });
    // A replay that found no inputs would otherwise pass, since the lambda holding the other check
    // would then not have run once.
    EXPECT_GT(n, 0);
}
