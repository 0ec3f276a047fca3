// The WIN.INI fuzzer's corpus and crash inputs, replayed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/kernel/profile.h"
#include "tests/fuzz_support.h"

// Returns an empty string when the input holds up, otherwise a message telling what differed.
std::string FuzzProfileOne(const std::uint8_t* data, std::size_t size);

TEST(ProfileFuzzReplay, EveryInputReadsBackWhatWasWritten) {
    int n = qelfuzz::ReplayFuzzInputs("tests/platform/kernel/fuzz", [](const std::string& name, const auto& bytes) {
        EXPECT_EQ(FuzzProfileOne(bytes.data(), bytes.size()), "") << name;
    });
    // Without this, a corpus that was not found would pass unnoticed.
    EXPECT_GT(n, 0);
    qel::profile::FlushCache();
}
