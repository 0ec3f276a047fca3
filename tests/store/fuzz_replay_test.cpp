// Every seed and every crash input of the reader's fuzzer, replayed.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/memory.h"
#include "tests/store/fuzz/reader.h"

// Sends each file of the two directories through FuzzOneInput, all in one process after a single
// FuzzSetUp. The leak check after each file lets a failure name the input that caused it.
TEST(FuzzReplay, CorpusAndCrashInputsRunClean) {
    const char* src = std::getenv("QEL_TEST_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    std::string dir = FuzzSetUp();
    int files = 0;
    for (const char* sub : {"/tests/store/fuzz/corpus", "/tests/store/fuzz/crashes"}) {
        std::string base = std::string(src) + sub;
        DIR* d = opendir(base.c_str());
        if (!d) continue;
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream in(base + "/" + e->d_name, std::ios::binary);
            std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            FuzzOneInput(dir, bytes.data(), bytes.size());
            ++files;
            // Local and resource blocks may outlive a pass; any other block still live is a leak.
            for (const auto& b : qel::mem::LiveBlocks())
                ASSERT_TRUE(b.local || b.resource) << "leak after " << e->d_name;
        }
        closedir(d);
    }
    // Directories that can't be opened are skipped, so this catches a run that replayed nothing.
    EXPECT_GT(files, 0);
    rmdir(dir.c_str());
    qel::mem::Reset();
}
