// The script fuzzer's corpus and crash inputs, replayed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/fuzz_support.h"

// Feeds each saved input to FuzzScriptOne, which answers with a complaint when a script ends with
// a status it does not allow.
std::string FuzzScriptOne(const std::uint8_t* data, std::size_t size);

TEST(ScriptFuzzReplay, EveryScriptEndsWithItsStatus) {
    int n = qelfuzz::ReplayFuzzInputs("tests/platform/backends/headless/fuzz", [](const std::string& name, const auto& bytes) {
        EXPECT_EQ(FuzzScriptOne(bytes.data(), bytes.size()), "") << name;
    });
    // An empty or misplaced corpus directory must not pass as success.
    EXPECT_GT(n, 0);
}
