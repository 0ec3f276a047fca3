// One pass of the reader over arbitrary bytes: load the whole tree, pack
// every folder, save, and load the saved file again. Used by the fuzzer and
// by the test that replays its corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// dir: an empty host directory mapped as drive C: by the caller's setup.
void FuzzOneInput(const std::string& dir, const std::uint8_t* data, std::size_t size);
// Sets up drive C:, the heap and silent message boxes once per process.
std::string FuzzSetUp();
