// Menus for the launch tests, written through corvane-cfg from their JSON
// form, and the probe program that the items start.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ProgItem {
    std::string name;
    char key = 0;
    std::string program;      // DOS name; stored upper case as the editor stores it
    std::string params;
    std::string directory;
    bool askFile = false;
    std::string prompt;
    std::string files;
};

// Writes the configuration file cfgPath with these items in its top folder;
// false (and a test failure) when corvane-cfg refuses them.
bool WriteMenu(const std::string& cfgPath, const std::vector<ProgItem>& items, bool popup = false);

// Copies the probe program to path (executable).
bool InstallProbe(const std::string& path);

// The probe's record in file path, waiting up to five seconds for it to
// appear (the probe runs on its own); "" when none came.
std::string WaitForProbe(const std::string& path);

// The record's lines without their "cwd=" / "arg=" prefixes.
std::string ProbeCwd(const std::string& record);
std::vector<std::string> ProbeArgs(const std::string& record);
// The record's lines that start with prefix ("fd=", "env="), without it.
std::vector<std::string> ProbeLines(const std::string& record, const std::string& prefix);

inline ProgItem P(std::string name, char key, std::string program, std::string params = "",
                  std::string directory = "", bool askFile = false, std::string prompt = "",
                  std::string files = "") {
    return ProgItem{std::move(name), key, std::move(program), std::move(params), std::move(directory),
                    askFile, std::move(prompt), std::move(files)};
}
