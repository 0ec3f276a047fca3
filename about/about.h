// The About box of the three programs and the animated bitmap effects:
// DLGABOUT with its slide-in and logo animation, and the effects that make
// a monochrome picture appear on the screen (ScrollInBitmap, DissolveBitmap,
// AssembleBitmap). The effects draw with the display context's own text and
// background colours, time themselves with GetCurrentTime and let no other
// message through while they run.
#pragma once

#include "platform/types.h"
#include "resources/about/about_resources.h"

// ---- The About box ----------------------------------------------------------------

// Timers of the About box's dialog window.
constexpr int TIMER_ABOUTSTART = 221;  // the next run of the animation
constexpr int TIMER_ABOUTFRAME = 222;  // the frames of one run
constexpr WORD ABOUT_FRAME_PERIOD = 17;
constexpr WORD ABOUT_FIRST_DELAY = 1000;  // after a paint
constexpr WORD ABOUT_REPEAT_DELAY = 8000;  // after a run
// The waits of the frame timer that one run takes.
constexpr int ABOUT_RUN_WAITS = 22;

// The open About box (one at a time: it is modal): 1 until its first paint
// is done; 1 from a paint until the next run of the animation; where the
// logo and the sparkle go, in the dialog's client coordinates.
extern BOOL fAboutFirstPaint;
extern BOOL fAboutRestart;
extern RECT rcAboutLogo;
extern RECT rcAboutSparkle;

BOOL DLGABOUT(HWND hDlg, WORD message, WORD wParam, LONG lParam);
// The program's About box, modal, owned by hwndOwner; the program has
// registered its resources (RegisterAboutResources). Answers the dialog's
// end code.
int AboutBox(HINSTANCE hInstance, HWND hwndOwner, const AboutProgram& program);

// ---- The effects ------------------------------------------------------------------

constexpr WORD SCROLL_FROM_LEFT = 0;
constexpr WORD SCROLL_FROM_RIGHT = 1;
constexpr WORD SCROLL_FROM_TOP = 2;
constexpr WORD SCROLL_FROM_BOTTOM = 3;

// Slides the picture into its place at (x, y) from the given side; speed 1,
// 2, 3... (larger is faster). The slide lasts about extent * 500 / (speed *
// 50 + 100) ms on any machine. Answers 1.
WORD ScrollInBitmap(HDC hdc, HBITMAP hbm, int x, int y, WORD wDirection, WORD wSpeed);
// The picture appears at (x, y) through an 8 x 8 ordered dither that fills
// in 64, 32, 16, 8, 4 or 2 steps as the machine is fast or slow. Answers 1.
WORD DissolveBitmap(HDC hdc, HBITMAP hbm, int x, int y);
// The picture's 8 x 8 cells fly in from scattered places, halving their
// distance in each of 11 frames. Answers 1, or 0 when memory for its work
// bitmaps is lacking.
WORD AssembleBitmap(HDC hdc, HBITMAP hbm, int x, int y);

// ---- The effects' rules (no drawing) -------------------------------------------------

// The step of a slide in pixels: n calibration steps fitted in 500 ms, the
// speed, the direction and the picture's extent d along the motion (> 0).
int ScrollInStep(WORD n, WORD wSpeed, WORD wDirection, int d);
// Which of the dissolve's 64 pattern pixels turn on before a step is drawn:
// a step follows pixel i when (i + 1) AND mask is 0.
WORD DissolveStepMask(WORD n);
// The order number (0..63) of the dissolve pattern's pixel in row r and
// column c (column 0 at the left).
int DissolveOrder(int r, int c);
// The assembly's shift register: one step from its state.
WORD AssembleNextState(WORD wState);
constexpr WORD ASSEMBLE_SEED = 0xB400;
constexpr int ASSEMBLE_FRAMES = 11;
// A cell's displacement in frame k (10 down to 0) from the register's state
// after the cell's step.
void AssembleDisplacement(WORD wState, int k, int* pdx, int* pdy);
