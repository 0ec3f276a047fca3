// Started by the program-start tests: writes its working directory and its
// arguments, one a line, to the file named by QEL_PROBE_OUT, and exits
// with the status given by QEL_PROBE_EXIT; QEL_PROBE_WHY goes to the pipe
// of QEL_NOTSTARTED_FD, as WIN.COM's reason does.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* out = std::getenv("QEL_PROBE_OUT");
    if (!out) return 99;
    FILE* f = std::fopen(out, "w");
    if (!f) return 98;
    char cwd[4096];
    std::fprintf(f, "cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    for (int i = 1; i < argc; ++i) std::fprintf(f, "arg=%s\n", argv[i]);
    std::fclose(f);
    const char* why = std::getenv("QEL_PROBE_WHY");
    const char* fd = std::getenv("QEL_NOTSTARTED_FD");
    if (why && fd) {
        const std::string line = std::string(why) + "\n";
        if (write(std::atoi(fd), line.data(), line.size()) < 0) return 97;
    }
    const char* code = std::getenv("QEL_PROBE_EXIT");
    return code ? std::atoi(code) : 0;
}
