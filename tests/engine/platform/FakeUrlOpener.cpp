// A stand-in for xdg-open in the link tests: writes the arguments it was started with (after
// its own name), each followed by a NUL byte, to the file named by PELORIN_FAKE_OPENER_LOG.
// It writes a side file and renames it, so that a test never reads half a record.

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const char* log = std::getenv("PELORIN_FAKE_OPENER_LOG");
    if (log == nullptr || log[0] == '\0') {
        return 2;
    }
    const std::string partial = std::string(log) + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) {
        return 3;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        std::fwrite(argument.data(), 1, argument.size(), file);
        std::fputc('\0', file);
    }
    const bool written = std::fclose(file) == 0;
    return written && std::rename(partial.c_str(), log) == 0 ? 0 : 4;
}
