// A scratch disk for the DOS layer's tests: a fresh temporary directory
// holding the roots of drives C: and D:, WIN.INI pointed at a file inside
// it, and the drive table reset around every test.
#pragma once

#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

class DosTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests may change the process's directory, so the old one is kept for TearDown to return
        // to.
        char cwd[PATH_MAX];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        oldCwd_ = cwd;
        char tmpl[] = "/tmp/qel-dos-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        tmp_ = tmpl;
        ::setenv("QEL_WININI", (tmp_ + "/win.ini").c_str(), 1);
        // Drive settings inherited from the caller's environment go before ResetDrives, so that
        // they cannot shape the table the test starts with.
        for (char c = 'A'; c <= 'Z'; ++c) ::unsetenv((std::string("QEL_DRIVE_") + c).c_str());
        // QEL_WININI names a new file now; values cached from an earlier test's file must not
        // outlive it.
        qel::profile::FlushCache();
        fs::create_directories(tmp_ + "/c");
        fs::create_directories(tmp_ + "/d");
        qel::dos::ResetDrives();
        qel::dos::SetDrive('C', tmp_ + "/c");
        qel::dos::SetDrive('D', tmp_ + "/d");
        // Drives count from 0 for A:, so 2 makes C: the current one.
        DosSelectDisk(2);
    }
    void TearDown() override {
        // A hook may refer to locals of the test that has just ended, so these two are cleared
        // first.
        qel::dos::SetInsertDiskPrompt(nullptr);
        qel::dos::SetProgramStartedHook(nullptr);
        if (::chdir(oldCwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << oldCwd_;
        qel::dos::ResetDrives();
        // With an error code given, a failed clean-up does not throw. The owner's rights come back
        // first, because a test may have taken them from the directory.
        std::error_code ec;
        fs::permissions(tmp_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(tmp_, ec);
    }
    // Paths below the temporary directory.
    std::string C(const std::string& rel = "") const { return tmp_ + "/c" + (rel.empty() ? "" : "/" + rel); }
    std::string D(const std::string& rel = "") const { return tmp_ + "/d" + (rel.empty() ? "" : "/" + rel); }
    std::string Tmp(const std::string& rel = "") const { return tmp_ + (rel.empty() ? "" : "/" + rel); }

    static void Write(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool Exists(const std::string& path) {
        // lstat does not follow links, so a link whose target is gone still counts as there.
        struct stat st{};
        return ::lstat(path.c_str(), &st) == 0;
    }
    static std::string Cwd() {
        char buf[PATH_MAX];
        return ::getcwd(buf, sizeof buf) ? buf : "";
    }

    std::string tmp_;
    std::string oldCwd_;
};
