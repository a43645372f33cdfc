// The caller's terminal: 80x25, the PC's colours, UTF-8 both ways, on a
// WebSocket to the demo's bridge (one door session per connection).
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

const status = document.getElementById('status');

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
  term.open(document.getElementById('screen'));
  term.focus();
  window.tempora = { term };

  const socket = new WebSocket(`ws://${location.host}/door`);
  socket.binaryType = 'arraybuffer';
  const encoder = new TextEncoder();
  socket.onopen = () => { status.textContent = 'Connected: a fresh demo session on a node of its own.'; };
  socket.onmessage = (event) => term.write(new Uint8Array(event.data));
  socket.onclose = () => {
    status.textContent = 'The session has ended. Reload the page for a new one.';
    window.tempora.closed = true;
  };
  // What the caller types goes out as UTF-8; the door folds the browser's
  // DEL for Backspace and its Enter into the PC's keys itself.
  term.onData((text) => {
    if (socket.readyState === WebSocket.OPEN) socket.send(encoder.encode(text));
  });
}

start();
