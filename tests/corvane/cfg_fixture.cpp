/*
 * Turns a test's description of a menu into the bytes of a configuration file. The globals go
 * first, then the top folder: header, item records, string space, and after these each item's icon
 * and subfolder, depth first. A position is known only once its block has been appended, so every
 * link is written as zero and patched afterwards. BuildCfg does this in memory and WriteCfg puts
 * the result on disk.
 */
#include "tests/corvane/cfg_fixture.h"

#include <cstring>
#include <fstream>

namespace {

class Writer {
public:
    std::vector<unsigned char> bytes;

    DWORD Append(const void* p, std::size_t n) {
        const DWORD pos = static_cast<DWORD>(bytes.size());
        const auto* b = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), b, b + n);
        return pos;
    }
    // The pointer holds only until the next Append, which may move the buffer.
    template <class T> T* At(DWORD pos) { return reinterpret_cast<T*>(bytes.data() + pos); }

    // Appends the folder with everything below it and returns its header's position. It calls
    // itself for subfolders, so a folder must not contain itself.
    DWORD Folder(const FolderDef& f) {
        // String space first in memory, placed after the items in the file.
        std::vector<unsigned char> ss(1, 0);
        // Offset 0 means no text, which is why the space starts with one zero byte. The title
        // "Main Menu" lands at 1 and takes 10 bytes with its terminator, so the next string starts
        // at 11.
        auto add = [&](const std::string& s) -> WORD {
            if (s.empty()) return 0;
            const WORD off = static_cast<WORD>(ss.size());
            ss.insert(ss.end(), s.begin(), s.end());
            ss.push_back(0);
            return off;
        };
        std::vector<MenuItem> items(f.items.size());
        const WORD wTitle = add(f.title);
        for (std::size_t i = 0; i < f.items.size(); ++i) {
            const ItemDef& d = f.items[i];
            MenuItem& m = items[i];
            std::memset(&m, 0, sizeof m);
            // A password sets its flag by itself; the test need not.
            m.dwFlags = d.flags | (d.password.empty() ? 0 : ITEM_PASSWORD);
            m.wName = add(d.name);
            m.wDescription = add(d.description);
            m.wHelp = add(d.help);
            m.chKey = d.key;
            if (!d.program.empty()) m.wProgram = add(d.program);
            if (!d.password.empty()) {
                BYTE field[PASSWORD_FIELD];
                StorePassword(d.password.c_str(), field);
                m.wPassword = static_cast<WORD>(ss.size());
                // The field goes in whole at its fixed size, without a terminator, so it bypasses
                // add.
                ss.insert(ss.end(), field, field + PASSWORD_FIELD);
            }
        }
        const DWORD pos = static_cast<DWORD>(bytes.size());
        MenuData hdr{};
        hdr.wSSSize = static_cast<WORD>(ss.size());
        hdr.wItemCount = static_cast<WORD>(items.size());
        hdr.wTitle = wTitle;
        Append(&hdr, MENUDATA_HEADER);
        for (const MenuItem& m : items) Append(&m, MENUITEM_SIZE);
        const DWORD ssPos = Append(ss.data(), ss.size());
        At<MenuData>(pos)->dwSSPos = ssPos;
        for (std::size_t i = 0; i < f.items.size(); ++i) {
            const ItemDef& d = f.items[i];
            auto* m = reinterpret_cast<MenuItem*>(bytes.data() + pos + MENUDATA_HEADER + MENUITEM_SIZE * i);
            if (d.ownIcon) {
                ICONBLOCK icon{};
                icon.rgbColour = d.iconColour;
                // Clear bits draw the figure: rows 0, 15 and 5 to 10 are wholly clear, the others
                // only in their first and last bit.
                for (int r = 0; r < 16; ++r)  // a frame with a filled middle
                    for (int c = 0; c < 4; ++c)
                        icon.abBits[r * 4 + c] = (r == 0 || r == 15) ? 0x00 : (r > 4 && r < 11) ? 0x00 : c == 0 ? 0x7F : c == 3 ? 0xFE : 0xFF;
                const DWORD iconPos = Append(&icon, sizeof icon);
                m = reinterpret_cast<MenuItem*>(bytes.data() + pos + MENUDATA_HEADER + MENUITEM_SIZE * i);
                m->dwIconPos = iconPos;
            }
            if (d.sub) {
                const DWORD subPos = Folder(*d.sub);
                // Fetched again because the subfolder's appends may have moved the buffer.
                m = reinterpret_cast<MenuItem*>(bytes.data() + pos + MENUDATA_HEADER + MENUITEM_SIZE * i);
                m->dwSubDirPos = subPos;
            }
        }
        return pos;
    }
};

}  // namespace

std::vector<unsigned char> BuildCfg(const CfgDef& def) {
    Writer w;
    CFGGLOBALS g{};
    g.wMagic = CFG_MAGIC;
    g.wVersion = CFG_VERSION;
    g.dwFlags = def.flags;
    g.wTextSize = def.textSize;
    std::strncpy(g.szCaption, def.caption.c_str(), CAPTION_MAX);
    if (!def.shellPassword.empty()) StorePassword(def.shellPassword.c_str(), g.abShellPassword);
    if (!def.editorPassword.empty()) StorePassword(def.editorPassword.c_str(), g.abEditorPassword);
    g.xPopup = 40;
    g.yPopup = 40;
    g.cxPopup = 400;
    g.cyPopup = 300;
    w.Append(&g, sizeof g);
    // Without a top folder the file still gets one, with no items.
    static const FolderDef kEmpty{"Main Menu", {}};
    const DWORD top = w.Folder(def.top ? *def.top : kEmpty);
    w.At<CFGGLOBALS>(0)->dwTopDir = top;
    return w.bytes;
}

bool WriteCfg(const std::string& path, const CfgDef& def) {
    const std::vector<unsigned char> b = BuildCfg(def);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(f);
}
