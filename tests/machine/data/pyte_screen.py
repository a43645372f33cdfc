#!/usr/bin/python3
# Feeds an ANSI file to the pyte terminal emulator (80x25, scrolling region
# rows 1-23 as the door sets it) and prints, per row, the characters and the
# PC attribute bytes of the cells. Usage: pyte_screen.py FILE
# With --terminal FILE, FILE is what a terminal program wrote (UTF-8, full
# screen), e.g. the console's ncurses view. With --utf8 FILE, FILE is what the
# door sent a UTF-8 caller (rows 1-23 as for a door's ANSI file).
import sys
import pyte

PC = {"black": 0, "blue": 1, "green": 2, "cyan": 3, "red": 4, "magenta": 5, "brown": 6, "white": 7,
      "default": None}
ANSI_BG_DEFAULT, ANSI_FG_DEFAULT = 0, 7

def attr(ch):
    fg = PC.get(ch.fg, None)
    bg = PC.get(ch.bg, None)
    fg = ANSI_FG_DEFAULT if fg is None else fg
    bg = ANSI_BG_DEFAULT if bg is None else bg
    if ch.reverse:
        fg, bg = bg, fg
    if ch.bold:
        fg |= 8
    # pyte keeps no blink flag: the blink bit is left out of the comparison.
    return bg << 4 | fg

screen = pyte.Screen(80, 25)
stream = pyte.Stream(screen)
if sys.argv[1] == "--terminal":
    stream.feed(open(sys.argv[2], "rb").read().decode("utf-8"))
else:
    utf8 = sys.argv[1] == "--utf8"
    data = open(sys.argv[-1], "rb").read()
    # The console driver's save/restore cursor are pyte's DECSC/DECRC.
    data = data.replace(b"\x1b[s", b"\x1b7").replace(b"\x1b[u", b"\x1b8")
    stream.feed("\x1b[1;23r\x1b[H")
    # A UTF-8 caller's bytes must be well-formed: a strict decode fails the run.
    stream.feed(data.decode("utf-8" if utf8 else "cp437"))
for y in range(25):
    line = screen.buffer[y]
    text = "".join(line[x].data for x in range(80)).rstrip()
    attrs = " ".join("%02X" % attr(line[x]) for x in range(80))
    sys.stdout.write(text + "\n" + attrs + "\n")
