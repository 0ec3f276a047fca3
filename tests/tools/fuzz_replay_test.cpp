// The tool's fuzzers' corpus and crash inputs, replayed: JSON that builds
// builds again from its dump; an imported desktop entry builds and loads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/fuzz_support.h"

std::string FuzzCfgJsonOne(const std::uint8_t* data, std::size_t size);
std::string FuzzDesktopOne(const std::uint8_t* data, std::size_t size);

TEST(CfgJsonFuzzReplay, WhatBuildsBuildsTheSameFromItsDump) {
    int n = qelfuzz::ReplayFuzzInputs("tests/tools/fuzz/json", [](const std::string& name, const auto& bytes) {
        EXPECT_EQ(FuzzCfgJsonOne(bytes.data(), bytes.size()), "") << name;
    });
    EXPECT_GT(n, 0);
}

TEST(DesktopFuzzReplay, AnImportedEntryBuildsAndLoads) {
    int n = qelfuzz::ReplayFuzzInputs("tests/tools/fuzz/desktop", [](const std::string& name, const auto& bytes) {
        EXPECT_EQ(FuzzDesktopOne(bytes.data(), bytes.size()), "") << name;
    });
    EXPECT_GT(n, 0);
}
