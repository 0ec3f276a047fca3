// corvane-cfg: menus as text, checked, and imported from the desktop.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/entry/usage.h"
#include "tools/corvane-cfg/check.h"
#include "tools/corvane-cfg/desktop.h"
#include "tools/corvane-cfg/jsonin.h"
#include "tools/corvane-cfg/storeio.h"
#include "tools/corvane-cfg/textdump.h"

using cfgtool::Json;

namespace {

// Goes to stdout when help is asked for, and through Usage to stderr after a wrong call. The help
// texts of the commands below are used in the same two ways.
constexpr const char* kUsage =
    "usage: corvane-cfg COMMAND [ARGUMENTS]\n"
    "\n"
    "commands:\n"
    "  dump [--json] FILE               print a configuration file's menu\n"
    "  build MENU.json -o FILE          write a configuration file from its JSON form\n"
    "  check FILE                       report what a damaged file has\n"
    "  import-desktop [DIR...] -o FILE  a menu from the desktop's .desktop entries\n"
    "  import-desktop --update FILE     the same menu brought up to date\n"
    "\n"
    "corvane-cfg COMMAND --help tells more about each command;\n"
    "corvane-cfg --version its version.\n";

constexpr const char* kDumpHelp =
    "usage: corvane-cfg dump [--json] FILE\n"
    "\n"
    "Prints the settings and the whole folder tree of a configuration file:\n"
    "each item with its selection key, name, description, kind, program,\n"
    "parameters, directory, flags, icon and help text. Passwords are only\n"
    "said to be set.\n"
    "\n"
    "  --json   the same as JSON, losslessly: passwords as their stored\n"
    "           scrambled bytes in hex, icons as a colour and 16 rows of 32\n"
    "           characters ('#' icon colour, '.' background). Building the\n"
    "           JSON gives the file back byte for byte.\n";

constexpr const char* kBuildHelp =
    "usage: corvane-cfg build [-D NAME=PATH]... MENU.json -o FILE\n"
    "\n"
    "Writes a configuration file from its JSON form, as the menu editor would\n"
    "save the same menu (packed string spaces, upper-case program names,\n"
    "directories and file patterns). Passwords are given in plain text\n"
    "(\"password\", at most 14 characters) or scrambled (\"passwordScrambled\").\n"
    "Refuses what the editor refuses: more than 30 items in a folder, a text\n"
    "longer than the editor's field, a selection key of more than one\n"
    "character, more than 65535 bytes of text in one folder, and passwords\n"
    "whose scrambled form would end early. Each refusal names its place in\n"
    "the JSON, for example menu.items[2].name.\n"
    "\n"
    "  -D NAME=PATH   every ${NAME} in the JSON's texts stands for the DOS\n"
    "                 name of the host path PATH (C: is the home directory,\n"
    "                 Z: the root of the file system; at most 90 characters)\n"
    "\n"
    "Exit status: 0 written, 1 refused or not written.\n";

constexpr const char* kCheckHelp =
    "usage: corvane-cfg check FILE\n"
    "\n"
    "Reads every folder of a configuration file without changing it and\n"
    "reports: a wrong signature or version, blocks beyond the end of the\n"
    "file, strings without their terminating zero, items with neither or\n"
    "both kind flags, folders that lead back into themselves, folders of\n"
    "more than 30 items, and selection keys used twice in a folder (only\n"
    "the first item can be reached by its key).\n"
    "\n"
    "Exit status: 0 clean, 1 problems found, 2 the file could not be read.\n";

constexpr const char* kImportHelp =
    "usage: corvane-cfg import-desktop [DIR...] -o FILE\n"
    "       corvane-cfg import-desktop [DIR...] --update FILE\n"
    "\n"
    "Builds a menu from the .desktop entries in the given directories (and\n"
    "their subdirectories), by default the applications folders of\n"
    "$XDG_DATA_HOME and $XDG_DATA_DIRS. One folder per main category\n"
    "(entries of none go to \"Other\"); Name, Comment and Path give the\n"
    "item's name, description and directory; Exec gives program and\n"
    "parameters, with %f, %F, %u and %U as \"%f\" and Ask for Filename, and\n"
    "the other field codes dropped. Terminal=true entries run through\n"
    "x-terminal-emulator. NoDisplay, Hidden and entries whose TryExec is\n"
    "missing are left out. A folder of more than 30 items is split into\n"
    "\"Name 1\", \"Name 2\", ...\n"
    "\n"
    "Descriptions start with \" - \" as the shell lays them out, and the menu's\n"
    "caption is \"Applications\". Each item's icon is its entry's Icon, found\n"
    "through the icon theme (the GTK settings' theme, then hicolor, then the\n"
    "pixmaps folders; PNG and SVG), made two-colour in 32 x 16; entries\n"
    "without one keep the generic icon. Each item remembers its desktop file\n"
    "id in the record's unused bytes.\n"
    "\n"
    "  --update FILE   brings a menu made by import-desktop up to date:\n"
    "                  applications installed since are added to the folder\n"
    "                  of their category, items of applications that have\n"
    "                  gone are removed; the user's own items, folders,\n"
    "                  keys, texts, icons and passwords stay as they are.\n"
    "\n"
    "Exit status: 0 written, 1 not written.\n";

// The commands ask this before they look at their arguments, so --help at any position wins over
// everything else on the line, even over arguments that would be refused.
bool WantsHelp(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

// Messages go to stderr, which keeps a dump on stdout free of anything but the menu itself.
void PrintMessages() {
    for (const auto& m : cfgtool::TakeMessages()) std::fprintf(stderr, "corvane-cfg: %s\n", m.c_str());
}

// Returns 1 so that a command can end with "return Usage(...)". Check gives that number another
// meaning and returns its own.
int Usage(const char* text) {
    std::fputs(text, stderr);
    return 1;
}

// Exit status: 0 printed, 1 wrong arguments, 2 when the file could not be loaded or the output not
// written. Once LoadMenuFile has been called, each way out goes through CloseMenu, a failed load
// included.
int Dump(const std::vector<std::string>& args) {
    if (WantsHelp(args)) {
        std::fputs(kDumpHelp, stdout);
        return 0;
    }
    bool json = false;
    std::string file;
    for (const auto& a : args) {
        if (a == "--json") json = true;
        else if (file.empty() && (a.empty() || a[0] != '-')) file = a;
        else return Usage(kDumpHelp);
    }
    // Reached with no file when only --json was given, or when the name is an empty string.
    if (file.empty()) return Usage(kDumpHelp);
    std::string error;
    if (!cfgtool::LoadMenuFile(file, error)) {
        PrintMessages();
        std::fprintf(stderr, "corvane-cfg: %s\n", error.c_str());
        cfgtool::CloseMenu();
        return 2;
    }
    bool written;
    if (json) {
        // The final newline is tried only after the JSON itself went out without failure.
        written = cfgtool::WriteMenuJson(stdout) && std::fputs("\n", stdout) >= 0;
        cfgtool::CloseMenu();
    } else {
        // The text form works from a complete tree, so the menu can be closed before the text is
        // laid out.
        Json menu = cfgtool::DumpMenu();
        cfgtool::CloseMenu();
        const std::string text = cfgtool::TextDump(menu);
        written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    }
    // stdout is buffered, so a full disk may show only at the flush. fflush stands first in the
    // expression because && would skip it if an earlier write had already failed.
    written = std::fflush(stdout) == 0 && written;
    PrintMessages();
    if (!written) {
        std::fprintf(stderr, "corvane-cfg: the dump could not be written: %s\n", std::strerror(errno));
        return 2;
    }
    return 0;
}

// "-o FILE" out of the arguments; the rest stay.
bool TakeOutput(std::vector<std::string>& args, std::string& out) {
    // Only the first -o or --output is taken; a second one stays among the arguments for the
    // caller to deal with.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" || args[i] == "--output") {
            // An option without a file name gives the same false as no option at all. Build and
            // Import answer both with their help text.
            if (i + 1 >= args.size()) return false;
            out = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            return true;
        }
    }
    return false;
}

// The last step of both build and a fresh import. The refusals from BuildMenuFile are printed one
// to a line, and the result is the exit status, 0 or 1.
int Write(const Json& menu, const std::string& out) {
    std::vector<std::string> errors;
    bool ok = cfgtool::BuildMenuFile(menu, out, errors);
    for (const auto& e : errors) std::fprintf(stderr, "corvane-cfg: %s\n", e.c_str());
    PrintMessages();
    return ok ? 0 : 1;
}

// Puts the defined names into every text; an undefined ${NAME} is refused.
// One step of the way to a value: a key of an object, or an index.
struct Step {
    // Borrowed from the object being walked, not copied. It stays good because Substitute replaces
    // only string values and never adds, removes or renames a key.
    const std::string* key;  // nullptr: index
    std::size_t index;
};

// "menu.items[2].name": spelt out only for an error.
std::string PlaceOf(const std::vector<Step>& path) {
    std::string place;
    for (const Step& st : path) {
        // The dot goes only between parts: the first key stands alone, and an index follows its
        // array's name directly.
        if (st.key) place += (place.empty() ? "" : ".") + *st.key;
        else place += "[" + std::to_string(st.index) + "]";
    }
    return place;
}

// Walks the tree depth first and changes the string values in place; keys are left as they are.
// path is pushed before each child and popped after it, so at any string it holds the full way
// there. Errors are collected instead of ending the walk, so one run reports every text with an
// undefined name. The recursion is bounded because ReadMenuJson refuses JSON nested deeper than
// kMaxJsonDepth.
void Substitute(Json& j, const std::map<std::string, std::string>& defines, std::vector<Step>& path,
                std::vector<std::string>& errors) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            path.push_back(Step{&it.key(), 0});
            Substitute(it.value(), defines, path, errors);
            path.pop_back();
        }
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) {
            path.push_back(Step{nullptr, i});
            Substitute(j[i], defines, path, errors);
            path.pop_back();
        }
    } else if (j.is_string()) {
        // A reference into j itself, so j must not be assigned before the last use of s. The
        // result is put together in out for that reason.
        const std::string& s = j.get_ref<const std::string&>();
        if (s.find("${") == std::string::npos) return;  // most texts: nothing to do
        std::string out;
        std::size_t pos = 0;
        // With DIR defined as C:\WORK, the text "${DIR}\NOTES" gives a = 0 and b = 5, so the name
        // is the 3 characters from 2. out becomes "C:\WORK", pos becomes 6, and the rest "\NOTES"
        // is added after the loop.
        while (true) {
            std::size_t a = s.find("${", pos);
            std::size_t b = a == std::string::npos ? a : s.find('}', a);
            // Reached when no "${" is left, and also for one without a closing brace, which then
            // stays in the text as it stands.
            if (b == std::string::npos) break;
            std::string name = s.substr(a + 2, b - a - 2);
            auto d = defines.find(name);
            if (d == defines.end()) {
                // The text keeps its old value and only its first undefined name is reported; the
                // walk goes on with the other values.
                errors.push_back(PlaceOf(path) + ": ${" + name + "} is not defined (give -D " + name + "=PATH)");
                return;
            }
            // pos moves through the original text and not through out, so a "${" inside a defined
            // value is not replaced in turn.
            out += s.substr(pos, a - pos) + d->second;
            pos = b + 1;
        }
        j = out + s.substr(pos);
    }
}

// Takes its arguments by value because the options are cut out of the list until only the JSON
// file is left. The output and the definitions are settled before the JSON is read, so a wrong
// call fails early. Nothing is written until the texts have been substituted without error.
int Build(std::vector<std::string> args) {
    if (WantsHelp(args)) {
        std::fputs(kBuildHelp, stdout);
        return 0;
    }
    std::string out;
    if (!TakeOutput(args, out)) return Usage(kBuildHelp);
    std::map<std::string, std::string> defines;
    // i moves on only past arguments that stay. After an erase the next argument has slid into
    // position i.
    for (std::size_t i = 0; i < args.size();) {
        std::string d;
        if (args[i] == "-D" && i + 1 < args.size()) {
            d = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        } else if (args[i].size() > 2 && args[i].compare(0, 2, "-D") == 0) {
            d = args[i].substr(2);
            args.erase(args.begin() + static_cast<long>(i));
        } else {
            ++i;
            continue;
        }
        std::size_t eq = d.find('=');
        // The first '=' divides name from path, so "DIR=/a=b" defines DIR as the path /a=b. An
        // empty name is refused.
        if (eq == std::string::npos || eq == 0) return Usage(kBuildHelp);
        std::string dos, error;
        // The path is turned into its DOS name here, so the texts receive that form and not the
        // host path.
        if (!cfgtool::DosNameOf(d.substr(eq + 1), dos, error, false)) {
            std::fprintf(stderr, "corvane-cfg: %s\n", error.c_str());
            return 1;
        }
        // A later -D with the same name replaces the earlier one.
        defines[d.substr(0, eq)] = dos;
    }
    // Whatever was not taken as an option is counted here; the single argument left is read as the
    // JSON file.
    if (args.size() != 1) return Usage(kBuildHelp);
    Json menu;
    std::string error;
    if (!cfgtool::ReadMenuJson(args[0], menu, error)) {
        std::fprintf(stderr, "corvane-cfg: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> errors;
    std::vector<Step> path;
    Substitute(menu, defines, path, errors);
    // All the undefined names are shown together, and the output file has not been touched at this
    // point.
    if (!errors.empty()) {
        for (const auto& e : errors) std::fprintf(stderr, "corvane-cfg: %s\n", e.c_str());
        return 1;
    }
    return Write(menu, out);
}

// Findings go to stdout because they are what the command is asked for. Each line starts with the
// file's name.
int Check(const std::vector<std::string>& args) {
    if (WantsHelp(args)) {
        std::fputs(kCheckHelp, stdout);
        return 0;
    }
    if (args.size() != 1) {
        Usage(kCheckHelp);
        // The 1 from Usage would read as "problems found", so a wrong call returns 2 here.
        return 2;
    }
    cfgtool::CheckResult r = cfgtool::CheckFile(args[0]);
    for (const auto& p : r.problems) std::printf("%s: %s\n", args[0].c_str(), p.c_str());
    for (const auto& n : r.notes) std::printf("%s: note: %s\n", args[0].c_str(), n.c_str());
    // Depends on the status alone, so this line can follow notes that were printed above it.
    if (r.status == 0) std::printf("%s: no problems found\n", args[0].c_str());
    return r.status;
}

// Has two modes. With --update the named file is brought up to date by UpdateDesktopMenu and -o is
// refused; otherwise ImportDesktop builds a fresh menu that goes through Write. In both, the
// arguments left over are the directories to read, and none means the default ones.
int Import(std::vector<std::string> args) {
    if (WantsHelp(args)) {
        std::fputs(kImportHelp, stdout);
        return 0;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--update") continue;
        if (i + 1 >= args.size()) return Usage(kImportHelp);
        // A copy, because the erase on the next line shifts the arguments and would leave a
        // reference pointing at something else.
        const std::string menuFile = args[i + 1];
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        // With --update and its file removed, anything that still starts with '-' is an option
        // that does not belong here, -o included.
        for (const auto& a : args)
            if (!a.empty() && a[0] == '-') return Usage(kImportHelp);
        std::vector<std::string> notes;
        const bool ok = cfgtool::UpdateDesktopMenu(menuFile, args.empty() ? cfgtool::DefaultApplicationDirs() : args,
                                                   notes);
        // Notes are printed whether or not the update worked, so they can also explain a failure.
        for (const auto& n : notes) std::fprintf(stderr, "corvane-cfg: %s\n", n.c_str());
        return ok ? 0 : 1;
    }
    std::string out;
    if (!TakeOutput(args, out)) return Usage(kImportHelp);
    // Keeps a mistyped option from being taken for a directory.
    for (const auto& a : args)
        if (!a.empty() && a[0] == '-') return Usage(kImportHelp);
    std::vector<std::string> dirs = args.empty() ? cfgtool::DefaultApplicationDirs() : args;
    Json menu;
    std::vector<std::string> notes;
    bool ok = cfgtool::ImportDesktop(dirs, menu, notes);
    for (const auto& n : notes) std::fprintf(stderr, "corvane-cfg: %s\n", n.c_str());
    // A failed import ends before Write, so the output file is not touched.
    if (!ok) return 1;
    return Write(menu, out);
}

}  // namespace

int main(int argc, char** argv) {
    qel::console::EnterConsoleMode();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage(kUsage);
    std::string cmd = args[0];
    // The commands see only their own arguments, without the command word.
    args.erase(args.begin());
    int status;
    if (cmd == "dump") status = Dump(args);
    else if (cmd == "build") status = Build(args);
    else if (cmd == "check") status = Check(args);
    else if (cmd == "import-desktop") status = Import(args);
    else if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        // Help that was asked for goes to stdout with status 0; a missing or unknown command gets
        // the same text on stderr with status 1.
        std::fputs(kUsage, stdout);
        std::fputs("\nMenu files are named by host paths; the DOS names written into menus come\n"
                   "from the drive table below.\n\n", stdout);
        qel::PrintPlatformSettings(stdout);
        status = 0;
    } else if (cmd == "--version") {
        qel::PrintVersion("corvane-cfg", stdout);
        status = 0;
    } else {
        std::fprintf(stderr, "corvane-cfg: unknown command \"%s\"\n", cmd.c_str());
        status = Usage(kUsage);
    }
    // With a null argument fflush writes out every open output stream, so text still held in
    // stdout is passed on before the program returns.
    std::fflush(nullptr);
    return status;
}
