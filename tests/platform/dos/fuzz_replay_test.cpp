// The DOS path fuzzer's corpus and crash inputs, replayed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/dos/drives.h"
#include "tests/fuzz_support.h"

// An empty result means the input passed; any other text says which rule it broke.
std::string FuzzDosPathOne(const std::uint8_t* data, std::size_t size);

TEST(DosPathFuzzReplay, EveryInputStaysInsideItsDrive) {
    int n = qelfuzz::ReplayFuzzInputs("tests/platform/dos/fuzz", [](const std::string& name, const auto& bytes) {
        EXPECT_EQ(FuzzDosPathOne(bytes.data(), bytes.size()), "") << name;
    });
    // Without this check, a corpus that yields no inputs would pass unnoticed.
    EXPECT_GT(n, 0);
    qel::dos::ResetDrives();
}
