// The saver's random places: the generator and where a picture may go.
#include "frame/frame.h"

DWORD dwSaverRandom = 1;

WORD SaverRandom() {
    dwSaverRandom = dwSaverRandom * 214013u + 2531011u;
    return static_cast<WORD>((dwSaverRandom >> 16) & 0x7FFF);
}

int SaverPlace(WORD wRandom, int cxScreen, int cxPicture) {
    // A screen no wider than the picture leaves it one place only.
    const int room = cxScreen - cxPicture;
    return room > 0 ? wRandom % room : 0;
}
