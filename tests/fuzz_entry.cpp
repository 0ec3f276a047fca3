// libFuzzer's entry for one target (QEL_FUZZ_ONE names its function, see
// fuzz_support.h): a broken rule is printed and stops the run, so that the
// input lands in the target's crashes/.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

std::string QEL_FUZZ_ONE(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string broken = QEL_FUZZ_ONE(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
