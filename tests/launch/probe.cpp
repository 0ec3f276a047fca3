// A program for the launch tests to start: it writes its working directory
// and its arguments, one per line, to the file $PROBE_OUT, in one write so
// that the test never reads half a record.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* out = std::getenv("PROBE_OUT");
    if (!out) return 2;
    char cwd[4096];
    std::string rec = std::string("cwd=") + (getcwd(cwd, sizeof cwd) ? cwd : "?") + "\n";
    for (int i = 1; i < argc; ++i) rec += std::string("arg=") + argv[i] + "\n";
    rec += "end\n";
    const std::string tmp = std::string(out) + ".part";
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 1;
    const bool ok = write(fd, rec.data(), rec.size()) == static_cast<ssize_t>(rec.size());
    close(fd);
    return ok && rename(tmp.c_str(), out) == 0 ? 0 : 1;
}
