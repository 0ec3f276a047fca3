/*
 * Turns a list of items into a configuration file by writing JSON beside it and running an
 * external builder, and handles the probe that such items start. The probe is copied into place
 * before a launch; afterwards its record is polled for as one string, which the line readers then
 * pick apart by prefix.
 */
#include "tests/launch/menu_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Quotes s and escapes only quotes and backslashes, so C:\probe becomes "C:\\probe"; control
// characters pass through unchanged.
std::string Json(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

bool WriteMenu(const std::string& cfgPath, const std::vector<ProgItem>& items, bool popup) {
    std::ostringstream j;
    j << "{\"settings\":{\"caption\":\"Launch\",\"dateTime\":false,\"showIcons\":true,\"popup\":"
      << (popup ? "true" : "false") << "},\"menu\":{\"title\":\"Main Menu\",\"items\":[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ProgItem& it = items[i];
        if (i) j << ",";
        j << "{\"kind\":\"program\",\"name\":" << Json(it.name) << ",\"key\":" << Json(std::string(1, it.key))
          << ",\"program\":" << Json(it.program);
        // Optional fields are left out when empty or false rather than written as empty values.
        if (!it.params.empty()) j << ",\"parameters\":" << Json(it.params);
        if (!it.directory.empty()) j << ",\"directory\":" << Json(it.directory);
        if (it.askFile) j << ",\"askForFilename\":true";
        if (!it.prompt.empty()) j << ",\"prompt\":" << Json(it.prompt);
        if (!it.files.empty()) j << ",\"files\":" << Json(it.files);
        j << "}";
    }
    j << "]}}";
    const std::string json = cfgPath + ".json";
    // The temporary stream closes at the end of this statement, so the JSON is on disk before the
    // command reads it.
    std::ofstream(json) << j.str();
    const std::string cmd = std::string("'") + CORVANE_CFG + "' build '" + json + "' -o '" + cfgPath + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int st = pclose(p);
    EXPECT_EQ(st, 0) << out << "\n" << j.str();
    return st == 0;
}

bool InstallProbe(const std::string& path) {
    std::ifstream in(PROBE_BIN, std::ios::binary);
    std::ofstream out(path, std::ios::binary);
    out << in.rdbuf();
    out.close();
    // Copying through rdbuf() leaves the state of in alone, so good() still tells whether the
    // source opened.
    return in.good() && chmod(path.c_str(), 0755) == 0;
}

// A record left by an earlier start is returned at once, so remove it before launching again.
std::string WaitForProbe(const std::string& path) {
    // The probe is a process of its own; nothing tells the test when it is done.
    for (int i = 0; i < 250; ++i) {
        std::ifstream f(path);
        if (f) {
            std::stringstream ss;
            ss << f.rdbuf();
            return ss.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
}

std::string ProbeCwd(const std::string& record) {
    std::istringstream in(record);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("cwd=", 0) == 0) return line.substr(4);
    return "";
}

std::vector<std::string> ProbeArgs(const std::string& record) { return ProbeLines(record, "arg="); }

// Keeps order, duplicates and empty values: "arg=a", "cwd=/x", "arg=" with prefix "arg=" give "a"
// and "".
std::vector<std::string> ProbeLines(const std::string& record, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(record);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    return out;
}
