#!/usr/bin/env python3
"""Callers started together: 1, 20, 50 and 200 sessions at once on one door
directory, on a small account file and on one of 1,000,000 other callers'
records, each session against one session alone on the same files and
against two anchors run in the same bench, in turn with the sessions:

- printers: as many bench/door_print processes at once, each printing the
  bytes its session received (what the pty and the processes cost);
- flushers: as many bench/door_sync processes at once, each writing and
  flushing a record as many times as a session flushes (what the disk
  costs). The count is taken from one session under strace (fdatasync and
  fsync calls), or 14 where strace is missing.

Each caller is a returning one (a first round of 200 new callers, measured
too, gives every caller a record), deposits 10 minutes, plays the race, the
slot machine and the number draw, and quits (door_nodes_bench.py's
session). Every count of sessions runs REPEATS times, interleaved with its
anchors; the quickest of each is kept (on a shared machine the slower runs
measure the other work).

Also: the slowest of 49 starts made while node 1's deposit runs a route
program that takes 4 s (/TIME=EXEC:), from each spawn to its menu; and the
CPU time from the start to the menu prompt with the sysop's
console (/CONSOLE= on a second pty, drawn by ncurses) against the same start
without one, the quickest of CONSOLE_STARTS runs of each, interleaved.

Nothing lost: after the rounds every caller has one record holding every
deposit of its sessions, the journal holds four lines for every session of
every caller, and `tempora-accounts check` finds nothing.

Usage: door_crowd_bench.py BUILD_DIR [LARGE_RECORDS]
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import door_nodes_bench as nodes  # noqa: E402
from door_bench_shared import PROMPT, programs  # noqa: E402
from door_process_bench import Node, Running, task_stats  # noqa: E402

COUNTS = (1, 20, 50, 200)
REPEATS = int(os.environ.get("TEMPORA_BENCH_REPEATS", "3"))
CONSOLE_STARTS = 11
JOURNAL_LINES_PER_SESSION = 4  # a deposit and three games
FALLBACK_SYNCS = 14


# The games' frames unpaced (/PACE=0): the bench measures the door, not the
# pace of a serial line that the frames keep by default.
DOOR_OPTIONS = ["/PACE=0"]


def door_round(binary, directory, count):
    """door_nodes_bench's round of `count` sessions, with DOOR_OPTIONS."""
    directory.reset_drop_files()

    def make():
        return [nodes.Session([binary, "node%d.cfg" % n] + DOOR_OPTIONS, nodes.STEPS,
                              os.path.join(directory.dir, "node%d" % n, "stderr"))
                for n in range(1, count + 1)]
    make.directory = directory.dir
    sessions, started, _ = nodes.spawn_all(make)
    nodes.run_all(sessions, started)
    errors = [s.error for s in sessions if s.error]
    for n in range(1, count + 1):
        if os.path.getsize(os.path.join(directory.dir, "node%d" % n, "stderr")) > 0:
            errors.append("node %d wrote to its standard error" % n)
    return {
        "menus": max([s.menu_at for s in sessions if s.menu_at] or [float("nan")]) - started,
        "slowest": max(s.ended_at for s in sessions) - started,
        "cpu": sum(s.cpu for s in sessions),
        "errors": errors,
        "bytes": [bytes(s.buf) for s in sessions],
    }


def filler_records(count):
    """count valid records of callers who are not the bench's."""
    out = bytearray()
    for i in range(count):
        name = ("Filler Caller %07d" % i).ljust(40).encode("latin-1")
        out += name + struct.pack("<h", 5) + b"01-01-2026" + struct.pack("<hh", 0, 0)
    return bytes(out)


def spawn_sync_round(syncer, directory, count, syncs):
    paths = [os.path.join(directory.dir, "node%d" % n, "sync-anchor") for n in range(1, count + 1)]
    started = time.perf_counter()
    procs = [subprocess.Popen([syncer, p, str(syncs)]) for p in paths]
    for p in procs:
        p.wait()
    slowest = time.perf_counter() - started
    bad = [p.returncode for p in procs if p.returncode != 0]
    return {"slowest": slowest, "errors": ["door_sync failed"] if bad else []}


def syncs_of_a_session(binary, directory):
    """fdatasync and fsync calls of node 1's session, under strace."""
    strace = shutil.which("strace")
    if strace is None:
        return FALLBACK_SYNCS, False
    out = os.path.join(directory.dir, "strace.out")
    directory.reset_drop_files()

    def make():
        return [nodes.Session([strace, "-f", "-qq", "-e", "trace=fdatasync,fsync", "-o", out,
                               binary, "node1.cfg"] + DOOR_OPTIONS, nodes.STEPS, os.devnull)]
    make.directory = directory.dir
    sessions, started, _ = nodes.spawn_all(make)
    nodes.run_all(sessions, started)
    if sessions[0].error:
        return FALLBACK_SYNCS, False
    with open(out) as f:
        count = sum(1 for line in f if "fdatasync(" in line or "fsync(" in line)
    os.remove(out)
    return count, True


def check_everything(directory, build, sessions_of, filler):
    """Problems found: records, balances, journal lines, the account tool."""
    problems = []
    with open(os.path.join(directory.dir, "tempora.dat"), "rb") as f:
        data = f.read()
    callers = {}
    for i in range(filler * nodes.RECORD, len(data) - nodes.RECORD + 1, nodes.RECORD):
        name = data[i:i + 40].rstrip(b" ").decode("latin-1")
        (balance,) = struct.unpack_from("<h", data, i + 40)
        callers.setdefault(name, []).append(balance)
    if len(data) != (filler + len(sessions_of)) * nodes.RECORD:
        problems.append("tempora.dat holds %d bytes, not %d records"
                        % (len(data), filler + len(sessions_of)))
    lines = {}
    try:
        with open(os.path.join(directory.dir, "tempora.log"), "rb") as f:
            for line in f:
                text = line.decode("latin-1")
                at = text.find("Node Caller ")
                if at >= 0:
                    rest = text[at + len("Node Caller "):].split()
                    if rest and rest[0].isdigit():
                        lines[int(rest[0])] = lines.get(int(rest[0]), 0) + 1
    except OSError:
        problems.append("no tempora.log")
    for n, count in sorted(sessions_of.items()):
        name = "Node Caller %d" % n
        found = callers.get(name, [])
        if len(found) != 1:
            problems.append("%s has %d records" % (name, len(found)))
        elif found[0] != 10 * count:
            problems.append("%s has balance %d, not %d" % (name, found[0], 10 * count))
        if lines.get(n, 0) != JOURNAL_LINES_PER_SESSION * count:
            problems.append("%s has %d journal lines, not %d"
                            % (name, lines.get(n, 0), JOURNAL_LINES_PER_SESSION * count))
    tool = os.path.join(build, "tempora-accounts")
    if os.access(tool, os.X_OK):
        run = subprocess.run([tool, "--file", os.path.join(directory.dir, "tempora.dat"), "check"],
                             capture_output=True, text=True)
        if run.returncode != 0:
            problems.append("tempora-accounts check: " + run.stdout.strip().splitlines()[-1])
    else:
        problems.append("tempora-accounts not built: the check did not run")
    return problems


def crowd(binary, printer, syncer, build, filler):
    directory = nodes.DoorDirectory(max(COUNTS))
    try:
        # Limits far above what the rounds deposit, so that every session's
        # deposit is taken and can be looked for afterwards.
        for n in range(1, max(COUNTS) + 1):
            with open(os.path.join(directory.dir, "node%d.cfg" % n), "wb") as f:
                f.write(b"node%d/DOOR.SYS\r\nBench BBS\r\nSysop\r\nBench\r\n30000\r\n10\r\n"
                        b"30000\r\n30000\r\nS\r\n" % n)
        if filler:
            with open(os.path.join(directory.dir, "tempora.dat"), "wb") as f:
                f.write(filler_records(filler))
        sessions_of = {}
        first = door_round(binary, directory, max(COUNTS))
        for n in range(1, max(COUNTS) + 1):
            sessions_of[n] = 1
        syncs, counted = syncs_of_a_session(binary, directory)
        sessions_of[1] += 1
        best = {}
        errors = list(first["errors"])
        for _ in range(REPEATS):
            for count in COUNTS:
                door = door_round(binary, directory, count)
                for n in range(1, count + 1):
                    sessions_of[n] += 1
                printers = nodes.print_round(printer, directory, door["bytes"])
                flushers = spawn_sync_round(syncer, directory, count, syncs)
                errors += door["errors"] + flushers["errors"]
                measured = {"door": door["slowest"], "menus": door["menus"], "cpu": door["cpu"],
                            "print": printers["slowest"], "sync": flushers["slowest"]}
                row = best.setdefault(count, dict(measured))
                for key, value in measured.items():
                    row[key] = min(row[key], value)
        errors += check_everything(directory, build, sessions_of, filler)
        return first, best, syncs, counted, errors
    finally:
        directory.remove()


def starts_beside_a_slow_route(binary, count=50, seconds=4):
    """The slowest of count - 1 starts, from each spawn to its menu prompt,
    made while node 1's deposit runs a route program that takes `seconds`
    (/TIME=EXEC:): what that change holds must not hold the others."""
    directory = nodes.DoorDirectory(count)
    try:
        door_round(binary, directory, count)  # every caller has a record
        directory.reset_drop_files()
        program = os.path.join(directory.dir, "slow-time-program")
        with open(program, "w") as f:
            f.write("#!/bin/sh\nsleep %d\nexit 0\n" % seconds)
        os.chmod(program, 0o755)
        slow = Running([binary, "node1.cfg", "/PACE=0", "/TIME=EXEC:" + program], directory.dir)
        slow.read_until(PROMPT)
        slow.send(b"D10\r")
        time.sleep(0.5)  # into the program by now
        others = [Running([binary, "node%d.cfg" % n, "/PACE=0"], directory.dir)
                  for n in range(2, count + 1)]
        worst = max(r.read_until(PROMPT, timeout=seconds * 10) - r.started for r in others)
        for r in others:
            r.send(b"Q")
            r.read_to_end()
            r.finish()
        slow.read_until(b"Press <ANY> key", timeout=seconds * 5)
        slow.send(b" Q")
        slow.read_to_end()
        slow.finish()
        return worst
    finally:
        directory.remove()


def console_cpu(binary):
    """The quickest CPU time (ms) from the start to the menu prompt without
    and with the sysop's console, interleaved."""
    node = Node()
    try:
        plain, console = [], []
        for _ in range(CONSOLE_STARTS):
            for into, with_console in ((plain, False), (console, True)):
                node.reset()
                door = Running([binary, "door.cfg"], node.dir, console=with_console)
                door.read_until(PROMPT)
                time.sleep(0.01)  # into its wait for a key
                into.append(task_stats(door.proc.pid)[0] / 1e6)
                door.send(b"Q")
                door.read_to_end()
                door.finish()
        return min(plain), min(console)
    finally:
        node.remove()


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build = sys.argv[1]
    large = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    found = programs(build, "door_crowd_bench")
    if found is None:
        return 1
    binary, printer = found
    syncer = os.path.abspath(os.path.join(build, "bench", "door_sync"))
    if not os.access(syncer, os.X_OK):
        print("door_crowd_bench: %s is missing" % syncer)
        return 1
    status = 0
    print("load average at the start: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    for filler, what in ((0, "small account file"), (large, "%d other records" % large)):
        first, best, syncs, counted, errors = crowd(binary, printer, syncer, build, filler)
        alone = best[1]
        print("\n%s: %d new callers at once, slowest %.0f ms; %d flushes a session (%s)"
              % (what, max(COUNTS), first["slowest"] * 1e3, syncs,
                 "strace" if counted else "not counted: no strace"))
        print("| callers at once | slowest session | ratio to one alone | every menu up"
              " | CPU, all | printers: slowest, ratio to one | flushers: slowest, ratio to one"
              " | door / printers | door / flushers |")
        print("|---|---|---|---|---|---|---|---|---|")
        for count in COUNTS:
            row = best[count]
            print("| %d | %.1f ms | %.2f | %.1f ms | %.0f ms | %.1f ms, %.2f | %.1f ms, %.2f"
                  " | %.2f | %.2f |"
                  % (count, row["door"] * 1e3, row["door"] / alone["door"], row["menus"] * 1e3,
                     row["cpu"] * 1e3, row["print"] * 1e3, row["print"] / alone["print"],
                     row["sync"] * 1e3, row["sync"] / alone["sync"], row["door"] / row["print"],
                     row["door"] / row["sync"]))
        ratio = best[50]["door"] / alone["door"]
        print("aim: the slowest of 50 within 8x of one alone: %.2f (%s)"
              % (ratio, "met" if ratio <= 8 else "not met"))
        print("nothing lost: %s" % ("; ".join(errors[:5]) if errors else "every record, deposit and"
                                    " journal line present, tempora-accounts check clean"))
        if errors:
            status = 1
    worst = starts_beside_a_slow_route(binary)
    print("\n49 starts while node 1's deposit runs a 4 s /TIME=EXEC: program: the slowest"
          " reached its menu %.0f ms after its spawn (aim: not held by the program)" % (worst * 1e3))
    plain, console = console_cpu(binary)
    print("\nstart to the menu, CPU: %.2f ms without a console, %.2f ms with /CONSOLE=: %.2fx"
          " (aim: within 3x)" % (plain, console, console / plain))
    print("load average at the end: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    return status


if __name__ == "__main__":
    sys.exit(main())
