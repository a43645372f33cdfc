// The web demo: serves a page with an xterm.js terminal on the loopback
// interface and bridges each WebSocket connection to a fresh door session
// of its own, a caller on a UTF-8 terminal at 80x25.
//
//   node web/server.mjs --door build/tempora [--data data] [--port 8023] [--state DIR]
//
// Every connection is one node: a node directory with its own door.cfg,
// DOOR.SYS (copied from data/demo, node number and main directory set) and
// nwork/doors.tmp; all nodes run in one door directory, so two browsers are
// two nodes on one account file, as on a BBS. The caller's bytes go to the
// door's standard input and its output comes back from standard output
// (pipes: the door's line on standard input/output). A closed socket closes
// the door's input, which the door takes as a hang-up: it rewrites the drop
// file and ends.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { WebSocketServer } from 'ws';

const here = path.dirname(fileURLToPath(import.meta.url));
const modules = path.join(here, 'node_modules');
const kMaxNodes = 8;
// After the socket closes, the door has this long to end by itself before
// it gets SIGHUP (a hang-up), and as long again before SIGKILL.
const kHangUpGraceMs = 5000;
const kDisplayFiles = ['main.ans', 'main.bbs', 'payoff.ans', 'payoff.bbs', 'slotmach.ans'];
const kFont = '/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf';

function parseArguments(argv) {
  const options = { data: path.join(here, '..', 'data'), port: 8023, state: null, door: null };
  for (let i = 0; i < argv.length; i++) {
    const [name, value] = [argv[i], argv[i + 1]];
    if (!['--door', '--data', '--port', '--state'].includes(name) || value === undefined) {
      throw new Error(`unknown or incomplete option ${name}`);
    }
    options[name.slice(2)] = name === '--port' ? Number(value) : value;
    i++;
  }
  if (!options.door) throw new Error('--door PATH is required');
  options.door = path.resolve(options.door);
  options.data = path.resolve(options.data);
  return options;
}

// The door directory: the display files, and the account file, journal and
// error log that all nodes share.
function makeDoorDirectory(options) {
  const ownState = options.state === null;
  const state = ownState ? fs.mkdtempSync(path.join(os.tmpdir(), 'tempora-web-'))
                         : path.resolve(options.state);
  const doorDir = path.join(state, 'door');
  fs.mkdirSync(doorDir, { recursive: true });
  for (const name of kDisplayFiles) {
    fs.copyFileSync(path.join(options.data, name), path.join(doorDir, name));
  }
  return { state, doorDir, ownState };
}

// DOOR.SYS of data/demo for node `node`: line 4 the node number, line 33 the
// BBS main directory (the node's own, so its exchange file is its own).
function nodeDoorSys(template, node, nodeDir) {
  const lines = template.split('\r\n');
  lines[3] = String(node);
  lines[32] = nodeDir;
  return lines.join('\r\n');
}

// door.cfg of data/demo with line 1 naming the node's own DOOR.SYS.
function nodeConfig(template, doorSysPath) {
  const lines = template.split(/\r?\n/);
  lines[0] = doorSysPath;
  return lines.join('\r\n');
}

class Nodes {
  constructor(options, dirs) {
    this.options = options;
    this.dirs = dirs;
    this.busy = new Set();
    const demo = path.join(options.data, 'demo');
    this.doorSys = fs.readFileSync(path.join(demo, 'DOOR.SYS'), 'latin1');
    this.config = fs.readFileSync(path.join(demo, 'door.cfg'), 'latin1');
  }

  // The lowest free node number, or 0 when all are taken.
  take() {
    for (let node = 1; node <= kMaxNodes; node++) {
      if (!this.busy.has(node)) {
        this.busy.add(node);
        return node;
      }
    }
    return 0;
  }

  release(node) { this.busy.delete(node); }

  // A fresh node directory: what the last caller on this node left is gone.
  prepare(node) {
    const nodeDir = path.join(this.dirs.state, `node${node}`);
    fs.rmSync(nodeDir, { recursive: true, force: true });
    fs.mkdirSync(path.join(nodeDir, 'nwork'), { recursive: true });
    const doorSysPath = path.join(nodeDir, 'DOOR.SYS');
    fs.writeFileSync(doorSysPath, nodeDoorSys(this.doorSys, node, nodeDir), 'latin1');
    const configPath = path.join(nodeDir, 'door.cfg');
    fs.writeFileSync(configPath, nodeConfig(this.config, doorSysPath), 'latin1');
    return configPath;
  }
}

function log(text) { process.stdout.write(`${text}\n`); }

// The names this server answers to. A request for any other host is a page
// of another site that had its name point here (DNS rebinding).
function ownHost(host, port) {
  return host === `127.0.0.1:${port}` || host === `localhost:${port}`;
}

// Backpressure, both ways: the door's output waits while more than this
// much of it is queued for a caller who is not reading, and the caller's
// keys wait while the door's input pipe is full. Memory stays bounded
// whatever either side does.
const kHighWater = 256 * 1024;
const kLowWater = 64 * 1024;
// A caller's message is a few typed bytes; a larger one is no caller's.
const kMaxMessage = 64 * 1024;

function runSession(socket, nodes, running) {
  // A malformed frame is an error of this one connection: ws closes it, and
  // the server and the other sessions go on. Without a listener it would be
  // thrown and end the process.
  socket.on('error', (error) => log(`connection closed: ${error.message}`));
  const node = nodes.take();
  if (node === 0) {
    socket.send(Buffer.from('\r\nAll nodes are busy; try again later.\r\n'));
    socket.close();
    return;
  }
  const config = nodes.prepare(node);
  const door = spawn(nodes.options.door, [config, '/UTF8'], {
    cwd: nodes.dirs.doorDir,
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  running.add(door);
  let killTimer = null;
  let ended = false;
  // Once: after the door's exit, or at once when it could not be started.
  const finish = (how) => {
    if (ended) return;
    ended = true;
    clearTimeout(killTimer);
    running.delete(door);
    nodes.release(node);
    log(`node ${node}: session ended (${how})`);
  };
  door.on('spawn', () => log(`node ${node}: session started (pid ${door.pid})`));

  door.stdout.on('data', (bytes) => {
    // Gone: the rest is read and dropped, so the door is never held up on
    // its way out.
    if (socket.readyState !== socket.OPEN) return;
    socket.send(bytes, () => {
      if (door.stdout.isPaused() && socket.bufferedAmount <= kLowWater) door.stdout.resume();
    });
    if (socket.bufferedAmount > kHighWater) door.stdout.pause();
  });
  door.stderr.on('data', (bytes) => process.stderr.write(`node ${node}: ${bytes}`));
  // A door that has ended its input reads nothing more: a write after that
  // is no error of the bridge.
  door.stdin.on('error', () => {});
  door.stdin.on('drain', () => socket.resume());
  socket.on('message', (bytes) => {
    if (door.stdin.writable && !door.stdin.write(bytes)) socket.pause();
  });
  socket.on('close', () => {
    door.stdin.end();
    door.stdout.resume();
    if (ended || door.exitCode !== null || door.signalCode !== null) return;
    killTimer = setTimeout(() => {
      door.kill('SIGHUP');
      killTimer = setTimeout(() => door.kill('SIGKILL'), kHangUpGraceMs);
    }, kHangUpGraceMs);
  });
  door.on('exit', (code, signal) => {
    finish(signal ?? `exit ${code}`);
    if (socket.readyState === socket.OPEN) socket.close(1000, 'session ended');
  });
  door.on('error', (error) => {
    // A door that never started has no exit to wait for.
    finish(`the door did not start: ${error.message}`);
    socket.close(1011, 'the door did not start');
  });
}

// Only fixed names are served: no part of a request path reaches the file
// system.
function staticFiles() {
  const files = {
    '/': [path.join(here, 'index.html'), 'text/html; charset=utf-8'],
    '/terminal.js': [path.join(here, 'terminal.js'), 'text/javascript; charset=utf-8'],
    '/xterm/xterm.js': [path.join(modules, '@xterm/xterm/lib/xterm.js'), 'text/javascript'],
    '/xterm/xterm.css': [path.join(modules, '@xterm/xterm/css/xterm.css'), 'text/css'],
    '/xterm/addon-canvas.js':
        [path.join(modules, '@xterm/addon-canvas/lib/addon-canvas.js'), 'text/javascript'],
  };
  if (fs.existsSync(kFont)) files['/font/DejaVuSansMono.ttf'] = [kFont, 'font/ttf'];
  for (const [url, [file]] of Object.entries(files)) {
    if (!fs.existsSync(file)) {
      throw new Error(`${file} is missing for ${url}: run make (it installs the web demo's npm ` +
                      'packages)');
    }
  }
  return files;
}

function main() {
  const options = parseArguments(process.argv.slice(2));
  if (!fs.existsSync(options.door)) throw new Error(`${options.door} is missing: run make first`);
  const files = staticFiles();
  const dirs = makeDoorDirectory(options);
  const nodes = new Nodes(options, dirs);

  const running = new Set();
  let port = 0;

  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const file = files[url.pathname];
    if (request.method !== 'GET' || !file || !ownHost(request.headers.host, port)) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
      return;
    }
    response.writeHead(200, { 'Content-Type': file[1], 'Cache-Control': 'no-store' });
    fs.createReadStream(file[0]).pipe(response);
  });

  // A page of another site must not start door sessions: the socket takes
  // only this server's own page.
  const wss = new WebSocketServer({
    server,
    path: '/door',
    maxPayload: kMaxMessage,
    verifyClient: ({ origin, req }) =>
      ownHost(req.headers.host, port) && origin === `http://${req.headers.host}`,
  });
  wss.on('connection', (socket) => runSession(socket, nodes, running));

  server.on('error', (error) => {
    process.stderr.write(`tempora web demo: 127.0.0.1:${options.port}: ${error.message}` +
                         (error.code === 'EADDRINUSE' ? ' (make demo-web WEB_PORT=n takes another)' : '') +
                         '\n');
    if (dirs.ownState) fs.rmSync(dirs.state, { recursive: true, force: true });
    process.exit(1);
  });
  wss.on('error', () => {});  // the server's own handler above reports it
  // A broken handshake or HTTP request closes that connection only.
  server.on('clientError', (error, connection) => connection.destroy());
  server.listen(options.port, '127.0.0.1', () => {
    port = server.address().port;
    log(`Tempora web demo: open http://127.0.0.1:${port}/ in a browser (Ctrl-C stops it)`);
    log(`door directory: ${dirs.doorDir}`);
  });

  // The doors see their sockets close and end as after a hang-up; the
  // state directory goes once they have.
  const stop = () => {
    for (const socket of wss.clients) socket.close(1001, 'the demo stopped');
    server.close();
    const started = Date.now();
    const finish = () => {
      if (running.size > 0 && Date.now() - started < 3 * kHangUpGraceMs) {
        setTimeout(finish, 100);
        return;
      }
      if (dirs.ownState) fs.rmSync(dirs.state, { recursive: true, force: true });
      process.exit(0);
    };
    finish();
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

try {
  main();
} catch (error) {
  process.stderr.write(`tempora web demo: ${error.message}\n`);
  process.exit(1);
}
