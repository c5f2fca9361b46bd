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
// maps chosen on the page fly the native program's other worlds.
//   node browser-test.mjs PAGEDIR NATIVEDIR [SCREENSHOT.png]
// NATIVEDIR holds what the native program gave for the same runs: frames
// (the number N), trace and last.png (--headless --frames N), and
// low-memory.out (the standard output of --memory 150000), seed7.trace
// (--seed 7 --frames N), and height.png and colour.png (--export-maps of
// --seed 7).
// Chromium is taken from $CHROMIUM, or else found on PATH.
import { execFileSync } from 'node:child_process';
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
  const differing = await page.evaluate(async (png) => {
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
  }, nativePng);
  check('canvas shows the native run\'s last picture', differing === 0, `${differing} bytes differ`);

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
  check('the enhanced picture has the canvas\'s size in device pixels', await canvasSize() === '1000 750 1000 750',
        await canvasSize());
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
  await sharp.setViewportSize({ width: 400, height: 450 });
  await sharp.waitForFunction(() => document.getElementById('screen').width === 800, null, { timeout: 10000 })
    .catch(() => {});
  check('the enhanced picture follows the canvas\'s size', await canvasSize() === '800 600 800 600',
        await canvasSize());
  await sharp.goto(`${origin}/?enhanced&widescreen&fps=70`);
  await sharp.waitForFunction(() => Number(document.getElementById('screen').dataset.frame ?? 0) >= 2);
  check('?widescreen: the enhanced picture fills the whole stage', await canvasSize() === '800 900 800 900',
        await canvasSize());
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
  if (screenshotPath) await page.screenshot({ path: screenshotPath });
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
  await touchPage.tap('#touch [data-key=Escape]');
  await touchPage.waitForSelector('body[data-exit-code]', { timeout: 30000 });
  check('the Esc key ends the run', await touchPage.getAttribute('body', 'data-exit-code') === '0' &&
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

  check('the page asked nothing of the network', foreign.length === 0, foreign.join(' '));
  check('no errors on the page', problems.length === 0, problems.join('; '));
} finally {
  await browser.close();
  server.close();
}
console.log(`browser: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
