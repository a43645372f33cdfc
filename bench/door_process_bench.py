#!/usr/bin/env python3
"""Whole-program timings of the built door, each against its anchor measured
in the same run, on pseudo-terminals as a BBS runs the door:

- idle at the bank's prompt and at a framework prompt, 10 s each: the CPU
  time (from /proc/PID/task/*/schedstat, in nanoseconds) and the wake-ups
  (voluntary and involuntary context switches, /proc/PID/status). Anchor 0:
  a door that polled instead of waiting would use the whole 10 s.
- start to the menu prompt, against bench/door_print printing the same bytes
  (the quickest of several runs of each);
- a 1 MB ANSI display file to the caller and to the sysop's console
  (/CONSOLE= on a second pty), from the key to the pause prompt after it,
  against door_print copying the same file to a pty read by the same reader,
  timed from its start and from a key (the quicker of the two is the
  anchor; the quickest of five of each);
- the same size of display file drawn in the PC's box, block and letter
  characters, shown to a UTF-8 caller (/UTF8) against a CP437 caller;
- peak memory (VmHWM) of a remote session that deposits, plays each game
  and shows the payoff screen, against door_print's.

Usage: door_process_bench.py BUILD_DIR [GOOGLE_BENCHMARK_JSON_DIR]
With the JSON directory of bench/run.sh, the account-file and console
figures of the Google Benchmark programs join the table.
"""
import json
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from door_bench_shared import PAUSE, PROMPT, SOURCE, door_sys, programs, set_size

ENTER_PROMPT = b"Press <ENTER> to Continue"
IDLE_SECONDS = 10
STARTS = 31


class Node:
    """A door directory: configuration, drop file, display files, nwork."""

    def __init__(self, ansi=True, payoff=None):
        self.dir = tempfile.mkdtemp(prefix="tempora-bench-")
        os.makedirs(os.path.join(self.dir, "nwork"))
        for name in ("main.ans", "main.bbs", "payoff.ans", "payoff.bbs", "slotmach.ans"):
            shutil.copy(os.path.join(SOURCE, "data", name), self.dir)
        if payoff is not None:
            with open(os.path.join(self.dir, "payoff.ans"), "wb") as f:
                f.write(payoff)
        with open(os.path.join(self.dir, "door.cfg"), "wb") as f:
            f.write(b"DOOR.SYS\r\nBench BBS\r\nSysop\r\nBench\r\n300\r\n10\r\n60\r\n60\r\nS\r\n")
        self.ansi = ansi
        self.reset()

    def reset(self):
        with open(os.path.join(self.dir, "DOOR.SYS"), "wb") as f:
            f.write(door_sys(self.dir, self.ansi))

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class Running:
    """A program on a pty, its output read by the caller of this class."""

    def __init__(self, argv, cwd, console=False):
        self.master, slave = pty.openpty()
        set_size(self.master)
        self.console_master = None
        env = {k: v for k, v in os.environ.items()
               if k not in ("PCBDAT", "PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID", "IRQ")}
        if console:
            self.console_master, console_slave = pty.openpty()
            set_size(self.console_master)
            argv = argv + ["/CONSOLE=" + os.ttyname(console_slave)]
            env["TERM"] = "xterm"
            self.console_bytes = 0
            self.drainer = threading.Thread(target=self.drain_console, daemon=True)
            self.drainer.start()
        self.started = time.perf_counter()
        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL,
                                     cwd=cwd, env=env, start_new_session=True)
        os.close(slave)
        # Kept open until the end: with no slave side open at all (before the
        # door opens the path itself) the console's master would read EIO.
        self.console_slave = console_slave if console else None
        self.buf = bytearray()

    def drain_console(self):
        while True:
            try:
                data = os.read(self.console_master, 65536)
            except OSError:
                return
            if not data:
                return
            self.console_bytes += len(data)

    def read_until(self, marker, timeout=30, start=0):
        """Reads until marker has arrived at or after start; the time then.
        Each read's bytes are searched once (with the marker's length before
        them): searching the whole output again after every read would cost
        the reader time that grows with the square of a long display file,
        and the copy it is compared with is not searched at all."""
        end = time.monotonic() + timeout
        while self.buf.find(marker, start) < 0:
            start = max(start, len(self.buf) - len(marker) + 1)
            left = end - time.monotonic()
            if left <= 0:
                raise RuntimeError(f"no {marker!r}; last {bytes(self.buf[-200:])!r}")
            r, _, _ = select.select([self.master], [], [], left)
            if r:
                try:
                    data = os.read(self.master, 1 << 20)
                except OSError:
                    data = b""
                if not data:
                    raise RuntimeError(f"line closed before {marker!r}")
                self.buf += data
        return time.perf_counter()

    def read_count(self, count, timeout=30, start=0):
        """Reads until count bytes have arrived after start; the time then."""
        end = time.monotonic() + timeout
        while len(self.buf) - start < count:
            left = end - time.monotonic()
            if left <= 0:
                raise RuntimeError(f"{len(self.buf) - start} of {count} bytes")
            r, _, _ = select.select([self.master], [], [], left)
            if r:
                data = os.read(self.master, 1 << 20)
                if not data:
                    raise RuntimeError("line closed")
                self.buf += data
        return time.perf_counter()

    def read_to_end(self, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            r, _, _ = select.select([self.master], [], [], 0.5)
            if r:
                try:
                    data = os.read(self.master, 1 << 20)
                except OSError:
                    data = b""
                if not data:
                    return time.perf_counter()
                self.buf += data
        raise RuntimeError("no end of output")

    def send(self, data):
        os.write(self.master, data)

    def hang_up(self):
        """The caller hangs up; waits for the door's end."""
        os.close(self.master)
        self.master = None
        return self.finish()

    def finish(self):
        """Waits for the program's end; returns its max RSS in KiB."""
        _, _, usage = os.wait4(self.proc.pid, 0)
        self.proc.returncode = 0
        if self.master is not None:
            os.close(self.master)
        if self.console_master is not None:
            os.close(self.console_slave)
            os.close(self.console_master)
        return usage.ru_maxrss


def task_stats(pid):
    """(CPU ns, voluntary + involuntary switches) of every thread of pid."""
    cpu = switches = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
            cpu += int(f.read().split()[0])
        with open(f"/proc/{pid}/task/{tid}/status") as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    switches += int(line.split()[1])
    return cpu, switches


def idle(binary, ansi, reach):
    node = Node(ansi=ansi)
    try:
        door = Running([binary, "door.cfg"], node.dir)
        door.read_until(PROMPT)
        reach(door)
        time.sleep(0.3)  # the door has gone to its wait
        cpu0, sw0 = task_stats(door.proc.pid)
        time.sleep(IDLE_SECONDS)
        cpu1, sw1 = task_stats(door.proc.pid)
        door.hang_up()
        return (cpu1 - cpu0) / 1e6, sw1 - sw0
    finally:
        node.remove()


def at_bank_prompt(door):
    pass


def at_framework_prompt(door):
    # A caller without ANSI who asks for the race gets the notice and the
    # framework's "Press <ENTER> to Continue", read by its line input.
    start = len(door.buf)
    door.send(b"R")
    door.read_until(ENTER_PROMPT, start=start)


def start_to_menu(binary, printer):
    """The quickest of STARTS runs of each, as wall time from the spawn to
    the prompt's arrival and as CPU time: the door's from its exec until it
    waits at the prompt, the printer's whole run (schedstat, read before the
    process is reaped). The CPU time hardly depends on the machine's other
    work, the wall time does."""
    node = Node()
    capture = os.path.join(node.dir, "menu-bytes")
    try:
        door_times, print_times, door_cpu, print_cpu = [], [], [], []
        for i in range(STARTS):
            node.reset()
            door = Running([binary, "door.cfg"], node.dir)
            door_times.append(door.read_until(PROMPT) - door.started)
            time.sleep(0.005)  # into its wait for a key
            door_cpu.append(task_stats(door.proc.pid)[0])
            if i == 0:
                with open(capture, "wb") as f:
                    f.write(bytes(door.buf[:door.buf.find(PROMPT) + len(PROMPT)]))
            door.send(b"Q")
            door.read_to_end()
            door.finish()
            anchor = Running([printer, capture], node.dir)
            print_times.append(anchor.read_until(PROMPT) - anchor.started)
            anchor.read_to_end()
            print_cpu.append(task_stats(anchor.proc.pid)[0])
            anchor.finish()
        # The quickest run of each: on a machine with other work the
        # slower runs measure the other work.
        return (min(door_times) * 1e3, min(print_times) * 1e3, min(door_cpu) / 1e6,
                min(print_cpu) / 1e6)
    finally:
        node.remove()


def ansi_megabyte():
    """About 1 MB of coloured 79-column lines."""
    out = bytearray()
    line = 0
    while len(out) < 1 << 20:
        colour = 31 + line % 7
        text = ("Tempora %06d " % line + "=-" * 40)[:72]
        out += b"\x1b[%d;1;%dm%s\x1b[0m\r\n" % (40 + line % 8, colour, text.encode())
        line += 1
    return bytes(out)


def showings(binary, node, options):
    """The quickest of five showings of node's payoff.ans, from the "?" to
    the pause after it, with the sysop's console on a pty of its own: the
    time in ms, and the bytes the console had received by the last pause."""
    door = Running([binary, "door.cfg"] + options, node.dir, console=True)
    door.read_until(PROMPT)
    shows = []
    for _ in range(5):
        start = len(door.buf)
        t0 = time.perf_counter()
        door.send(b"?")
        shows.append(door.read_until(PAUSE, timeout=120, start=start) - t0)
        console_bytes = door.console_bytes
        start = len(door.buf)
        door.send(b" ")
        door.read_until(PROMPT, start=start)
    door.send(b"Q")
    door.read_to_end()
    door.finish()
    return min(shows) * 1e3, console_bytes


def display_file(binary, printer):
    payoff = ansi_megabyte()
    node = Node(payoff=payoff)
    try:
        door_ms, console_bytes = showings(binary, node, [])
        # Two anchors: the copier timed from its start to the end of its
        # output (its exec and exit included), and timed from a key to the
        # last byte, as the door is. The stricter (quicker) one is kept.
        path = os.path.join(node.dir, "payoff.ans")
        from_start, from_key = [], []
        for _ in range(5):
            anchor = Running([printer, path], node.dir)
            end = anchor.read_to_end()
            anchor.finish()
            from_start.append(end - anchor.started)
            anchor = Running([printer, "-k", path], node.dir)
            time.sleep(0.05)  # in its read of the key
            t0 = time.perf_counter()
            anchor.send(b" ")
            from_key.append(anchor.read_count(len(payoff)) - t0)
            anchor.read_to_end()
            anchor.finish()
        anchors = {"from its start": min(from_start) * 1e3, "from a key": min(from_key) * 1e3}
        return door_ms, anchors, len(payoff), console_bytes
    finally:
        node.remove()


def cp437_megabyte():
    """About 1 MB of coloured lines of the PC's frame, block and letter
    characters: every byte outside the colours takes 2 or 3 bytes in UTF-8."""
    art = b"\xba\xdb\xb2\xb1\xb0\xdc\xdf \x82\x81\x9a\xe1 \xc9\xcd\xbb\xc8\xcd\xbc "
    out = bytearray()
    line = 0
    while len(out) < 1 << 20:
        text = (art * 5)[:72]
        out += b"\x1b[%d;1;%dm%s\x1b[0m\r\n" % (40 + line % 8, 31 + line % 7, text)
        line += 1
    return bytes(out)


def quickest_show(binary, payoff, options):
    """The quickest of five showings of payoff (showings()), in ms."""
    node = Node(payoff=payoff)
    try:
        return showings(binary, node, options)[0]
    finally:
        node.remove()


def high_water_kib(pid):
    """The peak resident set of pid's program (VmHWM: counted from its exec,
    unlike the rusage of a child forked from this script)."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM")


def peak_memory(binary, printer):
    node = Node()
    try:
        door = Running([binary, "door.cfg"], node.dir)
        door.read_until(PROMPT)
        for keys, marker in ((b"D10\r", PAUSE), (b" R5\r3", PAUSE), (b" S5\r", PAUSE),
                             (b" L2\r1234\r", PAUSE), (b" ?", PAUSE)):
            start = len(door.buf)
            door.send(keys)
            door.read_until(marker, start=start)
        door_kib = high_water_kib(door.proc.pid)
        door.send(b" Q")
        door.read_to_end()
        door.finish()
        # door_print waits in tcdrain until its bytes are read: its peak is
        # taken meanwhile.
        big = os.path.join(node.dir, "session-bytes")
        with open(big, "wb") as f:
            f.write(bytes(door.buf) * (1 + (1 << 16) // max(1, len(door.buf))))
        anchor = Running([printer, big], node.dir)
        time.sleep(0.2)
        print_kib = high_water_kib(anchor.proc.pid)
        anchor.read_to_end()
        anchor.finish()
        return door_kib, print_kib
    finally:
        node.remove()


def google_figures(json_dir):
    rows = []
    if not json_dir:
        return rows

    def load(name):
        path = os.path.join(json_dir, name + ".json")
        if not os.path.exists(path):
            return {}
        with open(path) as f:
            return {b["name"]: b for b in json.load(f)["benchmarks"]}

    accounts = load("account_file_bench")
    names = sorted(accounts)
    find = next((accounts[n] for n in names if "FindOrCreate" in n), None)
    read = next((accounts[n] for n in names if "Read" in n and "FindOrCreate" not in n), None)
    if find and read:
        rows.append(("find-or-create in 1,000,000 records", "%.1f ms" % find["real_time"],
                     "reading the file once: %.1f ms" % read["real_time"],
                     find["real_time"] / read["real_time"], "within 2x"))
    console = load("machine_console_bench")
    write, copy = console.get("BM_ConsoleWrite"), console.get("BM_MemcpySameBytes")
    if write and copy:
        rows.append(("console interpreter, inner loop", "%.0f MB/s" % (write["bytes_per_second"] / 1e6),
                     "memcpy: %.0f MB/s" % (copy["bytes_per_second"] / 1e6),
                     write["real_time"] / copy["real_time"], "(inner part)"))
    scrolling = console.get("BM_ConsoleWriteScrolling")
    if scrolling and copy:
        rows.append(("console, 1 MB of scrolling lines", "%.0f MB/s" % (scrolling["bytes_per_second"] / 1e6),
                     "memcpy: %.0f MB/s" % (copy["bytes_per_second"] / 1e6),
                     copy["bytes_per_second"] / scrolling["bytes_per_second"], "(inner part)"))
    return rows


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    json_dir = sys.argv[2] if len(sys.argv) > 2 else None
    found = programs(sys.argv[1], "door_process_bench")
    if found is None:
        return 1
    binary, printer = found

    rows = []
    cpu, wakes = idle(binary, True, at_bank_prompt)
    rows.append(("idle 10 s at the bank's prompt", "%.2f ms CPU, %d wake-ups" % (cpu, wakes),
                 "0 (a polling door: 10,000 ms)", cpu / (IDLE_SECONDS * 1e3),
                 "<= 4 ms and 4 wake-ups"))
    cpu, wakes = idle(binary, False, at_framework_prompt)
    rows.append(("idle 10 s at a framework prompt", "%.2f ms CPU, %d wake-ups" % (cpu, wakes),
                 "0 (a polling door: 10,000 ms)", cpu / (IDLE_SECONDS * 1e3),
                 "<= 10 ms and 10 wake-ups"))
    door_ms, print_ms, door_cpu_ms, print_cpu_ms = start_to_menu(binary, printer)
    rows.append(("start to the menu prompt (quickest of %d)" % STARTS, "%.2f ms" % door_ms,
                 "printing the same bytes: %.2f ms" % print_ms, door_ms / print_ms, "within 1.1x"))
    rows.append(("CPU time of the start to the menu prompt (quickest of %d)" % STARTS,
                 "%.2f ms" % door_cpu_ms, "printing the same bytes: %.2f ms" % print_cpu_ms,
                 door_cpu_ms / print_cpu_ms, "within 1.1x"))
    door_ms, anchors, size, console_bytes = display_file(binary, printer)
    how = min(anchors, key=anchors.get)
    rows.append(("1 MB ANSI display file to caller and console", "%.1f ms" % door_ms,
                 "copying the %d bytes %s: %.1f ms (%s: %.1f ms)"
                 % (size, how, anchors[how], *[(k, v) for k, v in anchors.items() if k != how][0]),
                 door_ms / anchors[how], "within 1.5x"))
    utf8_ansi_ms = quickest_show(binary, ansi_megabyte(), ["/UTF8"])
    rows.append(("the same file with /UTF8", "%.1f ms" % utf8_ansi_ms,
                 "copying it %s: %.1f ms" % (how, anchors[how]), utf8_ansi_ms / anchors[how],
                 "within 2x"))
    art = cp437_megabyte()
    cp437_ms = quickest_show(binary, art, [])
    utf8_ms = quickest_show(binary, art, ["/UTF8"])
    # The UTF-8 caller gets more bytes for the same screen: the aim is to
    # cost no more than the longer output does.
    utf8_size = len(art.decode("cp437").encode("utf-8"))
    rows.append(("1 MB display file of PC characters to a UTF-8 caller", "%.1f ms" % utf8_ms,
                 "the same to a CP437 caller: %.1f ms" % cp437_ms, utf8_ms / cp437_ms,
                 "within %.2fx (%d bytes in UTF-8)" % (utf8_size / len(art), utf8_size)))
    door_kib, print_kib = peak_memory(binary, printer)
    rows.append(("peak memory of a remote session", "%.2f MB" % (door_kib / 1024),
                 "door_print: %.2f MB" % (print_kib / 1024), door_kib / print_kib, "<= 2 MB"))
    rows += google_figures(json_dir)

    print("| measure | door | anchor | ratio | aim |")
    print("|---|---|---|---|---|")
    for what, door, anchor, ratio, aim in rows:
        print(f"| {what} | {door} | {anchor} | {ratio:.4g} | {aim} |")
    print(f"(console received {console_bytes} bytes while the display file ran)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
