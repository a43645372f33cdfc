// The web demo's bridge under callers who misbehave, on the loopback
// interface with the real door: every kind of malformed WebSocket frame
// closes its own connection while the server and another caller's session go
// on; a caller who sends keys but never reads holds up the door's output
// instead of the server's memory; and a door that cannot be started leaves
// nothing running, so the server stops at once.
//
//   node tests/web/bridge_test.mjs --door build/tempora
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const web = path.resolve(here, '..', '..', 'web');
// How much more memory the server may hold while a caller floods it and
// never reads: the bridge's own queues are a few hundred KiB.
const kMaxGrowthBytes = 48 * 1024 * 1024;

function fail(message) {
  process.stderr.write(`FAIL: ${message}\n`);
  process.exitCode = 1;
}

function check(condition, message) {
  if (!condition) fail(message);
  return condition;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Resolves with what `test` returns once it returns something, or rejects
// after `ms`.
async function waitFor(test, ms, what) {
  const until = Date.now() + ms;
  for (;;) {
    const value = test();
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(20);
  }
}

// The demo server on a free port; its output kept line by line.
class Demo {
  constructor(door, state) {
    this.lines = [];
    this.proc = spawn(process.execPath,
                      [path.join(web, 'server.mjs'), '--door', door, '--port', '0', '--state', state],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
    this.exited = new Promise((resolve) => this.proc.on('exit', (code, signal) => resolve(signal ?? code)));
    let partial = '';
    this.proc.stdout.on('data', (bytes) => {
      partial += bytes.toString();
      const lines = partial.split('\n');
      partial = lines.pop();
      this.lines.push(...lines);
    });
    this.proc.stderr.on('data', () => {});
  }

  async port() {
    const line = await waitFor(() => this.lines.find((l) => /open http:\/\/127\.0\.0\.1:\d+\//.test(l)),
                               15000, 'the demo to listen');
    return Number(line.match(/127\.0\.0\.1:(\d+)/)[1]);
  }

  count(pattern) { return this.lines.filter((l) => pattern.test(l)).length; }
  alive() { return this.proc.exitCode === null && this.proc.signalCode === null; }

  // Resident memory of the server process, in bytes.
  rss() {
    const status = fs.readFileSync(`/proc/${this.proc.pid}/status`, 'utf8');
    return Number(status.match(/VmRSS:\s+(\d+) kB/)[1]) * 1024;
  }

  async stop() {
    if (this.alive()) this.proc.kill('SIGTERM');
    return this.exited;
  }
}

// A raw TCP connection that has done the WebSocket handshake: frames are
// written by hand, and what the server sends is kept.
async function rawSocket(port) {
  const socket = net.connect(port, '127.0.0.1');
  socket.received = Buffer.alloc(0);
  socket.gone = false;
  socket.on('data', (bytes) => { socket.received = Buffer.concat([socket.received, bytes]); });
  socket.on('close', () => { socket.gone = true; });
  socket.on('error', () => {});
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('error', reject);
  });
  const key = crypto.randomBytes(16).toString('base64');
  socket.write(`GET /door HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n` +
               `Origin: http://127.0.0.1:${port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
               `Sec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n\r\n`);
  await waitFor(() => socket.received.includes('\r\n\r\n'), 5000, 'the handshake');
  if (!socket.received.toString('latin1').startsWith('HTTP/1.1 101')) {
    throw new Error(`handshake refused: ${socket.received.toString('latin1').split('\r\n')[0]}`);
  }
  return socket;
}

// A client frame: FIN and opcode in `first`, the payload masked as clients
// must, or not masked when `masked` is false.
function frame(first, payload, { masked = true, lengthBytes = null, zeroMask = false } = {}) {
  // A mask of zeros leaves the payload as it is: large frames cost no work.
  const mask = zeroMask ? Buffer.alloc(4) : crypto.randomBytes(4);
  let header;
  if (lengthBytes) {
    header = Buffer.concat([Buffer.from([first, (masked ? 0x80 : 0) | 127]), lengthBytes]);
  } else if (payload.length < 126) {
    header = Buffer.from([first, (masked ? 0x80 : 0) | payload.length]);
  } else {
    header = Buffer.from([first, (masked ? 0x80 : 0) | 126, payload.length >> 8, payload.length & 255]);
  }
  if (!masked) return Buffer.concat([header, payload]);
  const body = zeroMask ? payload : Buffer.from(payload.map((b, i) => b ^ mask[i % 4]));
  return Buffer.concat([header, mask, body]);
}

const kMalformed = [
  ['an unmasked frame', frame(0x81, Buffer.from('hello'), { masked: false })],
  ['a reserved bit without an extension', frame(0xc1, Buffer.from('x'))],
  ['an unknown opcode', frame(0x83, Buffer.from('x'))],
  ['a fragmented ping', frame(0x09, Buffer.from('x'))],
  ['a ping longer than 125 bytes', frame(0x89, Buffer.alloc(126, 0x41))],
  ['a close frame with code 999', frame(0x88, Buffer.from([0x03, 0xe7]))],
  ['a close frame of one byte', frame(0x88, Buffer.from([0x03]))],
  ['a text frame that is no UTF-8', frame(0x81, Buffer.from([0xc3, 0x28]))],
  ['a continuation with nothing to continue', frame(0x80, Buffer.from('x'))],
  ['a new message inside a fragmented one',
   Buffer.concat([frame(0x01, Buffer.from('a')), frame(0x81, Buffer.from('b'))])],
  ['a length past the largest message', frame(0x82, Buffer.alloc(0),
                                               { lengthBytes: Buffer.from([0, 0, 1, 0, 0, 0, 0, 0]) })],
  ['a 64-bit length with its top bit set', frame(0x82, Buffer.alloc(0),
                                                  { lengthBytes: Buffer.from([0x80, 0, 0, 0, 0, 0, 0, 0]) })],
];

// A well-behaved caller through the ws package: its screen is the text it
// received.
async function caller(port) {
  const { default: WebSocket } = await import(path.join(web, 'node_modules', 'ws', 'wrapper.mjs'));
  const socket = new WebSocket(`ws://127.0.0.1:${port}/door`, { origin: `http://127.0.0.1:${port}` });
  socket.text = '';
  socket.on('message', (bytes) => { socket.text += bytes.toString('utf8'); });
  await new Promise((resolve, reject) => { socket.on('open', resolve); socket.on('error', reject); });
  socket.expect = async (text, ms = 10000) => {
    const from = socket.text.length;
    return waitFor(() => socket.text.indexOf(text, Math.max(0, from - text.length)) >= 0, ms,
                   `"${text}" on the well-behaved caller's screen`);
  };
  return socket;
}

async function main() {
  const doorIndex = process.argv.indexOf('--door');
  if (doorIndex < 0) throw new Error('usage: bridge_test.mjs --door PATH');
  const door = path.resolve(process.argv[doorIndex + 1]);
  if (!fs.existsSync(path.join(web, 'node_modules', 'ws'))) {
    process.stdout.write('SKIPPED: the web demo\'s packages are not installed ' +
                         '(scripts/install-web-deps.sh installs them)\n');
    process.exit(77);
  }
  const state = fs.mkdtempSync(path.join(os.tmpdir(), 'tempora-bridge-test-'));
  const demo = new Demo(door, path.join(state, 'demo'));
  const sockets = [];
  try {
    const port = await demo.port();
    const ada = await caller(port);
    sockets.push(ada);
    await ada.expect('Enter Option:');

    // Each malformed frame: its connection is closed, nothing else is.
    for (const [name, bytes] of kMalformed) {
      const socket = await rawSocket(port);
      sockets.push(socket);
      socket.write(bytes);
      await waitFor(() => socket.gone, 5000, `the server to close the connection after ${name}`)
          .catch((error) => fail(error.message));
      if (!check(demo.alive(), `the server ended after ${name}`)) return;
    }
    ada.send('M');
    await ada.expect('Your maximum wager on any game is');
    ada.send(' ');
    await ada.expect('Enter Option:');
    // Their doors saw the hang-up and ended; the nodes are free again.
    await waitFor(() => demo.count(/session ended/) >= kMalformed.length, 15000,
                  'the malformed connections\' doors to end').catch((error) => fail(error.message));

    // A caller who floods keys and never reads: the payoff screen and the
    // menu again, over and over, some kilobytes of output for each two keys,
    // and far more keys (96 MiB) than the door can take while its output
    // waits. Both directions must wait, not pile up in the server.
    const before = demo.rss();
    const flood = await rawSocket(port);
    sockets.push(flood);
    flood.pause();
    const keys = Buffer.alloc(60 * 1024);
    for (let i = 0; i < keys.length; i += 2) keys.write('? ', i, 'latin1');
    const keysFrame = frame(0x82, keys, { zeroMask: true });
    for (let i = 0; i < 1600; i++) flood.write(keysFrame);
    let peak = 0;
    for (let i = 0; i < 20; i++) {
      await sleep(150);
      peak = Math.max(peak, demo.rss());
    }
    check(peak - before < kMaxGrowthBytes,
          `the server grew by ${((peak - before) / 1048576).toFixed(1)} MiB for a caller who does not read`);
    // The other caller is served all the while.
    ada.send('B');
    await ada.expect('Your current Balance is');
    ada.send(' ');
    await ada.expect('Enter Option:');
    // Gone at last: its door ends, and the memory stays bounded.
    const endedBefore = demo.count(/session ended/);
    flood.destroy();
    await waitFor(() => demo.count(/session ended/) > endedBefore, 15000,
                  'the flooding caller\'s door to end').catch((error) => fail(error.message));
    check(demo.rss() - before < kMaxGrowthBytes,
          `the server kept ${((demo.rss() - before) / 1048576).toFixed(1)} MiB after the caller left`);
    process.stdout.write(`memory: ${(before / 1048576).toFixed(1)} MiB before the flood, ` +
                         `${(peak / 1048576).toFixed(1)} MiB at most during it\n`);
    ada.close();
    check(demo.alive(), 'the server ended');
  } finally {
    for (const socket of sockets) (socket.terminate ?? socket.destroy).call(socket);
    await demo.stop();
  }

  // A door that cannot be started: the caller is told at once, and nothing
  // is left running to hold up the stop.
  const notExecutable = path.join(state, 'not-a-program');
  fs.writeFileSync(notExecutable, 'not a program\n', { mode: 0o644 });
  const broken = new Demo(notExecutable, path.join(state, 'broken'));
  try {
    const port = await broken.port();
    const { default: WebSocket } = await import(path.join(web, 'node_modules', 'ws', 'wrapper.mjs'));
    const socket = new WebSocket(`ws://127.0.0.1:${port}/door`, { origin: `http://127.0.0.1:${port}` });
    socket.on('error', () => {});
    const code = await new Promise((resolve) => socket.on('close', resolve));
    check(code === 1011, `a door that did not start closes with 1011, not ${code}`);
    await waitFor(() => broken.count(/the door did not start/) === 1, 5000, 'the log of the failed start')
        .catch((error) => fail(error.message));
    const stopping = Date.now();
    await broken.stop();
    const ms = Date.now() - stopping;
    check(ms < 2000, `the server took ${ms} ms to stop after a failed start`);
  } finally {
    await broken.stop();
    fs.rmSync(state, { recursive: true, force: true });
  }
  if (process.exitCode !== 1) process.stdout.write('bridge test passed\n');
}

main().catch((error) => {
  process.stderr.write(`FAIL: ${error.stack ?? error}\n`);
  process.exit(1);
});
