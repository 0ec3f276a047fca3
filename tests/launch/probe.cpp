// A program for the launch tests to start: it writes its working directory,
// its arguments, the descriptors it was given beyond the standard three and
// the platform's settings in its environment, one per line, to the file
// $PROBE_OUT, in one write so that the test never reads half a record.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
    const char* out = std::getenv("PROBE_OUT");
    if (!out) return 2;
    char cwd[4096];
    std::string rec = std::string("cwd=") + (getcwd(cwd, sizeof cwd) ? cwd : "?") + "\n";
    for (int i = 1; i < argc; ++i) rec += std::string("arg=") + argv[i] + "\n";
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d)) {
            int fd = std::atoi(e->d_name);
            if (e->d_name[0] < '0' || e->d_name[0] > '9' || fd < 3 || fd == dirfd(d)) continue;
            char target[4096] = "";
            std::string link = std::string("/proc/self/fd/") + e->d_name;
            ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
            rec += std::string("fd=") + e->d_name + " " + (n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?") + "\n";
        }
        closedir(d);
    }
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QEL_", 4) == 0) rec += std::string("env=") + *e + "\n";
    rec += "end\n";
    const std::string tmp = std::string(out) + ".part";
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 1;
    const bool ok = write(fd, rec.data(), rec.size()) == static_cast<ssize_t>(rec.size());
    close(fd);
    return ok && rename(tmp.c_str(), out) == 0 ? 0 : 1;
}
