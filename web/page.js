// The page side of the web backend (src/host/web/Page.h): turns the
// page's query into the program's options, gathers keys and pointer motion,
// and draws what the program shows. Built into flyover.js ahead of the
// program itself.
Module.arguments = [];
for (const [name, value] of new URLSearchParams(location.search)) {
  // ?trace=N is the headless run of N frames, traced on the page.
  if (name === 'trace') Module.arguments.push('--headless', '--frames=' + value);
  else Module.arguments.push(value === '' ? '--' + name : '--' + name + '=' + value);
}

Module.page = (() => {
  const byId = (id) => document.getElementById(id);
  const canvas = byId('screen');
  const output = byId('output');
  const trace = byId('trace');
  const status = byId('status');
  const rate = byId('fps');
  const context = canvas.getContext('2d');
  const keys = [];
  const motion = [0, 0];
  let traceText = '';

  document.addEventListener('keydown', (event) => {
    if (event.target === rate) return;
    // Ctrl-Break comes as Cancel; other keys with a modifier are the browser's.
    if (event.key !== 'Cancel' && (event.ctrlKey || event.altKey || event.metaKey)) return;
    keys.push(event.key);
    // Keeps arrows and space from scrolling the page; F5 and the like stay
    // the browser's.
    if (event.key.length === 1 || event.key.startsWith('Arrow')) event.preventDefault();
  });
  canvas.addEventListener('click', () => canvas.requestPointerLock());
  document.addEventListener('mousemove', (event) => {
    if (document.pointerLockElement !== canvas) return;
    motion[0] += event.movementX;
    motion[1] += event.movementY;
  });
  rate.addEventListener('change', () => rate.blur());

  return {
    showGraphics(graphics) {
      canvas.hidden = !graphics;
      output.hidden = graphics;
      // Either switch clears what the other mode showed.
      output.textContent = '';
    },
    draw(rgba) {
      const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, canvas.width * canvas.height * 4);
      context.putImageData(new ImageData(pixels, canvas.width, canvas.height), 0, 0);
    },
    writeText(text, error) {
      if (error) {
        const line = document.createElement('span');
        line.className = 'error';
        line.textContent = text;
        output.append(line);
        output.hidden = false;
      } else {
        output.append(text);
      }
    },
    writeTrace(line) {
      traceText += line + '\n';
    },
    frameShown(number, heading) {
      if (number === 1) performance.mark('first frame');
      canvas.dataset.frame = number;
      canvas.dataset.heading = heading;
    },
    finished(code) {
      if (traceText) trace.textContent = traceText;
      trace.hidden = !traceText;
      status.textContent = `The run has ended with exit code ${code}. Reload the page to fly again.`;
      document.body.dataset.exitCode = code;
    },
    nextKey(buffer, size) {
      while (keys.length > 0) {
        const key = keys.shift();
        const length = lengthBytesUTF8(key);
        if (length < size) {
          stringToUTF8(key, buffer, size);
          return length;
        }
      }
      return -1;
    },
    takeMouseMotion() {
      const taken = motion.slice();
      motion[0] = motion[1] = 0;
      return taken;
    },
    offerFps(fps) {
      if (![...rate.options].some((option) => Number(option.value) === fps)) rate.add(new Option(`${fps}`, fps));
      rate.value = fps;
    },
    fps() {
      return Number(rate.value);
    },
  };
})();

Module.onRuntimeInitialized = () => {
  document.getElementById('status').textContent = '';
};
Module.print = (text) => console.log(text);
Module.printErr = (text) => console.error(text);
Module.onAbort = (what) => {
  Module.page.writeText(`flyover: the program stopped: ${what}\n`, true);
  document.getElementById('status').textContent = 'The program could not run in this browser.';
};
