// corvane-cfg build under the fuzzer: whatever JSON it is given, it refuses
// with a message or builds a file whose dump builds the same bytes again.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz_scratch.h"
#include "tools/corvane-cfg/jsonin.h"
#include "tools/corvane-cfg/storeio.h"

namespace {

// A file that cannot be opened reads as an empty string, so compare results only after both builds
// have reported success.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// Returns an empty string when the input behaves, otherwise a text naming the broken property.
std::string FuzzCfgJsonOne(const std::uint8_t* data, std::size_t size) {
    static const FuzzScratch scratch("qel-fuzz-json");
    const std::string& dir = scratch.path();
    const std::string a = dir + "/a.cfg", b = dir + "/b.cfg";
    // The scratch directory is static and shared by every call, so a file left by an earlier input
    // could otherwise pass for this one's output.
    std::remove(a.c_str());
    std::remove(b.c_str());
    cfgtool::Json menu;
    std::string error;
    if (!cfgtool::ParseMenuJson(std::string(reinterpret_cast<const char*>(data), size), menu, error)) return "";
    std::vector<std::string> errors;
    const bool built = cfgtool::BuildMenuFile(menu, a, errors);
    // Runs before the result is tested, so refused inputs go through it too.
    cfgtool::TakeMessages();
    if (!built) return errors.empty() ? "refused without saying why" : "";
    if (!cfgtool::LoadMenuFile(a, error)) {
        cfgtool::CloseMenu();
        return "the built file does not load: " + error;
    }
    cfgtool::Json dump = cfgtool::DumpMenu();
    cfgtool::CloseMenu();
    // Cleared so that errors[0] below can only come from the second build.
    errors.clear();
    const bool again = cfgtool::BuildMenuFile(dump, b, errors);
    cfgtool::TakeMessages();
    if (!again) return "the dump of a built file does not build: " + (errors.empty() ? "" : errors[0]);
    if (Bytes(a) != Bytes(b)) return "the dump of a built file builds other bytes:\n" + dump.dump(1);
    return "";
}
