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
  const fly = byId('fly');
  const message = byId('message');
  const rateShown = byId('rate');
  const announce = byId('announce');
  const fullscreenButton = byId('fullscreen');
  const context = canvas.getContext('2d');

  // Said to a screen reader: paused, ended, an error, a notice.
  const say = (text) => {
    announce.textContent = text;
  };
  // The page's own notices over the picture, for a few seconds.
  let messageTimer = 0;
  const notify = (text) => {
    message.textContent = text;
    message.hidden = false;
    say(text);
    clearTimeout(messageTimer);
    messageTimer = setTimeout(() => { message.hidden = true; }, 4000);
  };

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
    fullscreenButton.hidden = true;
    return;
  }
  // A second visit works offline: the files are kept by a service worker.
  if (navigator.serviceWorker && isSecureContext) navigator.serviceWorker.register('service-worker.js').catch(() => {});

  // The last settings are remembered: the rate chosen, and the picture
  // (?enhanced) when the query names none.
  const remembered = (() => {
    try {
      return JSON.parse(localStorage.getItem('flyover') ?? '{}');
    } catch {
      return {};
    }
  })();
  const remember = (changes) => {
    Object.assign(remembered, changes);
    try {
      localStorage.setItem('flyover', JSON.stringify(remembered));
    } catch {
      // A browser that keeps nothing forgets.
    }
  };

  const options = [];
  const query = new URLSearchParams(location.search);
  if (query.has('enhanced')) remember({ enhanced: true });
  else if (query.has('exact')) remember({ enhanced: false });
  else if (remembered.enhanced && !query.has('trace')) query.set('enhanced', '');
  query.delete('exact');
  if (remembered.fps !== undefined && !query.has('fps') && !query.has('trace')) query.set('fps', remembered.fps);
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

  const programKeys = /^(Arrow|Page)|^(Backspace|Enter|Home|End|Insert|Delete)$/;

  // Where the browser has no element fullscreen (a phone's), the page
  // fills the viewport and offers none.
  const canFullscreen = document.fullscreenEnabled === true && typeof stage.requestFullscreen === 'function';
  fullscreenButton.hidden = !canFullscreen;
  const toggleFullscreen = () => {
    if (!canFullscreen) return;
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch(() => {});
  };

  // The frame rate shown (Ctrl+F9, as in the window): pictures a second over the last second.
  let showRate = false;
  let pictureTimes = [];
  const toggleRate = () => {
    showRate = !showRate;
    rateShown.hidden = !showRate;
  };
  // The shown picture as a PNG file (F12, as in the window).
  const screenshot = () => {
    if (canvas.hidden) return;
    canvas.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = `flyover-${canvas.dataset.frame ?? 0}.png`;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }, 'image/png');
  };
  const pageKeys = { F11: toggleFullscreen, 'Ctrl+F9': toggleRate, F12: screenshot };

  document.addEventListener('keydown', (event) => {
    // The page keeps the window's keys: F11 fullscreen, Ctrl+F9 the frame
    // rate, F12 a screenshot.
    const pageKey = pageKeys[(event.ctrlKey ? 'Ctrl+' : '') + event.key];
    if (pageKey) {
      event.preventDefault();
      pageKey();
      return;
    }
    // The page's controls take their own keys, and Tab moves between them.
    if (event.target === rate || event.target instanceof HTMLButtonElement || event.key === 'Tab') return;
    // Ctrl-Break comes as Cancel; other keys with a modifier are the browser's.
    if (event.key !== 'Cancel' && (event.ctrlKey || event.altKey || event.metaKey)) return;
    press(event.key, event.repeat);
    // Keys the program reads do not also scroll the page or move the focus;
    // the function keys (F5 and the like) stay the browser's as well.
    if (event.key.length === 1 || programKeys.test(event.key)) event.preventDefault();
  });
  fullscreenButton.addEventListener('click', (event) => {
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
  rate.addEventListener('change', () => {
    remember({ fps: rate.value });
    rate.blur();
  });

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
  // A held key repeats as a keyboard's does; Esc leaves when held or tapped
  // twice, so that a stray tap does not end the flight.
  const repeatDelay = 400;
  const repeatEvery = 50;
  const escHold = 600;
  let escTapped = -Infinity;
  for (const button of document.querySelectorAll('#touch button')) {
    const key = button.dataset.key;
    let timer = 0;
    const release = () => {
      clearTimeout(timer);
      clearInterval(timer);
      timer = 0;
      button.classList.remove('held');
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      button.setPointerCapture?.(event.pointerId);
      button.classList.add('held');
      if (key === 'Escape') {
        if (performance.now() - escTapped < 1500) {
          press(key);
          escTapped = -Infinity;
          return;
        }
        escTapped = performance.now();
        notify('Hold Esc, or tap it again, to leave.');
        timer = setTimeout(() => {
          press(key);
          escTapped = -Infinity;
        }, escHold);
        return;
      }
      press(key);
      if (key === 'Pause') return;
      timer = setTimeout(() => {
        timer = setInterval(() => press(key, true), repeatEvery);
      }, repeatDelay);
    });
    for (const end of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(end, release);
  }
  // Nothing on the page scrolls: a wheel or a swipe on the bars neither.
  stage.addEventListener('wheel', (event) => event.preventDefault(), { passive: false });
  stage.addEventListener('touchmove', (event) => event.preventDefault(), { passive: false });

  let image = null;
  const yielded = [];
  const wake = new MessageChannel();
  wake.port1.onmessage = () => yielded.shift()();
  // What web/bridge.js hands the program's calls to (see Page.h).
  const host = {
    showGraphics(graphics) {
      canvas.hidden = !graphics;
      output.hidden = graphics;
      if (!graphics && document.pointerLockElement === canvas) document.exitPointerLock();
      // Either switch clears what the other mode showed.
      output.textContent = '';
    },
    // Pixels: the program's memory. The one-thread builds' memory is a
    // picture itself, kept while the program draws into the same place and
    // its memory has not grown; the threaded build's is shared between
    // threads, which no picture may be, so it is copied into one kept for the size.
    draw(pixels, width, height) {
      // The exact picture is 320 x 200; the enhanced one has the size shownSize said.
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      const shared = !(pixels.buffer instanceof ArrayBuffer);
      if (image?.width !== width || image?.height !== height ||
          (!shared && (image.data.buffer !== pixels.buffer || image.data.byteOffset !== pixels.byteOffset))) {
        image = shared ? new ImageData(width, height)
                       : new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length), width, height);
      }
      if (shared) image.data.set(pixels);
      context.putImageData(image, 0, 0);
      canvas.dataset.pictures = Number(canvas.dataset.pictures ?? 0) + 1;
      if (showRate) {
        const now = performance.now();
        pictureTimes.push(now);
        pictureTimes = pictureTimes.filter((time) => time > now - 1000);
        rateShown.textContent = `${pictureTimes.length} pictures a second, ${width} × ${height}`;
      }
    },
    notice(text) {
      notify(text);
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
        say(text);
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
        keys = [];
        motion[0] = motion[1] = 0;
        start();
        return;
      }
      if (traceText) trace.textContent = traceText;
      trace.hidden = !traceText;
      status.textContent = code === 0 ? 'The flight has ended.' : `The program stopped (exit code ${code}).`;
      say(status.textContent);
      // A failed start-up would fail the same way again.
      again.hidden = code !== 0;
      if (code === 0) awaitStart();
      // The pointer is the page's again, to click with.
      if (document.pointerLockElement === canvas) document.exitPointerLock();
      document.body.dataset.exitCode = code;
      if (code === 0) again.focus();
    },
    nextKey() {
      return keys.shift();
    },
    showPaused(shown) {
      if (paused.hidden === !shown) return;
      paused.hidden = !shown;
      say(shown ? 'Paused: press a key to go on.' : 'Flying.');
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
    // A message to itself, not a timer: the browser holds a timer set from
    // a timer's callback at least 4 ms, a picture's time.
    yield(resolve) {
      yielded.push(resolve);
      wake.port2.postMessage(0);
    },
  };

  // Keys typed while the program loads are its; a fresh run starts clean.
  const start = () => {
    traceText = '';
    paused.hidden = true;
    delete document.body.dataset.exitCode;
    delete canvas.dataset.frame;
    delete canvas.dataset.heading;
    delete canvas.dataset.pictures;
    canvas.hidden = true;
    output.hidden = false;
    output.textContent = '';
    trace.hidden = true;
    again.hidden = true;
    fly.hidden = true;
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
        say(status.textContent);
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


  // On the end screen (or before a flight with reduced motion) a gamepad's
  // Start or A flies, as Enter or Space on the focused button do.
  let awaiting = false;
  const startButtons = () => {
    const pad = host.gamepad();
    return new Set(pad ? [0, 9].filter((k) => pad.buttons[k]?.pressed) : []);
  };
  const awaitStart = () => {
    awaiting = true;
    // A button held from the flight (the Start that ended it) is let go first.
    const wasDown = startButtons();
    const look = () => {
      if (!awaiting) return;
      const down = startButtons();
      if ([...down].some((k) => !wasDown.has(k))) {
        begin();
        return;
      }
      for (const k of [...wasDown]) if (!down.has(k)) wasDown.delete(k);
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  };
  const begin = () => {
    awaiting = false;
    keys = [];
    motion[0] = motion[1] = 0;
    document.activeElement?.blur();
    start();
    canvas.focus({ preventScroll: true });
  };
  again.addEventListener('click', begin);
  fly.addEventListener('click', begin);

  // The program: on worker threads with WebAssembly SIMD where the page is
  // served cross-origin isolated (the threads share memory, which only such
  // a page may) and the browser has SIMD; else on one thread, with SIMD
  // where the browser has it.
  const simd = WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
                                                     10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]));
  const threaded = globalThis.crossOriginIsolated === true && simd;
  document.body.dataset.build = threaded ? 'threads' : simd ? 'simd' : 'single';
  const program = document.createElement('script');
  program.src = threaded ? 'flyover-threads.js' : simd ? 'flyover-simd.js' : 'flyover.js';
  program.onerror = () => {
    status.textContent = `The page could not load its program (${program.src}).`;
    say(status.textContent);
  };
  program.onload = () => {
    // Reduced motion: nothing moves until the visitor asks.
    if (matchMedia('(prefers-reduced-motion: reduce)').matches && !query.has('trace')) {
      status.textContent = 'The fly-over moves the whole picture.';
      fly.hidden = false;
      fly.focus();
      awaitStart();
      return;
    }
    start();
  };
  document.body.append(program);
})();
