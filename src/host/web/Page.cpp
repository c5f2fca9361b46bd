/*
 * Carries the program's calls into the page's JavaScript and brings the results back. Pointers
 * arrive there as byte addresses in the program's memory, so results are written through the HEAP
 * views at the address divided by the element size. The two waits suspend the C++ caller until a
 * promise resolves, and browser events can run meanwhile; the other calls finish before they
 * return.
 */
#include "host/web/Page.h"

#include <emscripten.h>

// Each call goes to the object that web/bridge.js sets up as Module.page. The
// waits are imported under names of their own, so they get C++ wrappers.

// clang-format off
EM_JS(void, PageShowGraphics, (int Graphics), { Module.page.showGraphics(Graphics != 0); });
EM_JS(void, PageDraw, (const U8* Rgba, int Width, int Height), {
  Module.page.draw(Rgba, Width, Height);
});
// HEAP32 counts in four-byte integers: address 4096 is element 1024.
EM_JS(void, PageShownSize, (int* Width, int* Height), {
  const Size = Module.page.shownSize();
  HEAP32[Width >> 2] = Size[0];
  HEAP32[Height >> 2] = Size[1];
});
EM_JS(void, PageWriteText, (const char* Text, int Length, int Error), {
  Module.page.writeText(UTF8ToString(Text, Length), Error != 0);
});
EM_JS(void, PageWriteTrace, (const char* Line), { Module.page.writeTrace(UTF8ToString(Line)); });
// A U32 arrives as a signed number; the unsigned shift turns -1 back into 4294967295.
EM_JS(void, PageFrameShown, (U32 Number, int Heading), {
  Module.page.frameShown(Number >>> 0, Heading);
});
EM_JS(void, PageNotice, (const char* Text), { Module.page.notice(UTF8ToString(Text)); });
EM_JS(void, PageFinished, (int ExitCode), { Module.page.finished(ExitCode); });
EM_JS(int, PageNextKey, (char* Buffer, int Size, int* Repeat), {
  return Module.page.nextKey(Buffer, Size, Repeat);
});
EM_JS(void, PageShowPaused, (int Paused), { Module.page.showPaused(Paused != 0); });
// Without a gamepad both arrays stay untouched; with one, entries beyond what it has are filled
// with 0 or false.
EM_JS(int, PageGamepad, (double* Axes, int AxisCount, bool* Pressed, int ButtonCount), {
  const pad = Module.page.gamepad();
  if (!pad) return 0;
  // Written for emscripten's own minifier, which knows no ?? or ?.
  for (let k = 0; k < AxisCount; k++) HEAPF64[(Axes >> 3) + k] = k < pad.axes.length ? pad.axes[k] : 0;
  for (let k = 0; k < ButtonCount; k++) {
    const button = pad.buttons[k];
    // A bool takes one byte, so the address needs no shift.
    HEAPU8[Pressed + k] = button && button.pressed ? 1 : 0;
  }
  return 1;
});
EM_JS(void, PageTakeMouseMotion, (double* DX, double* DY), {
  const Motion = Module.page.takeMouseMotion();
  HEAPF64[DX >> 3] = Motion[0];
  HEAPF64[DY >> 3] = Motion[1];
});
EM_JS(void, PageOfferFps, (int Fps), { Module.page.offerFps(Fps); });
EM_JS(int, PageFps, (), { return Module.page.fps(); });
EM_JS(int, PageMap, (int Which, char* Name, int Size, int* Width, int* Height), {
  const map = Module.page.map(Which);
  if (!map) return 0;
  stringToUTF8(map.name, Name, Size);
  HEAP32[Width >> 2] = map.width;
  HEAP32[Height >> 2] = map.height;
  return 1;
});
// Call only after PageMap returned 1 for the same Which, with room for the whole picture: 320 x
// 200 pixels take 256000 bytes.
EM_JS(void, PageMapPixels, (int Which, U8* Rgba), { HEAPU8.set(Module.page.map(Which).rgba, Rgba); });
EM_JS(double, PageNow, (), { return performance.now(); });
// What the page passes to resolve becomes the returned double.
EM_ASYNC_JS(double, AwaitAnimationFrameJs, (), {
  return await new Promise(resolve => Module.page.animationFrame(resolve));
});
EM_ASYNC_JS(void, YieldJs, (), { await new Promise(resolve => Module.page.yield(resolve)); });
// clang-format on

double PageAwaitAnimationFrame() { return AwaitAnimationFrameJs(); }
void PageYield() { YieldJs(); }
