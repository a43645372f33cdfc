#!/usr/bin/env python3
"""Many nodes on one machine: N sessions (200 unless given) started at once,
each on its own pty, all in one door directory (one tempora.dat, one set of
display files, a configuration and a node directory per node). Each caller
deposits, plays the three games and quits. Measured:

- the time from the first spawn until every menu prompt is up, and until
  the slowest session has ended;
- the CPU time of all sessions together (user and system, from wait4);
- their memory together while all of them are at the menu (each waits
  there until the last menu is up): the sum of the proportional set sizes
  (Pss, /proc/PID/smaps_rollup, which shares a page out among the
  processes mapping it) and of the resident sets (Rss);
- errors: a session that did not reach a prompt, ended with a status other
  than 0, or wrote to its standard error; and the account file afterwards
  (one record per caller, each with the deposit).

It is run twice on the same directory: first calls (every caller is new, so
each start appends a record under the file's lock) and second calls (every
caller has a record). The anchor is N copies of bench/door_print started at
once, each printing the bytes its session received.

Usage: door_nodes_bench.py BUILD_DIR [NODES]
"""
import os
import pty
import select
import shutil
import signal
import struct
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from door_bench_shared import PAUSE, PROMPT, SOURCE, door_sys, programs, set_size  # noqa: E402

RECORD = 56
# The caller's keys after the menu, each answered by the pause prompt: a
# deposit of 10 minutes, the race, the slot machine, the number draw.
STEPS = (b"D10\r", b" R5\r3", b" S5\r", b" L2\r1234\r")


class DoorDirectory:
    def __init__(self, nodes):
        self.dir = tempfile.mkdtemp(prefix="tempora-nodes-")
        for name in ("main.ans", "main.bbs", "payoff.ans", "payoff.bbs", "slotmach.ans"):
            shutil.copy(os.path.join(SOURCE, "data", name), self.dir)
        self.nodes = nodes
        for n in range(1, nodes + 1):
            node_dir = os.path.join(self.dir, "node%d" % n)
            os.makedirs(os.path.join(node_dir, "nwork"))
            with open(os.path.join(self.dir, "node%d.cfg" % n), "wb") as f:
                f.write(b"node%d/DOOR.SYS\r\nBench BBS\r\nSysop\r\nBench\r\n300\r\n10\r\n60\r\n60\r\nS\r\n"
                        % n)

    def reset_drop_files(self):
        for n in range(1, self.nodes + 1):
            node_dir = os.path.join(self.dir, "node%d" % n)
            lines = door_sys(node_dir, True).decode("latin-1").split("\r\n")
            lines[3] = str(n)  # the node number, as each node's BBS writes it
            lines[9] = "Node Caller %d" % n
            with open(os.path.join(node_dir, "DOOR.SYS"), "wb") as f:
                f.write("\r\n".join(lines).encode("latin-1"))

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class Session:
    """One program on a pty of its own, spawned in the current directory.
    posix_spawn (a vfork and an exec) rather than subprocess: 200 of them
    start in a fraction of the time, so that the figures show the programs
    more than this script."""

    def __init__(self, argv, steps, stderr_path):
        self.master, slave = pty.openpty()
        set_size(self.master)
        self.stderr = open(stderr_path, "wb")
        self.pid = os.posix_spawn(argv[0], argv, os.environ, setsid=True, file_actions=[
            (os.POSIX_SPAWN_DUP2, slave, 0), (os.POSIX_SPAWN_DUP2, slave, 1),
            (os.POSIX_SPAWN_DUP2, self.stderr.fileno(), 2)])
        os.close(slave)
        self.buf = bytearray()
        self.searched = 0
        self.steps = list(steps) if steps is not None else None
        self.waiting_for = PROMPT if steps is not None else None
        self.menu_at = None
        self.error = None
        self.ended_at = None
        self.cpu = 0.0

    def on_output(self, now):
        """Reads what is there; sends the next keys when a prompt is up.
        False when the line has closed."""
        try:
            data = os.read(self.master, 1 << 16)
        except OSError:
            data = b""
        if not data:
            return False
        self.buf += data
        if self.waiting_for is None:
            return True
        found = self.buf.find(self.waiting_for, max(0, self.searched - len(self.waiting_for)))
        self.searched = len(self.buf)
        if found < 0:
            return True
        self.searched = found + len(self.waiting_for)
        if self.menu_at is None:
            # The first keys wait until every menu is up (release()).
            self.menu_at = now
            self.waiting_for = None
            return True
        self.send_next()
        return True

    def release(self):
        """Every menu is up: the caller starts on its keys."""
        self.send_next()

    def send_next(self):
        if self.steps:
            os.write(self.master, self.steps.pop(0))
            self.waiting_for = PAUSE
        else:
            os.write(self.master, b" Q")
            self.waiting_for = None


def run_all(sessions, started, timeout=120):
    """Serves every session's output until every line has closed; reaps each
    process with its CPU time."""
    open_fds = {s.master: s for s in sessions}
    deadline = time.monotonic() + timeout
    pss_at_menu = None
    while open_fds:
        if time.monotonic() > deadline:
            for s in open_fds.values():
                s.error = "timed out waiting for %r" % s.waiting_for
                os.kill(s.pid, signal.SIGKILL)
            break
        ready, _, _ = select.select(list(open_fds), [], [], 1.0)
        now = time.perf_counter()
        for fd in ready:
            s = open_fds[fd]
            if not s.on_output(now):
                del open_fds[fd]
                os.close(fd)
        if pss_at_menu is None and all(s.menu_at is not None or s.steps is None for s in sessions):
            pss_at_menu = memory_of(sessions)
            for s in sessions:
                if s.steps is not None:
                    s.release()
    for s in sessions:
        _, status, usage = os.wait4(s.pid, 0)
        s.ended_at = time.perf_counter()
        s.cpu = usage.ru_utime + usage.ru_stime
        s.stderr.close()
        if s.error is None and status != 0:
            s.error = "exit status %d" % os.waitstatus_to_exitcode(status)
        if s.error is None and s.steps:
            s.error = "ended before its keys were all sent"
    return pss_at_menu


def memory_of(sessions):
    """(Pss, Rss) in KiB of the running sessions together."""
    pss = rss = 0
    for s in sessions:
        try:
            with open("/proc/%d/smaps_rollup" % s.pid) as f:
                for line in f:
                    if line.startswith("Pss:"):
                        pss += int(line.split()[1])
                    elif line.startswith("Rss:"):
                        rss += int(line.split()[1])
        except OSError:
            pass
    return pss, rss


def spawn_all(make):
    """The sessions make() gives, spawned in the door directory; the time
    they started and the time the last one was spawned."""
    here = os.getcwd()
    os.chdir(make.directory)
    try:
        started = time.perf_counter()
        sessions = make()
        return sessions, started, time.perf_counter()
    finally:
        os.chdir(here)


def door_round(binary, directory, nodes):
    directory.reset_drop_files()

    def make():
        # Unpaced, as the crowd bench runs: the figures are the door's own
        # work, not the serial line's pace of the games.
        return [Session([binary, "node%d.cfg" % n, "/PACE=0"], STEPS,
                        os.path.join(directory.dir, "node%d" % n, "stderr"))
                for n in range(1, nodes + 1)]
    make.directory = directory.dir
    sessions, started, spawned = spawn_all(make)
    memory = run_all(sessions, started)
    errors = [s.error for s in sessions if s.error]
    for n in range(1, nodes + 1):
        if os.path.getsize(os.path.join(directory.dir, "node%d" % n, "stderr")) > 0:
            errors.append("node %d wrote to its standard error" % n)
    return {
        "spawn": spawned - started,
        "menus": max(s.menu_at for s in sessions if s.menu_at) - started,
        "slowest": max(s.ended_at for s in sessions) - started,
        "cpu": sum(s.cpu for s in sessions),
        "pss": memory[0] if memory else 0,
        "rss": memory[1] if memory else 0,
        "errors": errors,
        "bytes": [bytes(s.buf) for s in sessions],
    }


def print_round(printer, directory, captured):
    paths = []
    for n, data in enumerate(captured, 1):
        path = os.path.join(directory.dir, "node%d" % n, "session-bytes")
        with open(path, "wb") as f:
            f.write(data)
        paths.append(path)
    def make():
        return [Session([printer, p], None, os.devnull) for p in paths]
    make.directory = directory.dir
    sessions, started, _ = spawn_all(make)
    run_all(sessions, started)
    return {
        "slowest": max(s.ended_at for s in sessions) - started,
        "cpu": sum(s.cpu for s in sessions),
    }


def check_accounts(directory, nodes, deposits):
    with open(os.path.join(directory.dir, "tempora.dat"), "rb") as f:
        data = f.read()
    problems = []
    if len(data) != nodes * RECORD:
        problems.append("tempora.dat holds %d bytes, not %d records" % (len(data), nodes))
    names = {}
    for i in range(0, len(data) - RECORD + 1, RECORD):
        name = data[i:i + 40].rstrip(b" ").decode("latin-1")
        (balance,) = struct.unpack_from("<h", data, i + 40)
        names[name] = balance
    for n in range(1, nodes + 1):
        balance = names.get("Node Caller %d" % n)
        if balance != 10 * deposits:
            problems.append("Node Caller %d has balance %r, not %d" % (n, balance, 10 * deposits))
    return problems


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    nodes = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    found = programs(sys.argv[1], "door_nodes_bench")
    if found is None:
        return 1
    binary, printer = found
    directory = DoorDirectory(nodes)
    status = 0
    try:
        rows = []
        for deposits, what in ((1, "first calls"), (2, "second calls")):
            door = door_round(binary, directory, nodes)
            anchor = print_round(printer, directory, door["bytes"])
            problems = door["errors"] + check_accounts(directory, nodes, deposits)
            if problems:
                status = 1
            rows.append((what, door, anchor, problems))
        print("| %d nodes at once | every menu up | slowest session | CPU, all | Pss at the menu, all"
              " (Rss) | %d printers: slowest, CPU | ratio: slowest, CPU | errors |" % (nodes, nodes))
        print("|---|---|---|---|---|---|---|---|")
        for what, door, anchor, problems in rows:
            print("| %s | %.0f ms | %.0f ms | %.0f ms | %.1f MB (%.1f MB) | %.0f ms, %.0f ms"
                  " | %.2f, %.2f | %s |"
                  % (what, door["menus"] * 1e3, door["slowest"] * 1e3, door["cpu"] * 1e3,
                     door["pss"] / 1024, door["rss"] / 1024, anchor["slowest"] * 1e3,
                     anchor["cpu"] * 1e3, door["slowest"] / anchor["slowest"],
                     door["cpu"] / max(anchor["cpu"], 1e-9), "; ".join(problems[:3]) or "none"))
        print("(starting the %d processes from this script took %.0f ms of each round)"
              % (nodes, rows[-1][1]["spawn"] * 1e3))
    finally:
        directory.remove()
    return status


if __name__ == "__main__":
    sys.exit(main())
