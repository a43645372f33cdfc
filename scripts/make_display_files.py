#!/usr/bin/env python3
"""Builds the bank's display files in data/: main.ans and main.bbs (the menu
picture), payoff.ans and payoff.bbs (what the games pay).

Pictures are drawn on a grid of cells (character, foreground, background)
and written out as CP437 with CR LF line ends:

- .ans: every row starts with its own cursor sequence (ESC[row;1H), so no
  line ever depends on how a terminal wraps at column 80; colours are SGR
  sequences of the kind a PC console driver knows (0, 1, 30-37, 40-47).
  main.ans stays inside rows 1 to 13, the rows the bank leaves to the menu
  picture. payoff.ans clears the screen itself and stays inside rows 1 to 22,
  since it is shown over the menu and the pause prompt follows on row 23.
- .bbs: plain text for terminals without ANSI, no escape sequences, every
  line shorter than 80 columns.

The door sends a raw display file without its last byte (the old DOS end of
file mark), so the files shown raw (both .ans and payoff.bbs) end in ^Z.

Run from anywhere: python3 scripts/make_display_files.py
"""

import os
import sys

WIDTH = 80
CRLF = b"\r\n"
EOF_MARK = b"\x1a"

# PC colour numbers.
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, WHITE = range(8)
GREY, LBLUE, LGREEN, LCYAN, LRED, LMAGENTA, YELLOW, BWHITE = range(8, 16)

# PC colour number to ANSI colour digit.
ANSI_DIGIT = [0, 4, 2, 6, 1, 5, 3, 7]

# Box-drawing and block characters by their CP437 codes.
CP437 = {
    "═": 0xCD, "║": 0xBA, "╔": 0xC9, "╗": 0xBB, "╚": 0xC8, "╝": 0xBC,
    "╟": 0xC7, "╢": 0xB6, "─": 0xC4, "│": 0xB3, "┬": 0xC2, "┴": 0xC1,
    "╤": 0xD1, "╧": 0xCF, "┼": 0xC5, "╪": 0xD8, "╫": 0xD7,
    "█": 0xDB, "▀": 0xDF, "▄": 0xDC, "░": 0xB0, "▒": 0xB1, "▓": 0xB2,
    "■": 0xFE, "·": 0xFA, "►": 0x10, "◄": 0x11, "♦": 0x04,
}


def cp437(ch):
    if ch in CP437:
        return CP437[ch]
    code = ord(ch)
    if 32 <= code < 127:
        return code
    raise ValueError("no CP437 code for %r" % ch)


class Picture:
    """A grid of rows x 80 cells."""

    def __init__(self, rows, fg=WHITE, bg=BLACK):
        self.rows = rows
        self.cells = [[(" ", fg, bg) for _ in range(WIDTH)] for _ in range(rows)]

    def put(self, row, col, text, fg, bg=None):
        """Writes text at row, col (1-based); bg None keeps the cell's."""
        for i, ch in enumerate(text):
            c = col + i
            if not 1 <= c <= WIDTH:
                raise ValueError("row %d runs past column 80: %r" % (row, text))
            old = self.cells[row - 1][c - 1]
            self.cells[row - 1][c - 1] = (ch, fg, old[2] if bg is None else bg)

    def fill(self, row, col, length, ch, fg, bg):
        self.put(row, col, ch * length, fg, bg)

    def centre(self, row, text, fg, bg=None, left=1, right=WIDTH):
        col = left + (right - left + 1 - len(text)) // 2
        self.put(row, col, text, fg, bg)

    def frame(self, top, bottom, left, right, fg, bg):
        """A double-line frame; the inside is filled with blanks of bg."""
        self.put(top, left, "╔" + "═" * (right - left - 1) + "╗", fg, bg)
        for row in range(top + 1, bottom):
            self.put(row, left, "║", fg, bg)
            self.fill(row, left + 1, right - left - 1, " ", fg, bg)
            self.put(row, right, "║", fg, bg)
        self.put(bottom, left, "╚" + "═" * (right - left - 1) + "╝", fg, bg)

    def divider(self, row, left, right, fg, bg, title=None, title_fg=None):
        """A single-line divider across a frame, with an optional title."""
        self.put(row, left, "╟" + "─" * (right - left - 1) + "╢", fg, bg)
        if title:
            self.centre(row, " " + title + " ", title_fg, bg, left, right)

    def last_used_col(self, row):
        """The last column of a row that is not a blank on black."""
        for c in range(WIDTH, 0, -1):
            ch, _, bg = self.cells[row - 1][c - 1]
            if ch != " " or bg != BLACK:
                return c
        return 0

    def ansi(self, clear_first=False):
        out = bytearray()
        if clear_first:
            out += b"\x1b[0m\x1b[2J"
        state = None
        for row in range(1, self.rows + 1):
            end = self.last_used_col(row)
            if end == 0:
                continue
            out += b"\x1b[%d;1H" % row
            for c in range(1, end + 1):
                ch, fg, bg = self.cells[row - 1][c - 1]
                # A blank shows only its background.
                want = (fg if ch != " " else (state[0] if state else fg), bg)
                if want != state:
                    fg_, bg_ = want
                    out += b"\x1b[0;%d;3%d;4%dm" % (1 if fg_ >= 8 else 0,
                                                   ANSI_DIGIT[fg_ % 8],
                                                   ANSI_DIGIT[bg_])
                    state = want
                out.append(cp437(ch))
            out += CRLF
        out += b"\x1b[0m"
        return bytes(out)

    def plain_lines(self):
        lines = []
        for row in range(1, self.rows + 1):
            text = "".join(cell[0] for cell in self.cells[row - 1]).rstrip()
            lines.append(bytes(cp437(ch) for ch in text))
        return lines


# Letters of the title, five dots wide and five high, drawn with half blocks
# so that each text row holds two rows of dots.
TITLE_FONT = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#.."],
    "E": ["#####", "#....", "####.", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#...#", "#...#"],
    "P": ["####.", "#...#", "####.", "#....", "#...."],
    "O": [".###.", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "####.", "#..#.", "#...#"],
    "A": [".###.", "#...#", "#####", "#...#", "#...#"],
}


def title_rows(word):
    """Three text rows of half-block letters, one blank column between letters."""
    dots = [""] * 6
    for i, letter in enumerate(word):
        glyph = TITLE_FONT[letter] + ["....."]
        for r in range(6):
            dots[r] += ("." if i else "") + glyph[r]
    rows = []
    for pair in range(3):
        top, bottom = dots[2 * pair], dots[2 * pair + 1]
        rows.append("".join(
            "█" if t == "#" and b == "#" else
            "▀" if t == "#" else
            "▄" if b == "#" else " "
            for t, b in zip(top, bottom)))
    return rows


MENU_BANK = [
    ("D", "Deposit minutes into the bank"),
    ("W", "Withdraw minutes from the bank"),
    ("B", "Balance of your account"),
    ("M", "Maximums and daily limits"),
]
MENU_GAMES = [
    ("R", "Car race"),
    ("S", "Slot machine"),
    ("L", "Lucky four-digit number draw"),
    ("?", "Payoffs of the games"),
]
MENU_TOP_TEN = ("T", "Top ten balances")
MENU_QUIT = ("Q", "Quit and return to the BBS")


def main_picture():
    p = Picture(13)
    left, right = 2, 79
    p.frame(1, 13, left, right, LCYAN, BLUE)
    # Title band: the half-block letters on the left, the words on the right.
    for i, text in enumerate(title_rows("TEMPORA")):
        p.put(2 + i, 5, text, YELLOW, BLUE)
    p.put(2, 50, "T H E   T I M E   B A N K", BWHITE, BLUE)
    p.put(3, 50, "Save the minutes you do not", LCYAN, BLUE)
    p.put(4, 50, "need today, take them back", LCYAN, BLUE)
    p.put(5, 50, "another day - or play them.", LCYAN, BLUE)
    p.fill(5, 5, 41, "▀", BROWN, BLUE)
    # Options: the bank on the left, the games on the right.
    mid = 41
    p.divider(6, left, right, LCYAN, BLUE)
    p.put(6, mid, "┬", LCYAN, BLUE)
    p.put(6, 5, " THE BANK ", BWHITE, BLUE)
    p.put(6, mid + 3, " THE GAMES ", BWHITE, BLUE)
    for i, (key, words) in enumerate(MENU_BANK):
        row = 7 + i
        p.put(row, 4, "[", LCYAN, BLUE)
        p.put(row, 5, key, YELLOW, BLUE)
        p.put(row, 6, "]", LCYAN, BLUE)
        p.put(row, 8, words, BWHITE, BLUE)
        p.put(row, mid, "│", LCYAN, BLUE)
    for i, (key, words) in enumerate(MENU_GAMES):
        row = 7 + i
        p.put(row, mid + 3, "[", LCYAN, BLUE)
        p.put(row, mid + 4, key, YELLOW, BLUE)
        p.put(row, mid + 5, "]", LCYAN, BLUE)
        p.put(row, mid + 7, words, LGREEN, BLUE)
    # The last row: the top ten under the bank, the way out under the games.
    p.divider(11, left, right, LCYAN, BLUE)
    p.put(11, mid, "┼", LCYAN, BLUE)
    for col, (key, words), fg in ((4, MENU_TOP_TEN, BWHITE), (mid + 3, MENU_QUIT, LRED)):
        p.put(12, col, "[", LCYAN, BLUE)
        p.put(12, col + 1, key, YELLOW, BLUE)
        p.put(12, col + 2, "]", LCYAN, BLUE)
        p.put(12, col + 4, words, fg, BLUE)
    p.put(12, mid, "│", LCYAN, BLUE)
    p.put(13, mid, "╧", LCYAN, BLUE)
    return p


# What the slot machine pays for a run of n equal symbols, counted from the
# left end; the last column says whether a run from the right end pays too.
SLOT_TABLE = [
    ("Lemon", [0, 2, 4, 8, 16], True, YELLOW),
    ("Cherry", [2, 4, 8, 16, 32], True, LRED),
    ("Plum", [0, 0, 0, 8, 16], False, LMAGENTA),
    ("Bell", [0, 0, 0, 0, 16], False, LCYAN),
    ("Orange", [0, 0, 4, 8, 16], True, BROWN),
    ("=BAR=", [0, 0, 0, 0, 64], False, BWHITE),
]

PAYOFF_TEXT_INTRO = [
    "Every payoff is a multiple of your wager, the wager included.",
    "Games stake today's time remaining, never your banked minutes.",
]
RACE_TEXT = "Pick the winning car of five: x5, your wager back plus four times as much."
SLOT_TEXT = "Runs of one symbol, counted from the left end of the five reels:"
SLOT_NOTE = ["Lemon, Cherry and Orange also pay for a run from the right end.",
             "Only the best run pays."]
DRAW_TEXT = ["Type four characters; four random digits are drawn. Every matching",
             "position doubles your payoff:"]
DRAW_PAYS = [("1 match", "x2"), ("2 matches", "x4"), ("3 matches", "x8"),
             ("4 matches", "x16")]


def slot_row_text(name, pays, right_too):
    cells = "".join(("%4s" % ("x%d" % v if v else "-")) for v in pays)
    return "%-7s%s   %s" % (name, cells, "yes" if right_too else "no ")


def payoff_picture():
    p = Picture(22)
    left, right = 2, 79
    p.frame(1, 22, left, right, LCYAN, BLUE)
    p.centre(1, " GAME PAYOFFS ", YELLOW, BLUE, left, right)
    for i, text in enumerate(PAYOFF_TEXT_INTRO):
        p.centre(2 + i, text, BWHITE, BLUE, left, right)

    p.divider(4, left, right, LCYAN, BLUE, "[R] CAR RACE", YELLOW)
    p.centre(5, RACE_TEXT, LGREEN, BLUE, left, right)

    p.divider(6, left, right, LCYAN, BLUE, "[S] SLOT MACHINE", YELLOW)
    p.centre(7, SLOT_TEXT, LGREEN, BLUE, left, right)
    header = "Symbol   n=1 n=2 n=3 n=4 n=5   from the right"
    table_col = left + (right - left + 1 - len(header)) // 2
    p.put(8, table_col, header, BWHITE, BLUE)
    for i, (name, pays, right_too, fg) in enumerate(SLOT_TABLE):
        row = 9 + i
        text = slot_row_text(name, pays, right_too)
        p.put(row, table_col, text[:7], fg, BLUE)
        p.put(row, table_col + 7, text[7:27], BWHITE, BLUE)
        p.put(row, table_col + 27, text[27:], LCYAN, BLUE)
    for i, text in enumerate(SLOT_NOTE):
        p.centre(15 + i, text, LGREEN, BLUE, left, right)

    p.divider(17, left, right, LCYAN, BLUE, "[L] NUMBER DRAW", YELLOW)
    for i, text in enumerate(DRAW_TEXT):
        p.centre(18 + i, text, LGREEN, BLUE, left, right)
    pays = "   ".join("%s %s" % pair for pair in DRAW_PAYS)
    p.centre(20, pays, BWHITE, BLUE, left, right)
    p.centre(21, "No match: the wager is lost.", LRED, BLUE, left, right)
    return p


def plain_main():
    lines = []
    rule = "=" * 78
    lines.append(rule)
    lines.append("  T E M P O R A   -   T H E   T I M E   B A N K".center(78).rstrip())
    lines.append("Save the minutes you do not need today, take them back another day."
                 .center(78).rstrip())
    lines.append(rule)
    lines.append("  THE BANK                                THE GAMES")
    for (k1, w1), (k2, w2) in zip(MENU_BANK, MENU_GAMES):
        lines.append(("  [%s] %-34s  [%s] %s" % (k1, w1, k2, w2)).rstrip())
    lines.append("-" * 78)
    lines.append("  [%s] %-34s  [%s] %s" % (MENU_TOP_TEN + MENU_QUIT))
    lines.append(rule)
    return [line.encode("ascii") for line in lines]


def plain_payoff():
    def rule(title, ch="-"):
        head = ch * 2 + " " + title + " "
        return head + ch * (78 - len(head))

    lines = [""]
    lines.append(rule("GAME PAYOFFS", "="))
    lines.extend("  " + text for text in PAYOFF_TEXT_INTRO)
    lines.append(rule("[R] CAR RACE"))
    lines.append("  " + RACE_TEXT)
    lines.append(rule("[S] SLOT MACHINE"))
    lines.append("  " + SLOT_TEXT)
    lines.append("    Symbol   n=1 n=2 n=3 n=4 n=5   from the right")
    for name, pays, right_too, _ in SLOT_TABLE:
        lines.append("    " + slot_row_text(name, pays, right_too).rstrip())
    lines.extend("  " + text for text in SLOT_NOTE)
    lines.append(rule("[L] NUMBER DRAW"))
    lines.extend("  " + text for text in DRAW_TEXT)
    lines.append("    " + "   ".join("%s %s" % pair for pair in DRAW_PAYS))
    lines.append("  No match: the wager is lost.")
    return [line.encode("ascii") for line in lines]


def check_plain(name, lines, max_lines):
    for i, line in enumerate(lines, 1):
        if len(line) >= WIDTH:
            sys.exit("%s line %d is %d columns wide" % (name, i, len(line)))
        if b"\x1b" in line:
            sys.exit("%s line %d has an escape" % (name, i))
    if len(lines) > max_lines:
        sys.exit("%s has %d lines, more than %d" % (name, len(lines), max_lines))


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    print("%s: %d bytes" % (path, len(data)))


def main():
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    data = os.path.normpath(data)

    write(os.path.join(data, "main.ans"), main_picture().ansi() + EOF_MARK)
    write(os.path.join(data, "payoff.ans"),
          payoff_picture().ansi(clear_first=True) + EOF_MARK)

    main_lines = plain_main()
    check_plain("main.bbs", main_lines, 13)
    write(os.path.join(data, "main.bbs"), b"".join(l + CRLF for l in main_lines))

    # Shown raw after the prompt line: it starts on a new line, and its last
    # line end leaves the pause prompt at the start of a line.
    payoff_lines = plain_payoff()
    check_plain("payoff.bbs", payoff_lines, 22)
    write(os.path.join(data, "payoff.bbs"),
          b"".join(l + CRLF for l in payoff_lines) + EOF_MARK)


if __name__ == "__main__":
    main()
