// X servers for the X11 backend's tests: each test program starts its own
// Xvfb (and openbox where a window manager is wanted) and stops them at exit.
#pragma once

#include <string>
#include <vector>

namespace qel::x11test {

struct Server {
    std::string display;  // ":7"
    int xvfbPid = 0;
    int wmPid = 0;
};

// The server with openbox running, or nullptr when Xvfb cannot be started
// (why in *reason).
const Server* ServerWithWm(std::string* reason);
// A second server with no window manager.
const Server* BareServer(std::string* reason);

// Runs a program with DISPLAY set to the server; answers its exit status,
// its standard output in *out.
int Run(const Server& s, const std::vector<std::string>& args, std::string* out = nullptr);
// Starts a program with DISPLAY set; answers its pid.
int Spawn(const Server& s, const std::vector<std::string>& args);
// Stops a process we started and reaps it.
void Stop(int pid);

}  // namespace qel::x11test

// In a test: the server or a skip (a failure when CI is set).
#define QEL_NEED_SERVER(var, getter)                                            \
    std::string var##_why;                                                      \
    const ::qel::x11test::Server* var = getter(&var##_why);                     \
    if (!var) {                                                                 \
        if (std::getenv("CI")) FAIL() << "no X server for the X11 tests: " << var##_why; \
        GTEST_SKIP() << "no X server (Xvfb) can be started: " << var##_why;     \
    }
