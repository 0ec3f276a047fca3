// libFuzzer entry for the configuration file reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/store/fuzz/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dir = FuzzSetUp();
    FuzzOneInput(dir, data, size);
    return 0;
}
