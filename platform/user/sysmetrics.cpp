// System metrics and colours, in the proportions of a VGA screen of the period.
#include "platform/user/wm_internal.h"

namespace qel::user {
namespace {

// Windows 2 default colours.
constexpr COLORREF kDefaultColors[COLOR_COUNT] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(192, 192, 192),  // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 0),        // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
};

// The constructor does the copying, so a single static object of this type fills the colour table
// exactly once.
struct ColorInit {
    ColorInit() {
        for (int i = 0; i < COLOR_COUNT; ++i) WmState().sysColors[i] = kDefaultColors[i];
    }
};

// Has to run before the table is read or written. If SetSysColors did not call it first, a later
// GetSysColor would put the defaults back over the new colours.
void EnsureColors() { static ColorInit once; }

}  // namespace
}  // namespace qel::user

using namespace qel::user;

int GetSystemMetrics(int i) {
    qel::Backend* b = qel::CurrentBackend();
    // Without a backend the screen counts as 640 by 480, so layout code still gets usable numbers.
    int sw = b ? b->ScreenWidth() : 640, sh = b ? b->ScreenHeight() : 480;
    switch (i) {
    case SM_CXSCREEN: return sw;
    case SM_CYSCREEN: return sh;
    // The scroll bar sizes include one shared border line, which is why the bar painting takes 1
    // off.
    case SM_CXVSCROLL: return 17;
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER: return 1;
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: return 4;
    case SM_CYDLGFRAME: return 4;
    case SM_CYVTHUMB: return 17;
    case SM_CXHTHUMB: return 17;
    case SM_CXICON: return 32;
    case SM_CYICON: return 32;
    case SM_CXCURSOR: return 32;
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 18;
    case SM_CXFULLSCREEN: return sw;
    // The height left for a client area below a caption: 461 on a screen 480 high.
    case SM_CYFULLSCREEN: return sh - 19;
    case SM_CYKANJIWINDOW: return 0;
    case SM_MOUSEPRESENT: return 1;
    case SM_CYVSCROLL: return 17;
    case SM_CXHSCROLL: return 17;
    case SM_DEBUG: return 0;
    // Read from the shared state, so it follows SwapMouseButton at once.
    case SM_SWAPBUTTON: return WmState().swapButtons ? 1 : 0;
    case SM_CXMIN: return 100;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: return 18;
    case SM_CYSIZE: return 18;
    case SM_CXFRAME: return 4;
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 100;
    case SM_CYMINTRACK: return 27;
    // An unknown index gives 0, which a caller cannot tell from a metric that really is 0.
    default: return 0;
    }
}

// An index outside the table gives 0, which is also the value of black.
COLORREF GetSysColor(int i) {
    EnsureColors();
    if (i < 0 || i >= COLOR_COUNT) return 0;
    return WmState().sysColors[i];
}

// Reads n pairs of index and colour. An index outside the table is skipped and the other pairs
// still apply; only the low 24 bits of a colour are kept.
void SetSysColors(int n, const int* which, const COLORREF* values) {
    EnsureColors();
    if (!which || !values) return;
    for (int k = 0; k < n; ++k)
        if (which[k] >= 0 && which[k] < COLOR_COUNT) WmState().sysColors[which[k]] = values[k] & 0xFFFFFF;
    // 0xFFFF is the broadcast handle. The message goes out once, after the whole table is updated,
    // so handlers that read several colours see a consistent set, and repainting follows.
    SendMessage(0xFFFF, WM_SYSCOLORCHANGE, 0, 0);
    InvalidateRect(0, nullptr, TRUE);
}

// Returns the earlier setting, so a caller can put it back later.
BOOL SwapMouseButton(BOOL swap) {
    BOOL old = WmState().swapButtons ? TRUE : FALSE;
    WmState().swapButtons = swap != 0;
    return old;
}

WORD GetDoubleClickTime() { return WmState().dblClickTime; }
// Zero restores the default of 500 milliseconds.
void SetDoubleClickTime(WORD ms) { WmState().dblClickTime = ms ? ms : 500; }
