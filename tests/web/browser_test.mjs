// The web demo in a real browser: headless Chromium opens the page, waits for
// the menu, makes a deposit (with a Backspace) and asks for the balance, and reads the screen
// from xterm.js's buffer; a picture of the terminal is compared with the
// stored one within a tolerance. At 640x480 and 1920x1080 the screen fills
// the window without scrolling (pictures of both compared the same way), and
// at device pixel ratios above 1 it is drawn at the device's resolution. A
// second browser is a second node on the same account file, and closing it
// in the middle of a game is a hang-up: its door ends and writes its drop
// file back. After the first caller quits, the page starts a new session.
//
//   node tests/web/browser_test.mjs --door build/tempora
//
// Exit 77 (a skip for ctest) when Chromium or the web demo's npm packages
// are not installed.
// TEMPORA_UPDATE_PICTURES=1 stores the picture taken instead of comparing.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, '..', '..');
const web = path.join(source, 'web');
// Debian's package installs /usr/bin/chromium, Ubuntu's /usr/bin/chromium-browser.
const chromiumPath = process.env.TEMPORA_CHROMIUM ??
    (['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => fs.existsSync(p)) ??
     '/usr/bin/chromium');
// A pixel differs when a colour channel moves by more than this; the picture
// matches when at most this share of its pixels differ: a minute's change in
// the time remaining moves about 0.03%, one missing line of text 0.3%.
const kChannelTolerance = 48;
const kPixelShare = 0.002;

function fail(message) {
  process.stderr.write(`FAIL: ${message}\n`);
  process.exitCode = 1;
}

function check(condition, message) {
  if (!condition) fail(message);
  return condition;
}

// The demo server on a free port, its output read line by line.
class Demo {
  constructor(door, state) {
    this.lines = [];
    this.waiters = [];
    this.proc = spawn(process.execPath,
                      [path.join(web, 'server.mjs'), '--door', door, '--port', '0', '--state', state],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
    let partial = '';
    this.proc.stdout.on('data', (bytes) => {
      partial += bytes.toString();
      const lines = partial.split('\n');
      partial = lines.pop();
      for (const line of lines) {
        this.lines.push(line);
        this.waiters = this.waiters.filter((w) => !w());
      }
    });
  }

  // The first line that matches, waiting for it.
  line(pattern, timeoutMs = 15000) {
    return new Promise((resolve, reject) => {
      let timer = null;
      const look = () => {
        const found = this.lines.find((l) => pattern.test(l));
        if (found) {
          clearTimeout(timer);
          resolve(found);
        }
        return Boolean(found);
      };
      if (look()) return;
      this.waiters.push(look);
      timer = setTimeout(() => reject(new Error(`the demo never printed ${pattern}`)), timeoutMs);
    });
  }

  stop() {
    this.proc.kill('SIGTERM');
    return new Promise((resolve) => this.proc.on('exit', resolve));
  }
}

async function screenText(page) {
  return page.evaluate(() => {
    const buffer = window.tempora.term.buffer.active;
    const rows = [];
    for (let i = 0; i < 25; i++) rows.push(buffer.getLine(i).translateToString(true));
    return rows.join('\n');
  });
}

async function waitForText(page, text, timeout = 15000) {
  await page.waitForFunction((wanted) => {
    const term = window.tempora && window.tempora.term;
    if (!term) return false;
    const buffer = term.buffer.active;
    for (let i = 0; i < 25; i++) {
      if (buffer.getLine(i).translateToString(true).includes(wanted)) return true;
    }
    return false;
  }, text, { timeout });
}

function comparePictures(PNG, taken, stored) {
  if (taken.width !== stored.width || taken.height !== stored.height) {
    return { size: `${taken.width}x${taken.height} against ${stored.width}x${stored.height}` };
  }
  let differing = 0;
  for (let i = 0; i < taken.data.length; i += 4) {
    for (let c = 0; c < 3; c++) {
      if (Math.abs(taken.data[i + c] - stored.data[i + c]) > kChannelTolerance) {
        differing++;
        break;
      }
    }
  }
  return { share: differing / (taken.width * taken.height) };
}

// Where the terminal stands in the page, and how far the page scrolls.
async function layout(page) {
  return page.evaluate(() => {
    const r = document.querySelector('#screen .xterm-screen').getBoundingClientRect();
    return { left: r.left, right: r.right, top: r.top, bottom: r.bottom,
             scrollWidth: document.documentElement.scrollWidth,
             scrollHeight: document.documentElement.scrollHeight };
  });
}

// The terminal's picture against the stored tests/web/data/NAME.png, within
// the tolerance (TEMPORA_UPDATE_PICTURES=1 stores it instead).
async function checkPicture(PNG, page, name) {
  const stored = path.join(here, 'data', `${name}.png`);
  const taken = PNG.sync.read(await page.locator('#screen').screenshot());
  if (process.env.TEMPORA_UPDATE_PICTURES === '1') {
    fs.writeFileSync(stored, PNG.sync.write(taken));
    process.stdout.write(`stored ${stored}\n`);
    return;
  }
  const result = comparePictures(PNG, taken, PNG.sync.read(fs.readFileSync(stored)));
  const tookPath = path.join(os.tmpdir(), `tempora-browser-test-${name}.png`);
  if (!check(result.share !== undefined && result.share <= kPixelShare,
             `the picture differs from ${stored}: ${result.size ?? `${(result.share * 100).toFixed(2)}% of its pixels`}` +
             ` (the picture taken is ${tookPath})`)) {
    fs.writeFileSync(tookPath, PNG.sync.write(taken));
  } else {
    process.stdout.write(`picture ${name}: ${(result.share * 100).toFixed(3)}% of pixels differ\n`);
  }
}

async function main() {
  const doorIndex = process.argv.indexOf('--door');
  if (doorIndex < 0) throw new Error('usage: browser_test.mjs --door PATH');
  const door = path.resolve(process.argv[doorIndex + 1]);
  if (!fs.existsSync(chromiumPath)) {
    process.stdout.write(`SKIPPED: ${chromiumPath} is not installed ` +
                         '(scripts/install-deps.sh installs Debian\'s chromium)\n');
    process.exit(77);
  }
  const modules = path.join(web, 'node_modules');
  const missing = ['playwright-core', 'pngjs', 'ws'].filter(
      (name) => !fs.existsSync(path.join(modules, name)));
  if (missing.length > 0) {
    process.stdout.write(`SKIPPED: ${modules} lacks the web demo's packages ` +
                         `(${missing.join(', ')}); scripts/install-web-deps.sh installs them\n`);
    process.exit(77);
  }
  // The demo server, the browser and the loading of the test's packages
  // start together: none waits for another.
  const state = fs.mkdtempSync(path.join(os.tmpdir(), 'tempora-browser-test-'));
  const demo = new Demo(door, state);
  let launching = null;
  let browser = null;
  let chromium = null;
  let launchOptions = null;
  try {
    ({ chromium } = await import(path.join(modules, 'playwright-core', 'index.mjs')));
    launchOptions = {
      executablePath: chromiumPath,
      headless: true,
      // Chromium's sandbox cannot start as root: only then is it turned off.
      chromiumSandbox: process.geteuid() !== 0,
      args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
             '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    };
    launching = chromium.launch(launchOptions);
    launching.catch(() => {});  // a failed start is reported where it is awaited
    const { PNG } = (await import(path.join(modules, 'pngjs', 'lib', 'png.js'))).default;
    const address = (await demo.line(/open http:\/\/127\.0\.0\.1:\d+\//)).match(/http:\S+/)[0];
    // A page of another site, or a name that only points here, starts no door.
    const { default: WebSocket } = await import(path.join(modules, 'ws', 'wrapper.mjs'));
    const doorSocket = `${address.replace('http:', 'ws:')}door`;
    for (const [origin, host] of [['http://evil.example', undefined],
                                  ['http://evil.example:80', 'evil.example:80']]) {
      const refused = await new Promise((resolve) => {
        const headers = host ? { Host: host } : {};
        const socket = new WebSocket(doorSocket, { origin, headers });
        socket.on('open', () => { socket.close(); resolve(false); });
        socket.on('error', () => resolve(true));
      });
      check(refused, `a socket from ${origin} (Host ${host ?? 'as sent'}) was accepted`);
    }
    browser = await launching;

    // The first caller: the menu, a deposit of 5 and the balance.
    const first = await browser.newPage({ viewport: { width: 800, height: 520 } });
    await first.goto(address);
    await waitForText(first, 'Enter Option:');
    const menu = await screenText(first);
    check(menu.split('\n')[0] === ` ╔${'═'.repeat(76)}╗`,
          `the menu's top frame in Unicode:\n${menu}`);
    check(menu.includes('[D] Deposit minutes into the bank'), `the menu:\n${menu}`);
    await first.keyboard.type('D');
    await waitForText(first, 'Enter Amount to Deposit:');
    // The browser's Backspace (DEL) takes the 7 back.
    await first.keyboard.type('7');
    await first.keyboard.press('Backspace');
    await first.keyboard.type('5');
    await first.keyboard.press('Enter');
    await waitForText(first, 'Press <ANY> key to continue...');
    await first.keyboard.type(' ');
    await waitForText(first, 'Enter Option:');
    await first.keyboard.type('B');
    await waitForText(first, 'Your current Balance is 5 minutes.');
    const balance = await screenText(first);
    check(balance.includes('You can deposit up to 55 minutes at this time.'), balance);

    // The picture: the terminal as the caller sees it.
    await checkPicture(PNG, first, 'balance');

    // A second browser at the same time is node 2, on the same account.
    const second = await browser.newPage({ viewport: { width: 800, height: 520 } });
    await second.goto(address);
    await demo.line(/^node 2: session started/);
    await waitForText(second, 'Enter Option:');
    await second.keyboard.type('B');
    await waitForText(second, 'Your current Balance is 5 minutes.');
    await second.keyboard.type(' ');
    await waitForText(second, 'Enter Option:');
    // Into the car race, and the browser goes away while it asks for a car.
    await second.keyboard.type('R');
    await waitForText(second, 'Enter your wager');
    await second.keyboard.type('3');
    await second.keyboard.press('Enter');
    await waitForText(second, 'bet on which car(1-5)?');
    const node2DoorSys = path.join(state, 'node2', 'DOOR.SYS');
    const before = fs.readFileSync(node2DoorSys);
    await second.close();
    const ended = await demo.line(/^node 2: session ended/);
    check(ended.includes('exit 0'), `node 2 ended by itself after the hang-up: ${ended}`);
    check(!fs.readFileSync(node2DoorSys).equals(before), 'node 2 wrote its DOOR.SYS back');

    // From 640x480 up the screen fills the window without scrolling either
    // way, in the same colours and letters at every size.
    for (const [width, height] of [[640, 480], [1920, 1080]]) {
      const page = await browser.newPage({ viewport: { width, height } });
      await page.goto(address);
      await waitForText(page, 'Enter Option:');
      const fit = await layout(page);
      check(fit.scrollWidth <= width && fit.scrollHeight <= height,
            `${width}x${height}: the page scrolls (${fit.scrollWidth}x${fit.scrollHeight})`);
      check(fit.left >= 0 && fit.right <= width && fit.top >= 0 && fit.bottom <= height,
            `${width}x${height}: the screen is not all in view: ${JSON.stringify(fit)}`);
      // Scaled up to the window, not left at one size: within a few cells of
      // its width or its height.
      check(fit.right - fit.left > width - 3 * (fit.right - fit.left) / 80 ||
                fit.bottom - fit.top > height - 60 - 3 * (fit.bottom - fit.top) / 25,
            `${width}x${height}: the screen does not fill the window: ${JSON.stringify(fit)}`);
      await checkPicture(PNG, page, `menu-${width}x${height}`);
      await page.close();
    }

    // At device pixel ratios 1.5 and 2 the terminal is drawn at the device's
    // own resolution, not scaled up from a smaller picture. (A browser of
    // that scale: the emulated ratio of a page leaves the canvas's
    // device-pixel size, which the terminal follows, at 1.)
    for (const ratio of [1.5, 2]) {
      const scaled = await chromium.launch({ ...launchOptions,
                                             args: [...launchOptions.args, `--force-device-scale-factor=${ratio}`] });
      const context = await scaled.newContext({ viewport: { width: 1024, height: 700 },
                                                deviceScaleFactor: ratio });
      const page = await context.newPage();
      await page.goto(address);
      await waitForText(page, 'Enter Option:');
      const canvas = await page.evaluate(() => {
        const c = document.querySelector('#screen .xterm-screen canvas');
        const r = c.getBoundingClientRect();
        return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height,
                 scrollWidth: document.documentElement.scrollWidth };
      });
      check(Math.abs(canvas.width - canvas.cssWidth * ratio) <= 1 &&
                Math.abs(canvas.height - canvas.cssHeight * ratio) <= 1,
            `at ratio ${ratio} the canvas is ${canvas.width}x${canvas.height} for ` +
                `${canvas.cssWidth}x${canvas.cssHeight} CSS pixels`);
      check(canvas.scrollWidth <= 1024, `at ratio ${ratio} the page scrolls sideways`);
      await scaled.close();
    }

    // The first caller quits: the door ends and the page says so.
    await first.keyboard.type(' ');
    await waitForText(first, 'Enter Option:');
    await first.keyboard.type('Q');
    await first.waitForFunction(() => window.tempora.closed === true, null, { timeout: 15000 });
    const quit = await demo.line(/^node 1: session ended/);
    check(quit.includes('exit 0'), quit);
    // After the end the page offers a new session, which starts afresh.
    await first.locator('#again').click();
    await waitForText(first, 'Enter Option:');
    check(!(await screenText(first)).includes('Your current Balance'), 'the new session starts on a clean screen');
    await first.keyboard.type('Q');
    await first.waitForFunction(() => window.tempora.closed === true, null, { timeout: 15000 });
    // And Enter does the same.
    await first.keyboard.press('Enter');
    await waitForText(first, 'Enter Option:');
    await first.keyboard.type('Q');
    await first.waitForFunction(() => window.tempora.closed === true, null, { timeout: 15000 });
    const accounts = fs.readFileSync(path.join(state, 'door', 'tempora.dat'));
    check(accounts.length === 56, `one account for both nodes: ${accounts.length} bytes`);
  } finally {
    // A browser still starting when the test failed is closed once up.
    if (!browser && launching) browser = await launching.catch(() => null);
    if (browser) await browser.close();
    await demo.stop();
    fs.rmSync(state, { recursive: true, force: true });
  }
  if (process.exitCode !== 1) process.stdout.write('browser test passed\n');
}

main().catch((error) => {
  process.stderr.write(`FAIL: ${error.stack ?? error}\n`);
  process.exit(1);
});
