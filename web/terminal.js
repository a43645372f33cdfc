// The caller's terminal: 80x25, the PC's colours, UTF-8 both ways, on a
// WebSocket to the demo's bridge (one door session per connection). The
// screen is scaled to the window through its font size, so the canvas draws
// the letters at the window's own resolution; after a session ends a new
// one is a key or a click away.
'use strict';

// The 16 colours of the PC's text screen, in ANSI order.
const kPcTheme = {
  background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa',
  black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
  blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
  brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55',
  brightYellow: '#ffff55', brightBlue: '#5555ff', brightMagenta: '#ff55ff',
  brightCyan: '#55ffff', brightWhite: '#ffffff',
};

// The font sizes the screen may take, in steps of a quarter pixel; the
// padding of #screen above and below (none at the sides: at 640 pixels the
// 80 columns need all of them).
const kSmallestFont = 6;
const kLargestFont = 48;
const kFontStep = 0.25;
const kPadding = 16;

const screenBox = document.getElementById('screen');
const statusBox = document.getElementById('status');
const message = document.getElementById('message');
const again = document.getElementById('again');

// The largest font at which the 80x25 screen fits the window. The cells
// take whole device pixels, so the size is found by measuring: a first guess
// from the proportion, then down a step at a time until the screen fits and
// up while it still does.
function fit(term) {
  const screen = term.element.querySelector('.xterm-screen');
  const width = window.innerWidth;
  const height = window.innerHeight - kPadding - statusBox.getBoundingClientRect().height;
  const fits = () => {
    const rect = screen.getBoundingClientRect();
    return rect.width <= width && rect.height <= height;
  };
  const setSize = (size) => {
    const bounded = Math.min(kLargestFont, Math.max(kSmallestFont, size));
    if (bounded !== term.options.fontSize) term.options.fontSize = bounded;
    return bounded;
  };
  const rect = screen.getBoundingClientRect();
  const scale = Math.min(width / rect.width, height / rect.height);
  let size = setSize(Math.floor(term.options.fontSize * scale / kFontStep) * kFontStep);
  while (!fits() && size > kSmallestFont) size = setSize(size - kFontStep);
  while (size < kLargestFont) {
    setSize(size + kFontStep);
    if (!fits()) {
      setSize(size);
      break;
    }
    size += kFontStep;
  }
}

async function start() {
  // The font must be there before the terminal measures its cells.
  await document.fonts.load('16px "Tempora PC"').catch(() => {});
  const term = new Terminal({
    cols: 80,
    rows: 25,
    fontFamily: '"Tempora PC", "DejaVu Sans Mono", monospace',
    fontSize: 16,
    lineHeight: 1.0,
    fontWeightBold: 'normal',  // the PC shows bright colours, not bold letters
    drawBoldTextInBrightColors: true,
    customGlyphs: true,
    cursorBlink: false,
    scrollback: 0,
    theme: kPcTheme,
  });
  term.loadAddon(new CanvasAddon.CanvasAddon());
  term.open(screenBox);
  fit(term);
  let pending = null;
  const refit = () => {
    cancelAnimationFrame(pending);
    pending = requestAnimationFrame(() => fit(term));
  };
  // A zoom or a move to a screen of another resolution changes the device
  // pixel ratio; both resize the window too, or at least the media query.
  window.addEventListener('resize', refit);
  const watchResolution = () => {
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`)
        .addEventListener('change', () => { refit(); watchResolution(); }, { once: true });
  };
  watchResolution();
  term.focus();

  const encoder = new TextEncoder();
  let socket = null;
  const connect = () => {
    term.reset();
    again.hidden = true;
    message.textContent = 'Connecting\u2026';
    window.tempora.closed = false;
    socket = new WebSocket(`ws://${location.host}/door`);
    socket.binaryType = 'arraybuffer';
    socket.onopen = () => { message.textContent = 'Connected: a fresh demo session on a node of its own.'; };
    socket.onmessage = (event) => term.write(new Uint8Array(event.data));
    socket.onclose = () => {
      message.textContent = 'The session has ended. Press Enter for a new one, or';
      again.hidden = false;
      window.tempora.closed = true;
      refit();
    };
  };
  window.tempora = { term, connect, closed: false };
  again.addEventListener('click', () => {
    connect();
    term.focus();
  });
  // What the caller types goes out as UTF-8; the door folds the browser's
  // DEL for Backspace and its Enter into the PC's keys itself. After the
  // end, Enter starts a new session.
  term.onData((text) => {
    if (socket.readyState === WebSocket.OPEN) {
      socket.send(encoder.encode(text));
    } else if (window.tempora.closed && text === '\r') {
      connect();
    }
  });
  connect();
}

start();
