// Started by the program-start tests: writes its working directory and its
// arguments, one a line, to the file named by QEL_PROBE_OUT, and exits
// with the status given by QEL_PROBE_EXIT.
#include <cstdio>
#include <cstdlib>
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
    const char* code = std::getenv("QEL_PROBE_EXIT");
    return code ? std::atoi(code) : 0;
}
