// Built into flyover.js ahead of the program (--pre-js), so it runs inside
// every instance of it: the page (web/page.js) makes a fresh instance for
// each run and passes itself in as Module.host. The calls of
// src/host/web/Page.cpp go to Module.page, which hands them to the host
// with this instance's memory read and written here. The threaded build's
// workers run this too, with no host: they only draw.
if (Module.host) {
  Module.page = Object.assign(Object.create(Module.host), {
    draw(rgba, width, height) {
      const size = width * height * 4;
      // A picture cannot be made of shared memory (the threaded build's): a copy.
      const pixels = HEAPU8.buffer instanceof ArrayBuffer ? new Uint8ClampedArray(HEAPU8.buffer, rgba, size)
                                                          : new Uint8ClampedArray(HEAPU8.slice(rgba, rgba + size).buffer);
      Module.host.draw(pixels, width, height);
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
