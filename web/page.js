// The page around the program (flyover.js, built with MODULARIZE): turns the
// page's query into the program's options, gathers keys, pointer and touch
// motion, hands the program the gamepad, draws what the program shows, and
// starts a fresh program for each run ("Fly again" after the end, no reload). web/bridge.js connects each
// program instance to the host object made here.
(() => {
  const byId = (id) => document.getElementById(id);
  const stage = byId('stage');
  const canvas = byId('screen');
  const output = byId('output');
  const trace = byId('trace');
  const status = byId('status');
  const again = byId('again');
  const paused = byId('paused');
  const rate = byId('fps');
  const context = canvas.getContext('2d');

  // Browsers load no program into a page opened as a file: say how to serve it.
  if (location.protocol === 'file:') {
    const folder = decodeURIComponent(location.pathname.replace(/\/[^/]*$/, '')) || '/';
    status.textContent = 'This page must be served over HTTP: opened as a file, the browser does not let it ' +
        'load its program (flyover.wasm). Serve its folder with:';
    const command = document.createElement('code');
    // Lines break between words only, never at a word's hyphens.
    const quoted = `'${folder.replaceAll("'", "'\\''")}'`;
    const words = ['python3', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', quoted, '8000'];
    words.forEach((word, index) => {
      const span = document.createElement('span');
      span.textContent = word;
      command.append(...(index > 0 ? [' ', span] : [span]));
    });
    const then = document.createElement('span');
    then.textContent = 'then open http://127.0.0.1:8000/ in the browser.';
    status.append(command, then);
    byId('fullscreen').hidden = true;
    return;
  }

  const options = [];
  const query = new URLSearchParams(location.search);
  // ?widescreen: with ?enhanced, the picture fills the whole stage.
  canvas.classList.toggle('wide', query.has('widescreen'));
  for (const [name, value] of query) {
    // ?trace=N is the headless run of N frames, traced on the page.
    if (name === 'trace') options.push('--headless', '--frames=' + value);
    else options.push(value === '' ? '--' + name : '--' + name + '=' + value);
  }

  // What the program reads: key presses (their names, and whether the
  // browser repeats them) and pointer motion in pixels, both gathered
  // between its polls; Pause is the program's too, which holds itself until
  // the next key. The run's trace lines are kept until its end.
  let keys = [];
  const motion = [0, 0];
  let traceText = '';
  // The visitor's maps, decoded by the browser: [height, colour], each
  // { name, width, height, rgba } or null. A run ends to begin again over
  // new ones.
  const maps = [null, null];
  let running = false;
  let restart = false;

  const press = (key, repeat = false) => keys.push({ key, repeat });

  const programKeys = /^(Arrow|Page)|^(Tab|Backspace|Enter|Home|End|Insert|Delete)$/;

  const toggleFullscreen = () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch(() => {});
  };

  document.addEventListener('keydown', (event) => {
    if (event.target === rate) return;
    // The page keeps F11 for fullscreen.
    if (event.key === 'F11') {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    // Ctrl-Break comes as Cancel; other keys with a modifier are the browser's.
    if (event.key !== 'Cancel' && (event.ctrlKey || event.altKey || event.metaKey)) return;
    press(event.key, event.repeat);
    // Keys the program reads do not also scroll the page or move the focus;
    // the function keys (F5 and the like) stay the browser's as well.
    if (event.key.length === 1 || programKeys.test(event.key)) event.preventDefault();
  });
  byId('fullscreen').addEventListener('click', (event) => {
    event.currentTarget.blur();
    toggleFullscreen();
  });
  canvas.addEventListener('dblclick', toggleFullscreen);
  canvas.addEventListener('click', (event) => {
    if (event.pointerType !== 'touch') canvas.requestPointerLock();
  });
  // No picture, no locked pointer: also for a lock granted after the run ended.
  document.addEventListener('pointerlockchange', () => {
    if (document.pointerLockElement === canvas && canvas.hidden) document.exitPointerLock();
  });
  document.addEventListener('mousemove', (event) => {
    if (document.pointerLockElement !== canvas) return;
    motion[0] += event.movementX;
    motion[1] += event.movementY;
  });
  rate.addEventListener('change', () => rate.blur());

  // Touch: a drag on the picture moves as the mouse does, a pixel of the
  // finger's path for a pixel of the mouse's; the buttons are keys.
  if (navigator.maxTouchPoints > 0) document.documentElement.classList.add('touch');
  let finger = null;
  const touchAt = (event) => [...event.changedTouches].find((touch) => touch.identifier === finger?.id);
  canvas.addEventListener('touchstart', (event) => {
    document.documentElement.classList.add('touch');
    if (finger === null) {
      const touch = event.changedTouches[0];
      finger = { id: touch.identifier, x: touch.clientX, y: touch.clientY };
    }
    event.preventDefault();
  }, { passive: false });
  canvas.addEventListener('touchmove', (event) => {
    const touch = touchAt(event);
    if (touch) {
      motion[0] += touch.clientX - finger.x;
      motion[1] += touch.clientY - finger.y;
      finger.x = touch.clientX;
      finger.y = touch.clientY;
    }
    event.preventDefault();
  }, { passive: false });
  const lift = (event) => {
    if (touchAt(event)) finger = null;
  };
  canvas.addEventListener('touchend', lift);
  canvas.addEventListener('touchcancel', lift);
  for (const button of document.querySelectorAll('#touch button')) {
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      press(button.dataset.key);
    });
  }

  // What web/bridge.js hands the program's calls to (see Page.h).
  const host = {
    showGraphics(graphics) {
      canvas.hidden = !graphics;
      output.hidden = graphics;
      if (!graphics && document.pointerLockElement === canvas) document.exitPointerLock();
      // Either switch clears what the other mode showed.
      output.textContent = '';
    },
    draw(pixels, width, height) {
      // The exact picture is 320 x 200; the enhanced one has the size shownSize said.
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      context.putImageData(new ImageData(pixels, width, height), 0, 0);
    },
    shownSize() {
      const box = canvas.getBoundingClientRect();
      return [Math.round(box.width * devicePixelRatio), Math.round(box.height * devicePixelRatio)];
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
      document.dispatchEvent(new CustomEvent('flyover-frame', { detail: { number, heading } }));
    },
    map(which) {
      return maps[which];
    },
    finished(code) {
      running = false;
      if (restart) {
        restart = false;
        start();
        return;
      }
      if (traceText) trace.textContent = traceText;
      trace.hidden = !traceText;
      status.textContent = `The run has ended with exit code ${code}.`;
      // A failed start-up would fail the same way again.
      again.hidden = code !== 0;
      // The pointer is the page's again, to click with.
      if (document.pointerLockElement === canvas) document.exitPointerLock();
      document.body.dataset.exitCode = code;
      if (code === 0) again.focus();
    },
    nextKey() {
      return keys.shift();
    },
    showPaused(shown) {
      paused.hidden = !shown;
    },
    // The first gamepad of the standard layout, the one that steers.
    gamepad() {
      const pads = navigator.getGamepads ? [...navigator.getGamepads()] : [];
      return pads.find((pad) => pad?.connected && pad.mapping === 'standard') ?? null;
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
    animationFrame(resolve) {
      requestAnimationFrame(resolve);
    },
    yield(resolve) {
      setTimeout(resolve, 0);
    },
  };

  const start = () => {
    keys = [];
    motion[0] = motion[1] = 0;
    traceText = '';
    paused.hidden = true;
    delete document.body.dataset.exitCode;
    delete canvas.dataset.frame;
    delete canvas.dataset.heading;
    canvas.hidden = true;
    output.hidden = false;
    output.textContent = '';
    trace.hidden = true;
    again.hidden = true;
    status.textContent = 'Loading…';
    running = true;
    createFlyover({
      arguments: options.slice(),
      host,
      onRuntimeInitialized() {
        status.textContent = '';
      },
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      onAbort(what) {
        host.writeText(`flyover: the program stopped: ${what}\n`, true);
        status.textContent = 'The program could not run in this browser.';
      },
    });
  };
  // A map chosen or dropped: decoded here, without colour management, and
  // flown at once (the run in flight is ended as Esc ends it).
  const decode = async (file) => {
    const bitmap = await createImageBitmap(file, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const scratch = document.createElement('canvas');
    scratch.width = bitmap.width;
    scratch.height = bitmap.height;
    const drawn = scratch.getContext('2d', { willReadFrequently: true });
    drawn.drawImage(bitmap, 0, 0);
    const rgba = drawn.getImageData(0, 0, bitmap.width, bitmap.height).data;
    return { name: file.name, width: bitmap.width, height: bitmap.height, rgba };
  };
  const useMaps = async (height, colour) => {
    try {
      const decoded = await Promise.all([height, colour].map((file) => (file ? decode(file) : null)));
      maps[0] = decoded[0] ?? maps[0];
      maps[1] = decoded[1] ?? (height ? null : maps[1]);
    } catch {
      status.textContent = `${(height ?? colour).name}: the browser cannot read it as a picture.`;
      return;
    }
    if (!maps[0]) return;
    if (!running) {
      start();
      return;
    }
    restart = true;
    // Two: the first may only end a pause.
    keys = [{ key: 'Escape', repeat: false }, { key: 'Escape', repeat: false }];
  };
  const heightInput = byId('height-map');
  const colourInput = byId('colour-map');
  heightInput.addEventListener('change', () => useMaps(heightInput.files[0], colourInput.files[0]));
  colourInput.addEventListener('change', () => useMaps(null, colourInput.files[0]));
  stage.addEventListener('dragover', (event) => event.preventDefault());
  stage.addEventListener('drop', (event) => {
    event.preventDefault();
    // Two files: the one named for colours is the colour map.
    const files = [...event.dataTransfer.files];
    const colour = files.length > 1 ? (files.find((file) => /colou?r/i.test(file.name)) ?? files[1]) : null;
    useMaps(files.find((file) => file !== colour), colour);
  });

  again.addEventListener('click', () => {
    again.blur();
    start();
  });
  start();
})();
