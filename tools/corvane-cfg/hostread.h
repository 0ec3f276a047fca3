// Reading a whole input file of the tool without ever hanging on it: a
// FIFO, a device or a file of absurd size is refused with a message.
#pragma once

#include <cstddef>
#include <string>

namespace cfgtool {

// Larger than any menu file the store can hold in the editor's heap.
constexpr std::size_t kMaxMenuFileBytes = 64u << 20;

// Regular files only, or also a pipe or FIFO (an input the user streams in)
// when fStream; at most `limit` bytes. false with error "<path>: why".
bool ReadHostFile(const std::string& path, std::size_t limit, bool fStream, std::string& bytes,
                  std::string& error);

}  // namespace cfgtool
