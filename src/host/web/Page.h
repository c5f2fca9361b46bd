// What the web backend asks of the page it runs in (web/page.js): drawing,
// text, the keys and mouse motion gathered from its events, its gamepad, and
// waiting for the browser. The waits give control back to the browser and resume the
// program where it stopped.
#pragma once

#include "base/Arithmetic.h"

extern "C" {

// Shows the canvas (graphics mode) or the text area (text mode).
void PageShowGraphics(int Graphics);
// Rgba: Width x Height pixels, four bytes each; the canvas takes that size.
void PageDraw(const U8* Rgba, int Width, int Height);
// The size the canvas is shown at, in the device's pixels.
void PageShownSize(int* Width, int* Height);
void PageWriteText(const char* Text, int Length, int Error);
void PageWriteTrace(const char* Line);
// The frame just shown: its number and heading, kept on the canvas for
// whoever watches the page (the browser test reads them).
void PageFrameShown(U32 Number, int Heading);
// Says Text over the picture for a while, and to a screen reader.
void PageNotice(const char* Text);
// The run is over: says so on the page with the exit code.
void PageFinished(int ExitCode);

// The next key name typed on the page into Buffer (no terminator): its
// length, or -1 when none is left; Repeat says whether the browser repeats
// a held key.
int PageNextKey(char* Buffer, int Size, int* Repeat);
// Shows or hides that the run is paused.
void PageShowPaused(int Paused);
// The first gamepad of the Gamepad API's standard layout: its axes (-1 to
// 1) and whether its buttons are pressed; 0 when there is none.
int PageGamepad(double* Axes, int AxisCount, bool* Pressed, int ButtonCount);
// Pixels of pointer motion since the last call.
void PageTakeMouseMotion(double* DX, double* DY);
// The frame rate chosen in the page, offered first with Fps.
void PageOfferFps(int Fps);
int PageFps();

// A map picture chosen or dropped on the page, read by the browser on the
// visitor's machine (Which: 0 the height map, 1 the colour map): 0 when
// there is none; otherwise 1, its file's name in Name (at most Size - 1
// bytes and a terminator) and its size in pixels.
int PageMap(int Which, char* Name, int Size, int* Width, int* Height);
// Its pixels: red, green, blue and alpha, row by row, into Rgba.
void PageMapPixels(int Which, U8* Rgba);

// Milliseconds on the page's clock.
double PageNow();
// Waits for the browser's next display refresh; returns its time.
double PageAwaitAnimationFrame();
// Lets the browser handle its events and update the page.
void PageYield();

}  // extern "C"
