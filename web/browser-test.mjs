// The browser test of the web build: serves the built page on 127.0.0.1,
// opens it in headless Chromium, and checks that a traced run gives the
// native headless run's trace and last picture, that start-up failures show
// on the page as the native program prints them, that keys, the mouse and
// touch fly the program, including the blocking read after a keystroke of
// code 0, that a gamepad flies as the keys it stands for, that ?enhanced
// gives the same trace with a picture of the canvas's device pixels and
// ?smooth pictures between the ticks, and the
// page around it: fullscreen, Pause, a fresh run after the
// end ("Fly again"), and what a page opened as a file says; ?seed=N and
// maps chosen on the page fly the native program's other worlds. Then the
// page on every screen: served by scripts/serve.sh (compressed, cross-origin
// isolated) it runs its threaded build with the same trace; at most one
// picture a display refresh, ?smooth at any rate; the enhanced picture on
// a 4K screen at 2x; the layout at desktop, HiDPI and phone sizes; the
// touch keys (Pause, held keys, Esc); the keyboard and a gamepad on the end
// screen, the live region, reduced motion, contrast; the page's keys, the
// settings remembered, the manifest and a second visit offline; and it
// measures the enhanced picture's speed on one thread and on four.
//   node browser-test.mjs PAGEDIR NATIVEDIR [SCREENSHOT.png]
// (the page at 1920 x 1080 in SCREENSHOT.png, on a phone in SCREENSHOT-phone.png)
// NATIVEDIR holds what the native program gave for the same runs: frames
// (the number N), trace and last.png (--headless --frames N), enhanced.png
// (the same with --enhanced=640x400), and
// low-memory.out (the standard output of --memory 150000), seed7.trace
// (--seed 7 --frames N), and height.png and colour.png (--export-maps of
// --seed 7).
// Chromium is taken from $CHROMIUM, or else found on PATH.
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve } from 'node:path';
import { chromium } from 'playwright-core';

const [pageDir, nativeDir, screenshotPath] = process.argv.slice(2);
if (!nativeDir) {
  console.error('usage: node browser-test.mjs PAGEDIR NATIVEDIR [SCREENSHOT.png]');
  process.exit(2);
}
const native = (name, encoding) => readFileSync(join(nativeDir, name), encoding);
const frames = native('frames', 'utf8').trim();
const nativeTrace = native('trace', 'utf8');
const nativePng = native('last.png').toString('base64');
const nativeEnhancedPng = native('enhanced.png').toString('base64');
const nativeLowMemory = native('low-memory.out', 'utf8');
const nativeSeven = native('seed7.trace', 'utf8');

let passed = 0;
let failed = 0;
function check(name, ok, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok' : 'FAIL'}: ${name}${ok || !detail ? '' : ` (${detail})`}`);
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = createServer((request, response) => {
  const path = normalize(new URL(request.url, 'http://127.0.0.1').pathname);
  const file = join(pageDir, path.endsWith('/') ? path + 'index.html' : path);
  try {
    const body = readFileSync(file);
    response.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' });
    response.end(body);
  } catch {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

// The page as scripts/serve.sh serves it: cross-origin isolated, so that it
// runs its threaded build, and precompressed.
const freePort = await new Promise((done) => {
  const probe = createServer().listen(0, '127.0.0.1', () => {
    const { port } = probe.address();
    probe.close(() => done(port));
  });
});
const served = spawn('bash', [new URL('../scripts/serve.sh', import.meta.url).pathname, pageDir, String(freePort)],
                     { stdio: 'ignore' });
const isolated = `http://127.0.0.1:${freePort}`;
for (let tries = 0; ; tries++) {
  const up = await fetch(`${isolated}/`).then((response) => response.ok, () => false);
  if (up) break;
  if (tries === 100) throw new Error('scripts/serve.sh did not start');
  await new Promise((done) => setTimeout(done, 100));
}

const executablePath = process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({
  executablePath,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});

try {
  const page = await browser.newPage({ viewport: { width: 1000, height: 900 } });
  page.setDefaultTimeout(15000);
  const foreign = [];
  page.on('request', (request) => {
    if (!request.url().startsWith(origin + '/')) foreign.push(request.url());
  });
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  const ended = () => page.waitForSelector('body[data-exit-code]', { timeout: 30000 });
  // The frame shown last on page On, its number and heading.
  const sample = (on = page) => on.evaluate(() => {
    const data = document.getElementById('screen').dataset;
    return { frame: Number(data.frame ?? 0), heading: Number(data.heading ?? 0) };
  });
  // Waits until the program has drawn Count more frames than Since.
  const framesPast = (since, count, on = page) => on.waitForFunction(
      (least) => Number(document.getElementById('screen').dataset.frame ?? 0) >= least,
      since.frame + count, { timeout: 10000 });
  // The turn per frame: headings sampled some frames apart.
  const turnPerFrame = async (on = page) => {
    const first = await sample(on);
    await framesPast(first, 10, on);
    const second = await sample(on);
    return (second.heading - first.heading) / (second.frame - first.frame);
  };

  // A traced run: the same frames as the native program, byte for byte.
  await page.goto(`${origin}/?trace=${frames}`);
  await ended();
  const shown = await page.evaluate(() => performance.getEntriesByName('first frame')[0].startTime);
  console.log(`first frame shown ${Math.round(shown)} ms after the page was opened`);
  check('traced run ends with exit code 0', await page.getAttribute('body', 'data-exit-code') === '0');
  const trace = await page.textContent('#trace');
  check(`trace of ${frames} frames equals the native headless run's`, trace === nativeTrace,
        `first lines:\n${trace.split('\n').slice(0, 2).join('\n')}\nnative:\n${nativeTrace.split('\n').slice(0, 2).join('\n')}`);
  // Bytes of the canvas on page On unlike the native picture Png (-1: another size).
  const differingFrom = (on, png) => on.evaluate(async (png) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const scratch = new OffscreenCanvas(image.width, image.height).getContext('2d');
    scratch.drawImage(image, 0, 0);
    const expected = scratch.getImageData(0, 0, image.width, image.height).data;
    const canvas = document.getElementById('screen');
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    if (shown.length !== expected.length) return -1;
    let count = 0;
    for (let k = 0; k < shown.length; k++) if (shown[k] !== expected[k]) count++;
    return count;
  }, png);
  const differing = await differingFrom(page, nativePng);
  check('canvas shows the native run\'s last picture', differing === 0, `${differing} bytes differ`);

  // The enhanced picture as the module's memory hands it to the canvas: the
  // native program's picture of the same size, byte for byte.
  await page.goto(`${origin}/?enhanced=640x400&trace=${frames}`);
  await ended();
  const enhancedDiffering = await differingFrom(page, nativeEnhancedPng);
  check('the enhanced picture of 640 x 400 is the native run\'s', enhancedDiffering === 0,
        `${enhancedDiffering} bytes differ`);

  // ?enhanced: the exact program underneath gives the same trace, and the
  // canvas shows the enhanced picture at its size in device pixels, here
  // twice its size in CSS pixels; it follows the canvas when that changes.
  const sharp = await browser.newPage({ viewport: { width: 500, height: 450 }, deviceScaleFactor: 2 });
  sharp.setDefaultTimeout(15000);
  sharp.on('pageerror', (error) => problems.push(error.message));
  await sharp.goto(`${origin}/?enhanced&trace=${frames}`);
  await sharp.waitForSelector('body[data-exit-code]', { timeout: 60000 });
  check('an enhanced traced run gives the exact trace', await sharp.textContent('#trace') === nativeTrace);
  const canvasSize = () => sharp.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    return [canvas.width, canvas.height, Math.round(box.width * devicePixelRatio),
            Math.round(box.height * devicePixelRatio)].join(' ');
  });
  const sizes = (await canvasSize()).split(' ');
  check('the enhanced picture has the canvas\'s size in device pixels',
        sizes[0] === sizes[2] && sizes[1] === sizes[3] && Number(sizes[0]) > 500, sizes.join(' '));
  const unlike = await sharp.evaluate(async (png) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const scratch = new OffscreenCanvas(320, 200).getContext('2d');
    scratch.drawImage(image, 0, 0);
    const exact = scratch.getImageData(0, 0, 320, 200).data;
    const canvas = document.getElementById('screen');
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    // Each exact pixel against the enhanced pixel at its middle.
    let count = 0;
    for (let y = 0; y < 200; y++) {
      for (let x = 0; x < 320; x++) {
        const e = (y * 320 + x) * 4;
        const s = (Math.floor((y + 0.5) * canvas.height / 200) * canvas.width + Math.floor((x + 0.5) * canvas.width / 320)) * 4;
        if (exact[e] !== shown[s] || exact[e + 1] !== shown[s + 1] || exact[e + 2] !== shown[s + 2]) count++;
      }
    }
    return count;
  }, nativePng);
  check('the enhanced picture is not the exact one enlarged', unlike > 320 * 200 / 10, `${unlike} pixels differ`);
  await sharp.goto(`${origin}/?enhanced&fps=70`);
  await sharp.waitForFunction(() => Number(document.getElementById('screen').dataset.frame ?? 0) >= 2);
  const wider = (await canvasSize()).split(' ')[0];
  await sharp.setViewportSize({ width: 300, height: 450 });
  const followed = () => {
    const canvas = document.getElementById('screen');
    return canvas.width === Math.round(canvas.getBoundingClientRect().width * devicePixelRatio);
  };
  await sharp.waitForFunction(followed, null, { timeout: 10000 }).catch(() => {});
  const narrower = (await canvasSize()).split(' ');
  check('the enhanced picture follows the canvas\'s size',
        narrower[0] === narrower[2] && narrower[1] === narrower[3] && Number(narrower[0]) < Number(wider),
        `${narrower.join(' ')} after ${wider}`);
  await sharp.goto(`${origin}/?enhanced&widescreen&fps=70`);
  await sharp.waitForFunction(() => Number(document.getElementById('screen').dataset.frame ?? 0) >= 2);
  const stageSize = await sharp.evaluate(() => {
    const box = document.getElementById('stage').getBoundingClientRect();
    return `${Math.round(box.width * devicePixelRatio)} ${Math.round(box.height * devicePixelRatio)}`;
  });
  check('?widescreen: the enhanced picture fills the whole stage', await canvasSize() === `${stageSize} ${stageSize}`,
        `${await canvasSize()}, the stage ${stageSize}`);
  // ?smooth: at 10 ticks a second the display's refreshes show pictures
  // between two ticks, the canvas changing while the frame shown stays.
  await sharp.goto(`${origin}/?enhanced&smooth&fps=10`);
  await sharp.waitForFunction(() => Number(document.getElementById('screen').dataset.frame ?? 0) >= 3);
  const between = await sharp.evaluate(() => new Promise((resolve) => {
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    let last = null;
    let looks = 0;
    const look = () => {
      const frame = canvas.dataset.frame;
      const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let hash = 0;
      for (let k = 0; k < pixels.length; k += 4) hash = (hash * 31 + pixels[k] + pixels[k + 1] * 7) | 0;
      if (last && last.frame === frame && last.hash !== hash) return resolve(true);
      last = { frame, hash };
      if (++looks === 300) return resolve(false);
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }));
  check('?smooth: the picture moves between two ticks', between);
  await sharp.close();

  // Fly again: a fresh program in the same page, with the same start-up.
  await page.click('#again');
  await ended();
  check('a traced run again after "Fly again" gives the same trace', await page.textContent('#trace') === trace);

  // Other worlds: ?seed=7, and seed 7's exported maps chosen on the page
  // (the colour map first, which alone starts nothing), fly seed 7's frames;
  // a map too small is refused on the page as the native program does.
  await page.goto(`${origin}/?seed=7&trace=${frames}`);
  await ended();
  check('?seed=7 gives the native --seed 7 trace', await page.textContent('#trace') === nativeSeven);
  const chosen = async (colour, height) => {
    await page.evaluate(() => delete document.body.dataset.exitCode);
    if (colour) await page.setInputFiles('#colour-map', colour);
    await page.setInputFiles('#height-map', height);
    await ended();
  };
  await page.goto(`${origin}/?trace=${frames}`);
  await ended();
  await chosen(join(nativeDir, 'colour.png'), join(nativeDir, 'height.png'));
  check('seed 7\'s maps chosen on the page give its trace', await page.textContent('#trace') === nativeSeven);
  // Dropped on the picture, the colour map first: the one named for colours.
  await page.goto(`${origin}/?trace=${frames}`);
  await ended();
  await page.evaluate(() => delete document.body.dataset.exitCode);
  const dropped = await page.evaluateHandle(([colour, height]) => {
    const files = new DataTransfer();
    for (const [name, data] of [['colour.png', colour], ['height.png', height]])
      files.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name, { type: 'image/png' }));
    return files;
  }, [native('colour.png').toString('base64'), native('height.png').toString('base64')]);
  await page.dispatchEvent('#stage', 'drop', { dataTransfer: dropped });
  await ended();
  check('seed 7\'s maps dropped on the page give its trace', await page.textContent('#trace') === nativeSeven);
  await page.goto(`${origin}/?trace=${frames}`);
  await ended();
  await chosen(null, { name: 'dot.png', mimeType: 'image/png', buffer: Buffer.from(
      'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNgAAAAAgABSK+kcQAAAABJRU5ErkJggg==',
      'base64') });
  check('a 1 x 1 map is refused with exit code 2', await page.getAttribute('body', 'data-exit-code') === '2');
  check('a 1 x 1 map is named on the page', await page.textContent('#output .error') ===
        'flyover: dot.png: is 1 x 1 pixels; a map is 16 x 16 to 8192 x 8192\n');

  // Start-up failures: the program's own, and a bad option.
  await page.goto(`${origin}/?memory=150000`);
  await ended();
  check('too little memory ends with exit code 203',
        await page.getAttribute('body', 'data-exit-code') === '203');
  const lowMemory = await page.textContent('#output');
  check('the dots and the run-time error line show as the native program prints them',
        lowMemory === nativeLowMemory, JSON.stringify(lowMemory));
  await page.goto(`${origin}/?fps=fast`);
  await ended();
  check('a bad option ends with exit code 2', await page.getAttribute('body', 'data-exit-code') === '2');
  check('a bad option is named on the page', await page.textContent('#output .error') ===
        "flyover: --fps: 'fast' is not a whole number from 0 to 1000\n");

  // A paced run steered by keys.
  await page.goto(`${origin}/?fps=70`);
  await page.waitForFunction(() => Number(document.getElementById('screen').dataset.frame ?? 0) >= 3);
  const colours = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 100, 320, 100).data;
    const seen = new Set();
    for (let k = 0; k < pixels.length; k += 4) seen.add((pixels[k] << 16) | (pixels[k + 1] << 8) | pixels[k + 2]);
    return seen.size;
  });
  check('the landscape fills the lower half of the canvas with many shades', colours >= 24, `${colours} colours`);
  check('no turn before any key', await turnPerFrame() === 0);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await framesPast(await sample(), 2);
  check('two presses of the right arrow turn by 4 a frame', await turnPerFrame() === 4);

  // Ctrl-Break gives code 0: the program waits for the next keystroke and
  // draws nothing meanwhile; "K" then reads as the left arrow. The driver's
  // keyboard has no Break key, so the page gets the event that one sends.
  await page.evaluate(() => document.dispatchEvent(
      new KeyboardEvent('keydown', { key: 'Cancel', code: 'Pause', ctrlKey: true, bubbles: true })));
  await page.waitForTimeout(300);
  const waiting = await sample();
  await page.waitForTimeout(400);
  check('after code 0 the program waits for a key', (await sample()).frame === waiting.frame);
  await page.keyboard.press('K');
  await framesPast(waiting, 2);
  check('"K" after code 0 turns as the left arrow', await turnPerFrame() === 2);

  // The mouse, once a click has locked the pointer: 40 pixels to the right
  // turn by 40 at once.
  await page.keyboard.press('ArrowLeft');
  await framesPast(await sample(), 2);
  check('the left arrow takes the turn back to 0', await turnPerFrame() === 0);
  const box = await page.locator('#screen').boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await page.waitForFunction(() => document.pointerLockElement === document.getElementById('screen'));
  const before = await sample();
  await page.mouse.move(box.x + box.width / 2 + 40, box.y + box.height / 2);
  await framesPast(before, 3);
  check('40 pixels of mouse motion turn by 40', (await sample()).heading === before.heading + 40,
        `heading ${before.heading} then ${(await sample()).heading}`);

  // Fullscreen: the stage around the picture, from the button, a double-click
  // and F11, which the page keeps for itself. The locked pointer is released
  // first, as Esc would, so that the button can be clicked.
  await page.evaluate(() => document.exitPointerLock());
  await page.waitForFunction(() => document.pointerLockElement === null);
  const fullscreen = () => page.waitForFunction(() => document.fullscreenElement === document.getElementById('stage'),
                                                null, { timeout: 5000 }).then(() => true, () => false);
  const windowed = () => page.evaluate(() => document.exitFullscreen());
  await page.click('#fullscreen');
  check('the fullscreen button makes the stage fullscreen', await fullscreen());
  await windowed();
  await page.dblclick('#screen');
  check('a double-click on the picture makes the stage fullscreen', await fullscreen());
  await windowed();
  await page.keyboard.press('F11');
  check('F11 makes the stage fullscreen', await fullscreen());
  await windowed();

  // Pause holds the program until the next key, which the pause consumes;
  // the display refreshes go on meanwhile. As in the window, Shift and the
  // browser's repeats of a held Pause do not end it.
  await page.keyboard.press('Pause');
  check('Pause shows that the run is paused',
        await page.waitForSelector('#paused', { state: 'visible', timeout: 5000 }).then(() => true, () => false));
  const refreshes = (count) => page.evaluate((left) => new Promise((done) => {
    const next = () => (left-- > 0 ? requestAnimationFrame(next) : done());
    next();
  }), count);
  await refreshes(3);
  const held = await sample();
  await refreshes(20);
  check('a paused run draws no frame', (await sample()).frame === held.frame);
  await page.keyboard.press('Shift');
  await page.evaluate(() => document.dispatchEvent(
      new KeyboardEvent('keydown', { key: 'Pause', code: 'Pause', repeat: true, bubbles: true })));
  await refreshes(20);
  check('Shift and a repeated Pause leave the run paused',
        await page.isVisible('#paused') && (await sample()).frame === held.frame);
  await page.keyboard.press('ArrowRight');
  await framesPast(held, 2);
  check('the key after Pause goes on with the run and does not reach the program',
        await page.isHidden('#paused') && await turnPerFrame() === 0);

  check('without a touch screen the touch keys are hidden', await page.isHidden('#touch'));
  await page.keyboard.press('Escape');
  await ended();
  check('Esc ends the run with exit code 0', await page.getAttribute('body', 'data-exit-code') === '0');
  check('Esc returns to text mode', await page.isHidden('#screen'));
  await page.click('#again');
  await framesPast({ frame: 0 }, 3);
  const flownAgain = [await page.isVisible('#screen'), await page.isHidden('#again'), await turnPerFrame()];
  check('"Fly again" after Esc flies a fresh program', flownAgain.join() === 'true,true,0', flownAgain.join());

  // Touch steers as the mouse does. Both runs wait after their first frame
  // (Ctrl-Break, typed before the program starts, then a key read as
  // nothing), get the same motion meanwhile, as a mouse or as a finger, and
  // fly a few frames more: the same headings and the same last picture.
  const steered = async (context, move) => {
    const steeredPage = await context.newPage();
    steeredPage.on('pageerror', (error) => problems.push(error.message));
    await steeredPage.addInitScript(() => {
      window.headings = [];
      document.addEventListener('flyover-frame', (event) => window.headings.push(event.detail.heading));
      document.addEventListener('DOMContentLoaded', () => document.dispatchEvent(
          new KeyboardEvent('keydown', { key: 'Cancel', code: 'Pause', ctrlKey: true, bubbles: true })));
    });
    await steeredPage.goto(`${origin}/?frames=6`);
    await steeredPage.waitForFunction(() => document.getElementById('screen').dataset.frame === '1');
    const box = await steeredPage.locator('#screen').boundingBox();
    await move(steeredPage, box.x + box.width / 2, box.y + box.height / 2);
    await steeredPage.keyboard.press('a');
    await steeredPage.waitForSelector('body[data-exit-code]', { timeout: 30000 });
    return steeredPage.evaluate(() => {
      const canvas = document.getElementById('screen');
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      return { headings: window.headings.join(' '), pixels: Array.from(pixels).join(',') };
    });
  };
  const desktop = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  const byMouse = await steered(desktop, async (mousePage, x, y) => {
    await mousePage.mouse.click(x, y);
    await mousePage.waitForFunction(() => document.pointerLockElement === document.getElementById('screen'));
    await mousePage.mouse.move(x + 40, y - 30);
  });
  const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true });
  const byTouch = await steered(phone, async (touchPage, x, y) => {
    const cdp = await touchPage.context().newCDPSession(touchPage);
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    await touch('touchStart', [{ x, y }]);
    await touch('touchMove', [{ x: x + 20, y: y - 10 }]);
    await touch('touchMove', [{ x: x + 40, y: y - 30 }]);
    await touch('touchEnd', []);
  });
  const first = Number(byMouse.headings.split(' ')[0]);
  check('40 pixels of mouse motion to the right turn by 40 at once',
        byMouse.headings === `${first} ${first} ${first + 40} ${first + 40} ${first + 40} ${first + 40}`,
        byMouse.headings);
  check('a drag on the picture flies as the same mouse motion',
        byTouch.headings === byMouse.headings && byTouch.pixels === byMouse.pixels,
        `headings ${byTouch.headings}, the last pictures ${byTouch.pixels === byMouse.pixels ? 'equal' : 'differ'}`);

  // A gamepad of the standard layout, scripted frame by frame, flies as the
  // keys it stands for: the d-pad's right at frame 2, the left stick all the
  // way up at 4 (three steps of deflection: three presses), A at 6, Start at
  // 8, each let go a frame later. Both runs get their input as the frame is
  // shown, before the program reads it: the same headings, the same last
  // picture, and Esc ending both at frame 8. A pad of another layout, listed
  // first with every button down, is not the one that steers.
  const flown = async (script) => {
    const flownPage = await desktop.newPage();
    flownPage.on('pageerror', (error) => problems.push(error.message));
    await flownPage.addInitScript(script);
    await flownPage.addInitScript(() => {
      window.headings = [];
      document.addEventListener('flyover-frame', (event) => window.headings.push(event.detail.heading));
    });
    await flownPage.goto(`${origin}/?fps=0&frames=20`);
    await flownPage.waitForSelector('body[data-exit-code]', { timeout: 30000 });
    return flownPage.evaluate(() => {
      const canvas = document.getElementById('screen');
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      return { headings: window.headings.join(' '), pixels: Array.from(pixels).join(','),
               code: document.body.dataset.exitCode };
    });
  };
  const byKeys = await flown(() => {
    const keys = { 2: ['ArrowRight'], 4: ['ArrowUp', 'ArrowUp', 'ArrowUp'], 6: ['!'], 8: ['Escape'] };
    document.addEventListener('flyover-frame', (event) => {
      for (const key of keys[event.detail.number] ?? [])
        document.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    });
  });
  const byPad = await flown(() => {
    const axes = [0, 0, 0, 0];
    const pressed = new Array(17).fill(false);
    const buttons = (down) => down.map((on) => ({ pressed: on, touched: on, value: on ? 1 : 0 }));
    const other = { id: 'other', index: 0, connected: true, mapping: '', axes: [1, 1, 1, 1],
                    buttons: buttons(new Array(17).fill(true)) };
    navigator.getGamepads = () => [other, { id: 'scripted', index: 1, connected: true, mapping: 'standard',
                                            timestamp: performance.now(), axes: axes.slice(),
                                            buttons: buttons(pressed) }];
    document.addEventListener('flyover-frame', (event) => {
      const frame = event.detail.number;
      pressed[15] = frame === 2;  // d-pad right
      axes[1] = frame === 4 ? -1 : 0;  // left stick up
      pressed[0] = frame === 6;  // A
      pressed[9] = frame === 8;  // Start
    });
  });
  check('Esc ends the run with the keys at frame 8',
        byKeys.code === '0' && byKeys.headings.split(' ').length === 8, `${byKeys.code}: ${byKeys.headings}`);
  check('a gamepad flies as the keys it stands for',
        byPad.code === byKeys.code && byPad.headings === byKeys.headings && byPad.pixels === byKeys.pixels,
        `headings ${byPad.headings}, the last pictures ${byPad.pixels === byKeys.pixels ? 'equal' : 'differ'}`);

  // The touch keys are keystrokes.
  const touchPage = await phone.newPage();
  await touchPage.goto(`${origin}/?fps=70`);
  await framesPast({ frame: 0 }, 3, touchPage);
  check('on a touch screen the touch keys are shown', await touchPage.isVisible('#touch'));
  await touchPage.tap('#touch [data-key=ArrowRight]');
  await touchPage.tap('#touch [data-key=ArrowRight]');
  await framesPast(await sample(touchPage), 2, touchPage);
  check('two taps on the right arrow key turn by 4 a frame', await turnPerFrame(touchPage) === 4);
  // Esc held ends the run (one tap does not: below).
  const escKey = await touchPage.locator('#touch [data-key=Escape]').boundingBox();
  const touchCdp = await phone.newCDPSession(touchPage);
  await touchCdp.send('Input.dispatchTouchEvent', { type: 'touchStart',
    touchPoints: [{ x: escKey.x + escKey.width / 2, y: escKey.y + escKey.height / 2 }] });
  await touchPage.waitForSelector('body[data-exit-code]', { timeout: 30000 });
  await touchCdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  check('the Esc key held ends the run', await touchPage.getAttribute('body', 'data-exit-code') === '0' &&
        await touchPage.isHidden('#screen'));

  // A page opened as a file cannot load its program: it says how to serve it.
  const folder = resolve(pageDir);
  const filePage = await desktop.newPage();
  await filePage.goto(`file://${folder}/index.html`);
  const notice = await filePage.textContent('#status');
  check('a page opened as a file says how to serve it',
        notice.includes('must be served') &&
        notice.includes(`python3 -m http.server --bind 127.0.0.1 --directory '${folder}' 8000`),
        notice);


  // How the page is served: scripts/serve.sh sends each file compressed to
  // a browser that takes it, with the headers the threads need.
  for (const [file, encoding] of [['flyover-threads.wasm', 'br'], ['flyover.wasm', 'gzip'], ['index.html', 'br']]) {
    const plainSize = (await fetch(`${isolated}/${file}`, { headers: { 'Accept-Encoding': 'identity' } })
      .then((response) => response.arrayBuffer())).byteLength;
    const response = await fetch(`${isolated}/${file}`, { headers: { 'Accept-Encoding': encoding } });
    const length = Number(response.headers.get('content-length'));
    check(`serve.sh sends ${file} ${encoding}-compressed and cross-origin isolated`,
          response.headers.get('content-encoding') === encoding && length < plainSize &&
          response.headers.get('cross-origin-embedder-policy') === 'require-corp' &&
          response.headers.get('cross-origin-opener-policy') === 'same-origin',
          `${response.headers.get('content-encoding')}, ${length} of ${plainSize} bytes`);
  }

  // Every core: served isolated, the page runs the threaded build, which
  // gives the exact trace too, under the enhanced picture on its workers.
  const threadsPage = await browser.newPage({ viewport: { width: 500, height: 450 } });
  threadsPage.on('pageerror', (error) => problems.push(error.message));
  threadsPage.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  await threadsPage.goto(`${isolated}/?enhanced&threads=4&trace=${frames}`);
  await threadsPage.waitForSelector('body[data-exit-code]', { timeout: 60000 }).catch(() => {});
  check('served isolated, the page runs its threaded build', await threadsPage.getAttribute('body', 'data-build') === 'threads');
  check('the threaded build\'s enhanced traced run gives the exact trace', await threadsPage.textContent('#trace') === nativeTrace);
  // The threaded build draws with WebAssembly SIMD, the plain one-thread
  // build (which a browser without SIMD runs) without it: the same enhanced
  // picture of the last frame, byte for byte.
  const pictureDigest = (on) => on.evaluate(async () => {
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', pixels));
    return `${canvas.width} x ${canvas.height} ${Array.from(hash, (b) => b.toString(16).padStart(2, '0')).join('')}`;
  });
  const simdPicture = await pictureDigest(threadsPage);
  const plainPage = await browser.newPage({ viewport: { width: 500, height: 450 } });
  plainPage.on('pageerror', (error) => problems.push(error.message));
  await plainPage.addInitScript(() => {
    // A browser without SIMD: its probe does not validate.
    const validate = WebAssembly.validate;
    WebAssembly.validate = (bytes) => !new Uint8Array(bytes).includes(253) && validate(bytes);
  });
  await plainPage.goto(`${origin}/?enhanced&trace=${frames}`);
  await plainPage.waitForSelector('body[data-exit-code]', { timeout: 60000 }).catch(() => {});
  const plainPicture = await pictureDigest(plainPage);
  check('the threaded build\'s SIMD kernels draw the plain build\'s enhanced picture',
        plainPicture === simdPicture && await plainPage.getAttribute('body', 'data-build') === 'single' &&
        await plainPage.textContent('#trace') === nativeTrace &&
        Number(plainPicture.split(' ')[0]) > 320,
        `${simdPicture} against ${plainPicture}`);
  await plainPage.close();
  await threadsPage.goto(`${isolated}/?trace=${frames}`);
  await threadsPage.waitForSelector('body[data-exit-code]', { timeout: 60000 });
  check('the threaded build\'s traced run gives the exact trace', await threadsPage.textContent('#trace') === nativeTrace);
  // Both builds fly the golden idle flight (no input, its frames) to its trace.
  const golden = readFileSync(new URL('../tests/fixtures/golden/idle.trace', import.meta.url), 'utf8');
  const goldenFrames = golden.trim().split('\n').length;
  for (const [server, build] of [[origin, 'one-thread SIMD'], [isolated, 'threaded']]) {
    await threadsPage.goto(`${server}/?trace=${goldenFrames}`);
    await threadsPage.waitForSelector('body[data-exit-code]', { timeout: 60000 }).catch(() => {});
    check(`the ${build} build gives the golden idle flight's trace`, await threadsPage.textContent('#trace') === golden);
  }
  check('served plainly, the page runs its one-thread build with SIMD', await page.getAttribute('body', 'data-build') === 'simd');
  await threadsPage.close();

  // Pictures drawn over a number of display refreshes, and the frames shown at each.
  const overRefreshes = (on, count) => on.evaluate((total) => new Promise((done) => {
    const canvas = document.getElementById('screen');
    const pictures = () => window.pictures;
    const first = pictures();
    const shown = [];
    const look = () => {
      shown.push(Number(canvas.dataset.frame ?? 0));
      if (shown.length <= total) requestAnimationFrame(look);
      else done({ pictures: pictures() - first, shown });
    };
    requestAnimationFrame(look);
  }), count);
  // Whether the page flies at least Least frames (false after 30 s).
  const flying = (on, least = 3) => on.waitForFunction((n) => Number(document.getElementById('screen').dataset.frame ?? 0) >= n,
                                                    least, { timeout: 30000 }).then(() => true, () => false);

  // Time: at 70 ticks a second on a display of about 60 refreshes, no
  // picture is drawn that a refresh does not show; with ?smooth, a picture
  // at the refreshes, not a black canvas.
  const timed = await browser.newPage({ viewport: { width: 800, height: 640 } });
  timed.on('pageerror', (error) => problems.push(error.message));
  // Pictures drawn, counted where the canvas takes them.
  await timed.addInitScript(() => {
    window.pictures = 0;
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      window.pictures++;
      return put.apply(this, args);
    };
  });
  await timed.goto(`${origin}/?enhanced&fps=70`);
  await flying(timed);
  const enhancedRun = await overRefreshes(timed, 120);
  check('?enhanced at 70: at most one picture drawn a refresh', enhancedRun.pictures <= 121,
        `${enhancedRun.pictures} pictures over 120 refreshes`);
  for (const fps of [70, 60]) {
    await timed.goto(`${origin}/?enhanced&smooth&fps=${fps}`);
    await flying(timed);
    const smoothRun = await overRefreshes(timed, 60);
    const lit = await timed.evaluate(() => {
      const canvas = document.getElementById('screen');
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let count = 0;
      for (let k = 0; k < pixels.length; k += 4) if (pixels[k] | pixels[k + 1] | pixels[k + 2]) count++;
      return count / (pixels.length / 4);
    });
    check(`?enhanced&smooth at ${fps}: pictures shown, not a black canvas`,
          smoothRun.pictures >= 30 && smoothRun.pictures <= 61 && lit > 0.5,
          `${smoothRun.pictures} pictures over 60 refreshes, ${Math.round(lit * 100)}% lit`);
  }
  // The plain page at 70 on this display: how many refreshes step two
  // ticks (70 on 60 must double one refresh in six: 50 of 300).
  await timed.goto(`${origin}/?fps=70`);
  await flying(timed);
  const plainRun = await overRefreshes(timed, 300);
  const steps = plainRun.shown.slice(1).map((frame, k) => frame - plainRun.shown[k]);
  const stepCounts = [0, 1, 2, 3].map((n) => steps.filter((step) => (n < 3 ? step === n : step >= n)).length);
  console.log(`the plain page at 70 over 300 refreshes: steps of 0, 1, 2, 3+ frames: ${stepCounts.join(', ')}`);
  await timed.close();

  // Memory: the enhanced picture on a 4K screen at 2x, and through a resize
  // from 640 x 480 to that mid-flight, is drawn (at most a 4K picture,
  // scaled up) and the flight goes on.
  const huge = await browser.newPage({ viewport: { width: 640, height: 480 }, deviceScaleFactor: 2 });
  huge.on('pageerror', (error) => problems.push(error.message));
  // The threaded build's memory, shared with its workers, grows too.
  for (const [start, server] of [[{ width: 3840, height: 2160 }, origin], [{ width: 640, height: 480 }, origin],
                                 [{ width: 640, height: 480 }, isolated]]) {
    await huge.setViewportSize(start);
    await huge.goto(`${server}/?enhanced&fps=70`);
    await flying(huge);
    if (start.width === 640) await huge.setViewportSize({ width: 3840, height: 2160 });
    const before = await sample(huge);
    await huge.waitForFunction(() => document.getElementById('screen').width > 1280, null, { timeout: 30000 })
      .catch(() => {});
    await framesPast(before, 10, huge).catch(() => {});
    const state = await huge.evaluate(() => {
      const canvas = document.getElementById('screen');
      return { width: canvas.width, height: canvas.height, frame: Number(canvas.dataset.frame),
               stopped: document.body.dataset.exitCode ?? null, text: document.getElementById('output').textContent };
    });
    const build = await huge.getAttribute('body', 'data-build');
    check(`?enhanced at 3840 x 2160 at 2x${start.width === 640 ? ', after a resize from 640 x 480' : ''}, ` +
          `the ${build ?? 'one'} build: the flight goes on`,
          state.stopped === null && state.frame >= before.frame + 10 && state.width > 1280 &&
          state.width * state.height <= 3840 * 2160,
          JSON.stringify(state));
  }
  await huge.close();

  // Layout: at every screen size the picture and the controls line fit the
  // viewport: nothing to scroll, no scrollbar, the wheel on the bars
  // scrolls nothing; on a phone held sideways the keys stay off the picture.
  const screens = [
    { width: 1280, height: 720, scale: 1 }, { width: 1920, height: 1080, scale: 1 },
    { width: 1440, height: 900, scale: 2 }, { width: 390, height: 844, scale: 3, touch: true },
    { width: 844, height: 390, scale: 3, touch: true },
  ];
  for (const screen of screens) {
    const context = await browser.newContext({ viewport: { width: screen.width, height: screen.height },
                                               deviceScaleFactor: screen.scale, hasTouch: !!screen.touch });
    const sized = await context.newPage();
    await sized.goto(`${origin}/?fps=70`);
    await flying(sized);
    const box = await sized.locator('#screen').boundingBox();
    await sized.mouse.move(2, box.y + box.height / 2);
    await sized.mouse.wheel(0, 400);
    const fit = await sized.evaluate(() => {
      const page = document.scrollingElement;
      const inside = (element) => {
        if (!element) return false;
        const rect = element.getBoundingClientRect();
        return rect.bottom <= innerHeight + 0.5 && rect.right <= innerWidth + 0.5 && rect.top >= -0.5;
      };
      const picture = document.getElementById('screen').getBoundingClientRect();
      const keys = [...document.querySelectorAll('#touch button')].filter((key) => key.offsetParent);
      const covered = keys.filter((key) => {
        const rect = key.getBoundingClientRect();
        return rect.left < picture.right && rect.right > picture.left && rect.top < picture.bottom && rect.bottom > picture.top;
      });
      return { scrolls: page.scrollHeight > innerHeight || page.scrollWidth > innerWidth || scrollY !== 0,
               fits: inside(document.getElementById('screen')) && inside(document.getElementById('controls')),
               covered: covered.length, keys: keys.length };
    });
    const sideways = screen.touch && screen.width > screen.height;
    check(`${screen.width} x ${screen.height} at ${screen.scale}x: picture and controls fit, nothing scrolls` +
          (sideways ? ', the keys beside the picture' : ''),
          !fit.scrolls && fit.fits && (!sideways || (fit.keys > 0 && fit.covered === 0)), JSON.stringify(fit));
    if (screen === screens[1] && screenshotPath) await sized.screenshot({ path: screenshotPath });
    if (screen === screens[3] && screenshotPath) await sized.screenshot({ path: screenshotPath.replace(/\.png$/, '-phone.png') });
    await context.close();
  }

  // Phone: fullscreen hidden where the browser has none; the touch Pause;
  // a held key repeats; Esc leaves on a second tap, not on one.
  const phoneContext = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true });
  const thumbs = await phoneContext.newPage();
  thumbs.on('pageerror', (error) => problems.push(error.message));
  await thumbs.addInitScript(() => {
    Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false });
    window.headings = [];
    document.addEventListener('flyover-frame', (event) => window.headings.push(event.detail.heading));
  });
  await thumbs.goto(`${origin}/?fps=70`);
  await flying(thumbs);
  check('no fullscreen button where the browser has no fullscreen', await thumbs.isHidden('#fullscreen'));
  const cdp = await phoneContext.newCDPSession(thumbs);
  const keyAt = async (key) => {
    const rect = await thumbs.locator(`#touch [data-key="${key}"]`).boundingBox();
    return { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 };
  };
  const right = await keyAt('ArrowRight');
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [right] });
  // Held: more turn a frame than one press gives (2), and growing.
  const repeated = await thumbs.waitForFunction(() => {
    const h = window.headings;
    return h.length > 2 && h[h.length - 1] - h[h.length - 2] >= 6;
  }, null, { timeout: 10000 }).then(() => true, () => false);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  check('a held touch key repeats', repeated);
  const tapped = await thumbs.tap('#touch [data-key="Pause"]', { timeout: 5000 }).then(() => true, () => false);
  check('the touch Pause pauses', tapped &&
        await thumbs.waitForSelector('#paused', { state: 'visible', timeout: 5000 }).then(() => true, () => false));
  check('the pause is announced', ((await thumbs.textContent('#announce', { timeout: 5000 }).catch(() => '')) ?? '').includes('Paused'));
  await thumbs.tap('#screen', { timeout: 5000 }).catch(() => {});
  await thumbs.keyboard.press('ArrowLeft');
  await thumbs.waitForSelector('#paused', { state: 'hidden', timeout: 5000 }).catch(() => {});
  await thumbs.tap('#touch [data-key="Escape"]', { timeout: 5000 }).catch(() => {});
  await framesPast(await sample(thumbs), 10, thumbs).catch(() => {});
  check('one tap on Esc does not end the flight', await thumbs.getAttribute('body', 'data-exit-code') === null);
  await thumbs.tap('#touch [data-key="Escape"]', { timeout: 5000 }).catch(() => {});
  await thumbs.waitForSelector('body[data-exit-code]', { timeout: 10000 }).catch(() => {});
  check('a second tap on Esc ends it', await thumbs.getAttribute('body', 'data-exit-code') === '0');
  await phoneContext.close();

  // The end screen and the keyboard: no exit code said, the end announced,
  // "Fly again" focused and taken by Enter, Space and a gamepad's Start;
  // Tab reaches the controls, with a visible focus.
  const keyboardContext = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const keyboard = await keyboardContext.newPage();
  keyboard.on('pageerror', (error) => problems.push(error.message));
  await keyboard.addInitScript(() => {
    window.padStart = false;
    const buttons = () => Array.from({ length: 17 }, (_, k) => ({ pressed: k === 9 && window.padStart, touched: false, value: 0 }));
    navigator.getGamepads = () => [{ id: 'scripted', index: 0, connected: true, mapping: 'standard',
                                     timestamp: performance.now(), axes: [0, 0, 0, 0], buttons: buttons() }];
  });
  await keyboard.goto(`${origin}/?fps=70`);
  await flying(keyboard);
  check('the canvas is named', ((await keyboard.getAttribute('#screen', 'aria-label')) ?? '').length > 10);
  const endAndFlyAgain = async (how) => {
    await keyboard.keyboard.press('Escape');
    await keyboard.waitForSelector('body[data-exit-code]', { timeout: 10000 });
    const said = await keyboard.evaluate(() => [document.getElementById('status').textContent,
                                                 document.getElementById('announce')?.textContent ?? '',
                                                 document.activeElement.id]);
    await how();
    const again = await keyboard.waitForFunction(() => Number(document.getElementById('screen').dataset.frame ?? 0) >= 3 &&
                                                 !document.body.dataset.exitCode, null, { timeout: 10000 })
      .then(() => true, () => false);
    return { said, again };
  };
  for (const [name, how] of [
    ['Enter', () => keyboard.keyboard.press('Enter')],
    ['Space', () => keyboard.keyboard.press(' ')],
    ['a gamepad\'s Start', async () => {
      await keyboard.evaluate(() => { window.padStart = true; });
      await keyboard.waitForFunction(() => document.getElementById('again').hidden, null, { timeout: 10000 }).catch(() => {});
      await keyboard.evaluate(() => { window.padStart = false; });
    }],
  ]) {
    const { said, again } = await endAndFlyAgain(how);
    check(`the end says no exit code and is announced; ${name} on "Fly again" flies again`,
          !said[0].includes('exit code') && said[1].includes('ended') && said[2] === 'again' && again,
          `${JSON.stringify(said)}, flew again: ${again}`);
  }
  await keyboard.evaluate(() => document.activeElement.blur());
  const focused = [];
  for (let k = 0; k < 6; k++) {
    await keyboard.keyboard.press('Tab');
    focused.push(await keyboard.evaluate(() => {
      const element = document.activeElement;
      return `${element.id}:${getComputedStyle(element).outlineStyle}`;
    }));
  }
  check('Tab moves the focus through the controls, visibly',
        ['screen', 'fullscreen', 'fps'].every((id) => focused.some((f) => f.startsWith(`${id}:`) && !f.endsWith(':none'))),
        focused.join(' '));
  // Ctrl+F9 shows the rate; F12 downloads the shown picture, as the window's keys do.
  await keyboard.focus('#screen');
  await keyboard.keyboard.press('Control+F9');
  const rateText = await keyboard.waitForFunction(() => document.getElementById('rate').textContent, null, { timeout: 5000 })
    .then((handle) => handle.jsonValue(), () => '');
  check('Ctrl+F9 shows the pictures a second', !(await keyboard.isHidden('#rate')) && /\d+ pictures a second/.test(rateText), rateText);
  const [download] = await Promise.all([keyboard.waitForEvent('download', { timeout: 10000 }).catch(() => null),
                                         keyboard.keyboard.press('F12')]);
  const downloaded = download ? readFileSync(await download.path()) : Buffer.alloc(24);
  check('F12 downloads the shown picture as a PNG of its size',
        downloaded.subarray(1, 4).toString() === 'PNG' && downloaded.readUInt32BE(16) === 320 && downloaded.readUInt32BE(20) === 200,
        download?.suggestedFilename() ?? 'no download');
  // The contrast of what lies over the picture.
  const contrasts = await keyboard.evaluate(() => {
    const rgb = (colour) => colour.match(/[\d.]+/g).map(Number);
    const light = ([r, g, b]) => {
      const linear = (c) => (c / 255 <= 0.03928 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
      return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    // The text and the background as shown over the brightest picture
    // (white) or over black, through the element's opacity.
    const shown = (colour, opacity, under) => {
      const [r, g, b, a = 1] = rgb(colour);
      return [r, g, b].map((c, k) => c * a * opacity + under[k] * (1 - a * opacity));
    };
    const ratio = (element) => {
      if (!element) return 0;
      document.documentElement.classList.add('touch');
      const style = getComputedStyle(element);
      const opacity = Number(style.opacity);
      return Math.min(...[[0, 0, 0], [255, 255, 255]].map((under) => {
        const text = light(shown(style.color, opacity, under));
        const back = light(shown(style.backgroundColor, opacity, under));
        return (Math.max(text, back) + 0.05) / (Math.min(text, back) + 0.05);
      }));
    };
    return [document.getElementById('fullscreen'), document.querySelector('#touch [data-key=ArrowRight]'),
            document.getElementById('message'), document.getElementById('paused'),
            document.getElementById('rate')].map((element) => ratio(element).toFixed(2));
  });
  check('the overlays have a contrast of 4.5 : 1 over any picture', contrasts.every((ratio) => Number(ratio) >= 4.5),
        contrasts.join(' '));
  // The rate chosen is remembered, and so is ?enhanced.
  await keyboard.selectOption('#fps', '35');
  await keyboard.goto(`${origin}/?enhanced`);
  await flying(keyboard);
  await keyboard.goto(`${origin}/`);
  await flying(keyboard);
  check('the last rate and ?enhanced are remembered',
        await keyboard.inputValue('#fps') === '35' && await keyboard.evaluate(() => document.getElementById('screen').width) !== 320);
  await keyboardContext.close();

  // Reduced motion: the page waits for a "Fly" before anything moves.
  const calm = await browser.newContext({ viewport: { width: 1280, height: 720 }, reducedMotion: 'reduce' });
  const calmPage = await calm.newPage();
  await calmPage.goto(`${origin}/?fps=70`);
  await calmPage.waitForSelector('#fly', { state: 'visible', timeout: 5000 }).catch(() => {});
  await calmPage.waitForTimeout(300);
  const still = await calmPage.evaluate(() => document.getElementById('screen').dataset.frame ?? null);
  await calmPage.click('#fly');
  check('with reduced motion nothing flies before "Fly", and then it does',
        still === null && await flying(calmPage));
  await calm.close();

  // Polish: a description, an icon and a manifest; a noscript line; a
  // second visit works offline through the service worker.
  const offline = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const offlinePage = await offline.newPage();
  await offlinePage.goto(`${origin}/?fps=70`);
  await flying(offlinePage);
  const head = await offlinePage.evaluate(async () => {
    if (!document.querySelector('link[rel=manifest]')) return { description: '', icon: false };
    const manifest = await fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.json());
    const icon = await fetch(manifest.icons[0].src).then((r) => r.ok);
    return { description: document.querySelector('meta[name=description]').content, icon, name: manifest.name,
             noscript: document.querySelector('noscript').textContent };
  });
  check('a description, a manifest with an icon, and a noscript line',
        head.description.length > 20 && head.icon && head.name === 'flyover' && head.noscript.includes('JavaScript'),
        JSON.stringify(head));
  await offlinePage.evaluate(() => Promise.race([navigator.serviceWorker.ready, new Promise((done) => setTimeout(done, 5000))]));
  await offlinePage.reload();
  await flying(offlinePage);
  await offline.setOffline(true);
  await offlinePage.reload();
  check('a second visit works offline', await flying(offlinePage));
  await offline.close();

  // Speed: pictures a second of ?enhanced at 1440 x 1080 as fast as it
  // draws, on 1 thread (the one-thread SIMD build, and the threaded one)
  // and on 4 (the threaded build).
  for (const [server, threads] of [[origin, 1], [isolated, 1], [isolated, 4]]) {
    const fast = await browser.newPage({ viewport: { width: 1440, height: 1200 } });
    await fast.goto(`${server}/?enhanced&fps=0&threads=${threads}`);
    await fast.waitForFunction(() => document.getElementById('screen').width === 1440, null, { timeout: 30000 }).catch(() => {});
    await flying(fast, 30);
    const rate = await fast.evaluate(() => new Promise((done) => {
      const canvas = document.getElementById('screen');
      const first = Number(canvas.dataset.pictures);
      const start = performance.now();
      setTimeout(() => done((Number(canvas.dataset.pictures) - first) * 1000 / (performance.now() - start)), 3000);
    }));
    const size = await fast.evaluate(() => `${document.getElementById('screen').width} x ${document.getElementById('screen').height}`);
    console.log(`?enhanced at ${size}, ${await fast.getAttribute('body', 'data-build')} build, ${threads} thread(s): ` +
                `${rate.toFixed(1)} pictures a second`);
    await fast.close();
  }
  check('the page asked nothing of the network', foreign.length === 0, foreign.join(' '));
  check('no errors on the page', problems.length === 0, problems.join('; '));
} finally {
  await browser.close();
  server.close();
  served.kill();
}
console.log(`browser: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
