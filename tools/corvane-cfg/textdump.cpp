/*
 * Turns the JSON form of a menu into indented text for reading. TextDump writes the settings
 * first, then hands the root folder to Folder, which calls Item for each entry; Item calls Folder
 * again for a subfolder, so the output follows the tree depth first. The functions share no state:
 * each appends to the one string passed down by reference, and the indent grows with the nesting.
 * Optional fields get a line only when present.
 */
#include "tools/corvane-cfg/textdump.h"

namespace cfgtool {

namespace {

// In quotes as it stands; quotes and control characters are escaped so
// that nothing in a text can disturb the layout.
std::string Quoted(const Json& v) {
    // A value that is not a string appears as its JSON text, without added quotes.
    if (!v.is_string()) return v.dump();
    std::string out = "\"";
    for (char c : v.get<std::string>()) {
        if (c == '"') out += "\\\"";
        else if (static_cast<unsigned char>(c) < 0x20) {
            char sz[8];
            // The cast keeps the value within two hex digits, so a tab becomes \x09: four
            // characters and the terminator, well inside sz.
            std::snprintf(sz, sizeof sz, "\\x%02X", static_cast<unsigned char>(c));
            out += sz;
        } else out.push_back(c);
    }
    return out + "\"";
}

// Gives an empty string for a missing key as well as for a non-string value, so callers that must
// tell absent from empty test contains first.
std::string Str(const Json& o, const char* key) {
    return o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
}

// The value is hex text whose first two digits decide: "00" followed by anything counts as no
// password, as does a text shorter than one byte.
bool PasswordSet(const Json& o, const char* key) {
    if (!o.contains(key)) return false;
    std::string hex = o[key].get<std::string>();
    return hex.size() >= 2 && hex.substr(0, 2) != "00";
}

// Declared ahead because Item and Folder call each other.
void Folder(const Json& f, const std::string& indent, std::string& out);

void Item(const Json& it, const std::string& indent, std::string& out) {
    const bool folder = Str(it, "kind") == "folder";
    std::string key = Str(it, "key");
    out += indent + "[" + (key.empty() ? std::string(" ") : key) + "] " + Quoted(it["name"]) + "  (" +
           (folder ? "folder" : "program") + ")\n";
    const std::string in = indent + "    ";
    auto line = [&](const char* label, const char* field) {
        if (it.contains(field)) out += in + label + ": " + Quoted(it[field]) + "\n";
    };
    line("Description", "description");
    line("Program", "program");
    line("Parameters", "parameters");
    line("Directory", "directory");
    if (it.value("askForFilename", false)) {
        out += in + "Ask for Filename: yes";
        if (it.contains("files")) out += ", files " + Quoted(it["files"]);
        if (it.contains("prompt")) out += ", prompt " + Quoted(it["prompt"]);
        out += "\n";
    } else {
        line("Files", "files");
        line("Prompt", "prompt");
    }
    // Only emptiness is tested here, unlike PasswordSet; the scrambled text itself is not printed.
    if (it.contains("passwordScrambled"))
        out += in + "Password: " + (Str(it, "passwordScrambled").empty() ? "empty block" : "set") + "\n";
    if (it.contains("flags")) {
        char sz[32];
        std::snprintf(sz, sizeof sz, "0x%08llx", static_cast<unsigned long long>(it["flags"].get<std::uint64_t>()));
        out += in + "Flags: " + sz + "\n";
    }
    if (it.contains("reserved")) out += in + "Reserved bytes: " + Str(it, "reserved") + "\n";
    if (it.contains("icon")) {
        const Json& icon = it["icon"];
        out += in + "Icon: colour " + (icon["colour"].is_string() ? Str(icon, "colour") : icon["colour"].dump()) + "\n";
        for (const auto& row : icon["rows"]) out += in + "  " + row.get<std::string>() + "\n";
    }
    if (it.contains("help")) {
        out += in + "Help:\n";
        std::string help = Str(it, "help");
        std::size_t start = 0;
        // The <= lets an empty last line through: "a\n" gives "a" and then a blank line, and an
        // empty help text gives one blank line.
        while (start <= help.size()) {
            std::size_t end = help.find('\n', start);
            std::string l = help.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!l.empty() && l.back() == '\r') l.pop_back();
            while (!l.empty() && l.back() == '\r') l.pop_back();  // a soft line break
            out += in + "  | " + l + "\n";
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    // Each level moves six columns right: two added by Folder for its items, four by Item for its
    // details.
    if (folder && it.contains("folder")) Folder(it["folder"], in, out);
}

void Folder(const Json& f, const std::string& indent, std::string& out) {
    out += indent + "Folder " + Quoted(f.value("title", "")) + ", " + std::to_string(f["items"].size()) + " items";
    if (f.contains("layout")) out += " (string space kept as stored)";
    out += "\n";
    for (const auto& it : f["items"]) Item(it, indent + "  ", out);
}

}  // namespace

std::string TextDump(const Json& menu) {
    std::string out = "Settings\n";
    // These lookups are on const JSON, which does not create missing keys, so settings, caption,
    // popupWindow and its four numbers, textSize and menu must exist.
    const Json& s = menu["settings"];
    out += "  Caption: " + Quoted(s["caption"]) + "\n";
    std::string flags;
    for (const char* k : {"dateTime", "showIcons", "screenSaver", "autoZoom", "initialZoom", "popup"})
        if (s.value(k, false)) flags += std::string(flags.empty() ? "" : " ") + k;
    if (s.contains("otherFlags")) flags += " other:" + s["otherFlags"].dump();
    out += "  Flags: " + (flags.empty() ? std::string("none") : flags) + "\n";
    const Json& p = s["popupWindow"];
    out += "  Pop-up window: x " + p["x"].dump() + ", y " + p["y"].dump() + ", " + p["width"].dump() + " x " +
           p["height"].dump() + "\n";
    out += "  Text size: " + (s["textSize"].is_string() ? s["textSize"].get<std::string>() : s["textSize"].dump()) + "\n";
    out += std::string("  Shell password: ") + (PasswordSet(s, "shellPasswordScrambled") ? "set" : "none") + "\n";
    out += std::string("  Editor password: ") + (PasswordSet(s, "editorPasswordScrambled") ? "set" : "none") + "\n";
    if (s.contains("reserved")) out += "  Reserved bytes: " + Str(s, "reserved") + "\n";
    Folder(menu["menu"], "", out);
    return out;
}

}  // namespace cfgtool
