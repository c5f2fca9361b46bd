// Built into flyover.js ahead of the program (--pre-js), so it runs inside
// every instance of it: the page (web/page.js) makes a fresh instance for
// each run and passes itself in as Module.host. The calls of
// src/host/web/Page.cpp go to Module.page, which hands them to the host
// with this instance's memory read and written here. The threaded build's
// workers run this too, with no host: they only draw.
if (Module.host) {
  Module.page = Object.assign(Object.create(Module.host), {
    draw(rgba, width, height) {
      Module.host.draw(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
    },
    nextKey(buffer, size, repeat) {
      for (let press; (press = Module.host.nextKey()) !== undefined;) {
        const length = lengthBytesUTF8(press.key);
        if (length < size) {
          stringToUTF8(press.key, buffer, size);
          HEAP32[repeat >> 2] = press.repeat ? 1 : 0;
          return length;
        }
      }
      return -1;
    },
  });
}
// The threaded build's program waits on the page's own thread for its
// workers to finish a picture, briefly and on purpose: emscripten's warning
// about that would be the one error in the visitor's console.
if (typeof warnOnce === 'function') {
  warnOnce.shown = { 'Blocking on the main thread is very dangerous, see https://emscripten.org/docs/porting/pthreads.html#blocking-on-the-main-browser-thread': 1 };
}
