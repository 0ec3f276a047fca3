// icon-png NAME SIZE OUT.png: one of the programs' icon resources as a PNG
// with alpha, for the desktop's icon theme (the build makes them).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gdi/png.h"
#include "resources/frame/frame_resources.h"
#include "resources/setup/setup_resources.h"
#include "tools/icon-png/iconimage.h"

namespace {

struct NamedIcon {
    const char* name;
    const IconResource* icon;
};
// The icon of the shell's and the editor's main windows, and SETUP's.
const NamedIcon kIcons[] = {
    {"corvane", &iconCorvane},
    {"AppIcon", &iconAppIcon},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: icon-png corvane|AppIcon SIZE OUT.png\n");
        return 2;
    }
    const IconResource* icon = nullptr;
    for (const NamedIcon& n : kIcons)
        if (std::strcmp(argv[1], n.name) == 0) icon = n.icon;
    char* end = nullptr;
    const long size = std::strtol(argv[2], &end, 10);
    if (!icon || *end || size < 1 || size > 1024) {
        std::fprintf(stderr, "icon-png: no icon %s, or a size outside 1..1024\n", argv[1]);
        return 2;
    }
    const std::string out = argv[3];
    if (!qel::WritePngArgb(out, static_cast<int>(size), static_cast<int>(size),
                           iconpng::RenderIcon(*icon, static_cast<int>(size)))) {
        std::fprintf(stderr, "icon-png: cannot write %s\n", out.c_str());
        std::remove(out.c_str());
        return 1;
    }
    return 0;
}
