#!/usr/bin/env python3
"""Soak test: many door processes at once on one account file and one
exchange file.

Each node is one caller on a pty of its own, running the built door again
and again for as long as the soak lasts. A scripted caller deposits,
withdraws and plays at random, and now and then hangs up after a random
number of received bytes, has the door killed (SIGKILL) at a random
moment, or ends it at a random moment with SIGTERM or SIGHUP, as a BBS
hangs up on a door. The driver keeps what each caller saw on the screen. Afterwards it
checks the files the doors left:

- tempora.dat: whole 56-byte records, one per caller, the daily counters
  cancelling, each balance equal to the sum of that caller's accepted
  transactions as the screens showed them. A transaction whose answer the
  caller never saw (a cut after the amount was typed) may have gone either
  way: the next balance the caller sees, or the file, says which.
- tempora.log (the door's journal): for every caller, the lines in the order
  of that caller's transactions, each one as the screen showed it; a line
  for a transaction or play whose answer the caller never saw tells its
  outcome, its absence that it never happened; no other line.
- nwork/doors.tmp: its total equal to the sum of every change of the
  callers' time: the deposits and withdrawals in the balances, and the game
  results the screens showed or the journal told. About once a second all
  nodes wait between two sessions (a quiet moment) while the driver notes
  the total and every balance, and each stretch between two quiet moments
  is checked on its own. A door killed between two of its writes leaves
  its intent record, which the next session on any node completes; a quiet
  moment that falls before that sees one write without the other, so a
  stretch may be off by what such a killed transaction or play could have
  done, and by nothing else; the summary counts the stretches that needed
  it.
- the same caller on two nodes at once (--twins pairs of nodes share one
  caller): neither node's screens can account for the balance, which the
  other node changes too, so the journal is that caller's history: replayed
  in its order, every line's balance follows from the one before and the
  last is the file's; every answer either node's screens showed is in it,
  and every other line stands for a transaction or play whose answer was
  never seen; no day's limit is passed at any line.
- every session that ended normally, by a hang-up or by SIGTERM or SIGHUP
  rewrote its drop file and exited with 0 within seconds (5 s after a
  signal); no door is left running.
- ARCHWY.ERR: no line (the soak injects no fault that the door reports).

Prints one summary line and exits 1 on any mismatch.
"""
import argparse
import os
import pty
import random
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

RECORD_SIZE = 56
EXCHANGE_SIZE = 42
MAX_BALANCE = 1000
MAX_WAGER = 10
MAX_PER_DAY = 200
MINUTES_LEFT = 240

PROMPT = re.compile(rb"Time-Rem:\s*(-?\d+)\x1b\[0;1;32m-----Enter Option: ")
PAUSE = re.compile(rb"Press <ANY> key to continue\.\.\.")
EXHAUSTED = re.compile(rb"You have exhausted on-line time for today!")
DEPOSIT_ASK = re.compile(rb"Enter Amount to Deposit: ")
WITHDRAW_ASK = re.compile(rb"Enter Amount to Withdraw: ")
WAGER_ASK = re.compile(rb"Enter your wager\(max=\s*\d+\), or 0 to quit: ")
CAR_ASK = re.compile(rb"-minute bet on which car\(1-5\)\? ")
GUESS_ASK = re.compile(rb"Enter a 4 digit number \(Wager is\s*\d+ mins\): ")
BALANCE = re.compile(rb"Your current Balance is\s*(-?\d+) minutes\.")
WON = re.compile(rb"You have WON\s*(\d+) minutes!")
LOST = re.compile(rb"Sorry, you have lost your\s*(\d+) minute wager")
JOURNAL_LINE = re.compile(
    r"\d\d-\d\d-\d{4} \d\d:\d\d:\d\d node -?\d+ "
    r"(?:(?P<bank>deposit|withdrawal) (?P<amount>-?\d+)"
    r"|(?P<game>race|slots|numbers) wager (?P<wager>\d+) result (?P<result>-?\d+))"
    r" balance (?P<balance>-?\d+) remaining -?\d+(?: route \S+)? caller (?P<caller>.*)")

# What a play can do to the caller's time, by its wager.
GAME_RESULTS = {
    "race": lambda w: {-w, 4 * w},
    "slots": lambda w: {-w} | {w * (m - 1) for m in (2, 4, 8, 16, 32, 64)},
    "numbers": lambda w: {-w} | {w * (m - 1) for m in (2, 4, 8, 16)},
}

DOOR_ENV_NAMES = ("PCBDAT", "PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID", "IRQ")


class LineGone(Exception):
    """The door closed its side of the line (it ended)."""


# Hang-ups that a BBS sends as a signal; the door must end as on a carrier
# loss.
SIGNAL_PLANS = {"sigterm": signal.SIGTERM, "sighup": signal.SIGHUP}


class CutNow(Exception):
    """The driver's plan says: hang up or kill the door now."""


class Mismatch(Exception):
    pass


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("latin-1")


class Event:
    """One transaction or play as the caller's screen showed it.

    kind: deposit, withdrawal, race, slots or numbers; change: the change of
    the balance (bank) or of the caller's time (games) when it was seen,
    None when the caller never saw the answer; applied: whether a seen bank
    transaction was accepted."""

    def __init__(self, kind, amount=None, wager=None, sign=0):
        self.kind = kind
        self.amount = amount
        self.sign = sign  # what the amount does to the balance
        self.wager = wager
        self.seen = False
        self.change = None
        self.cut = None  # "hang-up" or "killed" when the answer was never seen
        self.epoch = 0  # the stretch between two quiet moments it fell in
        self.told = None  # for an unseen play: the result its journal line tells
        self.applied = False  # for an unseen deposit or withdrawal: the balance has it

    def is_game(self):
        return self.kind in GAME_RESULTS

    def expects_line(self):
        """A seen event that must have a journal line."""
        return self.seen and self.change is not None and (self.is_game() or self.change != 0)

    def matches(self, line):
        if self.is_game():
            if line.get("game") != self.kind or int(line["wager"]) != self.wager:
                return False
            result = int(line["result"])
            if self.seen:
                return result == self.change
            return result in GAME_RESULTS[self.kind](self.wager)
        if line.get("bank") != self.kind or self.amount is None:
            return False
        return int(line["amount"]) == self.amount


class CallerState:
    """One caller's sessions, in order: the events, and the balance the
    screens account for so far. A twin is one caller on two nodes at once:
    its screens show balances the other node moved too, so they are only
    noted, and the journal is checked instead (Soak.check_twin)."""

    def __init__(self, name, twin=False):
        self.name = name
        self.twin = twin
        self.events = []
        self.expected = 0
        self.doubts = []  # bank events whose answer was never seen: maybe applied
        self.seen_balances = []
        self.sessions = 0

    def reconcile(self, balance):
        """A balance seen on the screen or in the file settles every doubt."""
        if self.twin:
            self.seen_balances.append(balance)
            self.doubts = []
            return
        diff = balance - self.expected
        sums = {0: []}
        for e in self.doubts:
            for total, picked in list(sums.items()):
                sums.setdefault(total + e.sign * e.amount, picked + [e])
        if diff not in sums:
            raise Mismatch(f"balance {balance}, the screens account for {self.expected}"
                           f" (unseen amounts {[e.sign * e.amount for e in self.doubts]})")
        for e in sums[diff]:
            e.applied = True
        self.expected = balance
        self.doubts = []


class Soak:
    def __init__(self, args):
        self.args = args
        self.bin = os.path.abspath(args.bin)
        self.work = tempfile.mkdtemp(prefix="tempora-soak-")
        self.door_dir = os.path.join(self.work, "door")
        self.bbs_dir = os.path.join(self.work, "bbs")
        os.makedirs(self.door_dir)
        os.makedirs(os.path.join(self.bbs_dir, "nwork"))
        data = os.path.join(args.source, "data")
        for name in ("main.ans", "main.bbs", "payoff.ans", "payoff.bbs", "slotmach.ans"):
            shutil.copy(os.path.join(data, name), self.door_dir)
        with open(os.path.join(data, "demo", "DOOR.SYS"), "rb") as f:
            self.door_sys_template = f.read().decode("latin-1").split("\r\n")[:-1]
        self.lock = threading.Lock()
        self.mismatches = []
        self.counts = dict(sessions=0, transactions=0, refused=0, plays=0, hangups=0, kills=0,
                           signals=0, unseen=0, quits=0, exhausted=0)
        # The node's caller; the first --twins pairs of nodes share one.
        self.callers = [CallerState(f"Soak Caller {n:02d}") for n in range(args.nodes)]
        for pair in range(min(args.twins, args.nodes // 2)):
            twin = CallerState(f"Soak Twin {pair:02d}", twin=True)
            self.callers[2 * pair] = self.callers[2 * pair + 1] = twin
        self.states = list(dict.fromkeys(self.callers))  # each caller once
        self.epoch = 0
        self.snapshots = []
        self.next_quiet = 0.0
        self.barrier = threading.Barrier(args.nodes, action=self.quiet_moment)
        self.explained = 0  # stretches with a door killed between two of its writes

    def count(self, key, n=1):
        with self.lock:
            self.counts[key] += n

    def mismatch(self, text):
        with self.lock:
            self.mismatches.append(text)

    def door_sys(self, caller):
        lines = list(self.door_sys_template)
        lines[9] = caller
        lines[17] = str(MINUTES_LEFT * 60)
        lines[18] = str(MINUTES_LEFT)
        lines[19] = "GR"
        lines[32] = self.bbs_dir
        return crlf(lines)

    def setup_node(self, node):
        os.makedirs(os.path.join(self.door_dir, f"node{node:02d}"))
        with open(os.path.join(self.door_dir, f"node{node:02d}.cfg"), "wb") as f:
            f.write(crlf([f"node{node:02d}/DOOR.SYS", "Soak BBS", "Sysop", "Soak",
                          str(MAX_BALANCE), str(MAX_WAGER), str(MAX_PER_DAY),
                          str(MAX_PER_DAY), "S"]))
        return os.path.join(self.door_dir, f"node{node:02d}", "DOOR.SYS")

    # ------------------------------------------------------------ one node
    def run_node(self, node, deadline):
        rng = random.Random(self.args.seed * 1000 + node)
        state = self.callers[node]
        drop_path = self.setup_node(node)
        try:
            while True:
                now = time.monotonic()
                if now >= self.next_quiet or now >= deadline:
                    # A quiet moment: every node between two sessions.
                    self.barrier.wait(timeout=120)
                    if now >= deadline:
                        return
                self.run_session(node, rng, state, drop_path)
        except threading.BrokenBarrierError:
            return
        except Mismatch as e:
            self.mismatch(f"node {node}: {e}")
        except Exception as e:  # a driver fault fails the soak too
            self.mismatch(f"node {node}: driver: {e!r}")
        self.barrier.abort()

    def quiet_moment(self):
        """Runs while every node waits: notes the exchange total and every
        balance, so that each stretch between two quiet moments is checked
        on its own."""
        self.snapshots.append((self.exchange_total(), self.balances()))
        self.epoch += 1
        self.next_quiet = time.monotonic() + self.args.quiet_every

    def exchange_total(self):
        path = os.path.join(self.bbs_dir, "nwork", "doors.tmp")
        if not os.path.exists(path):
            return 0
        with open(path, "rb") as f:
            return struct.unpack_from("<h", f.read().ljust(2, b"\0"), 0)[0]

    def balances(self):
        path = os.path.join(self.door_dir, "tempora.dat")
        if not os.path.exists(path):
            return {}
        with open(path, "rb") as f:
            data = f.read()
        return {data[at:at + 40].rstrip(b" ").decode("latin-1"):
                struct.unpack_from("<h", data, at + 40)[0]
                for at in range(0, len(data) - RECORD_SIZE + 1, RECORD_SIZE)}

    def run_session(self, node, rng, state, drop_path):
        with open(drop_path, "wb") as f:
            f.write(self.door_sys(state.name))
        inode_before = os.stat(drop_path).st_ino
        master, slave = pty.openpty()
        env = {k: v for k, v in os.environ.items() if k not in DOOR_ENV_NAMES}
        with open(os.path.join(self.work, f"node{node:02d}.stderr"), "ab") as log:
            # setsid -c: the pty becomes the door's controlling terminal, so a
            # hang-up reaches it as SIGHUP, as from a BBS's line.
            proc = subprocess.Popen(["setsid", "-c", self.bin, f"node{node:02d}.cfg"],
                                    stdin=slave, stdout=slave, stderr=log,
                                    cwd=self.door_dir, env=env, close_fds=True)
        os.close(slave)
        self.count("sessions")
        state.sessions += 1
        session = Session(self, rng, proc, master, state)
        try:
            ending = session.drive()
            try:
                # A BBS that hangs up with a signal kills the door 5 s later.
                code = proc.wait(timeout=5 if ending in SIGNAL_PLANS else 20)
            except subprocess.TimeoutExpired:
                where = self.where(proc.pid)
                proc.kill()
                proc.wait()
                raise Mismatch(f"door still running 20 s after its session ({ending}) in"
                               f" {session.doing}, last bytes {bytes(session.buf[-120:])!r}:"
                               f" {where}")
        finally:
            if not session.closed:
                os.close(master)
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        if ending == "killed":
            if code != -signal.SIGKILL:
                raise Mismatch(f"killed door exited with {code}")
            return
        if code != 0:
            raise Mismatch(f"door exited with {code} after {ending}")
        if os.stat(drop_path).st_ino == inode_before:
            raise Mismatch(f"drop file not rewritten after {ending}")
        with open(drop_path, "rb") as f:
            text = f.read()
        if not text.endswith(b"\r\n") or state.name.encode() not in text:
            raise Mismatch(f"drop file rewritten badly after {ending}: {text[:80]!r}")

    @staticmethod
    def where(pid):
        """What a stuck door is doing: its state, and its stack when gdb is
        there to read it."""
        parts = []
        try:
            with open(f"/proc/{pid}/stat") as f:
                parts.append("state " + f.read().split(") ")[1].split()[0])
            with open(f"/proc/{pid}/wchan") as f:
                parts.append("wchan " + f.read())
        except OSError:
            pass
        if shutil.which("gdb"):
            out = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "bt"],
                                 capture_output=True, text=True, timeout=60).stdout
            parts.append(" | ".join(l for l in out.splitlines() if l.startswith("#")))
        return "; ".join(parts)

    # ------------------------------------------------------------ the checks
    def read_journal(self):
        lines = {}
        path = os.path.join(self.door_dir, "tempora.log")
        if not os.path.exists(path):
            return lines
        with open(path, "rb") as f:
            for raw in f.read().decode("latin-1").split("\n"):
                if not raw:
                    continue
                m = JOURNAL_LINE.fullmatch(raw)
                if not m:
                    self.mismatches.append(f"journal line {raw!r}")
                    continue
                lines.setdefault(m["caller"], []).append(m.groupdict())
        return lines

    def align(self, state, lines):
        """Matches the caller's events with its journal lines in order; an
        unseen event takes a line or none; an unseen play that takes one
        learns its result from it. Raises Mismatch."""
        m = len(lines)
        # levels[i]: for each line index j reachable before event i, the j
        # it came from (and whether event i-1 took line j-1).
        reachable = {0: None}
        levels = []
        for i, e in enumerate(state.events):
            following = {}
            for j in reachable:
                takes = j < m and e.matches(lines[j])
                if e.seen and e.expects_line():
                    if takes:
                        following.setdefault(j + 1, (j, True))
                elif e.seen:
                    following.setdefault(j, (j, False))
                else:
                    following.setdefault(j, (j, False))
                    if takes:
                        following.setdefault(j + 1, (j, True))
            if not following:
                j = max(reachable)
                got = lines[j] if j < m else "no more lines"
                raise Mismatch(f"journal: event {i} ({e.kind} {e.amount or e.wager}"
                               f" -> {e.change}) against {got}")
            levels.append(following)
            reachable = following
        if m not in reachable:
            raise Mismatch(f"journal: lines from {max(reachable)} on stand for no event:"
                           f" {lines[max(reachable)]}")
        j = m
        for i in range(len(state.events) - 1, -1, -1):
            previous, took = levels[i][j]
            e = state.events[i]
            if took and not e.seen and e.is_game():
                e.told = int(lines[previous]["result"])
            j = previous

    def check_twin(self, state, lines, balance):
        """The journal as the history of a caller on two nodes. Raises
        Mismatch."""
        replayed = 0
        history = {0}
        deposited = 0
        bank_lines, game_lines = [], []
        for line in lines:
            if line.get("bank"):
                amount = int(line["amount"])
                sign = 1 if line["bank"] == "deposit" else -1
                replayed += sign * amount
                deposited += sign * amount
                bank_lines.append((line["bank"], amount))
                if int(line["balance"]) != replayed:
                    raise Mismatch(f"journal: balance {line['balance']} after {line['bank']}"
                                   f" {amount}, the lines before account for {replayed}")
                if abs(deposited) > MAX_PER_DAY or not 0 <= replayed <= MAX_BALANCE:
                    raise Mismatch(f"journal: a limit passed at {line}")
            else:
                game_lines.append((line["game"], int(line["wager"]), int(line["result"])))
            history.add(replayed)
        if replayed != balance:
            raise Mismatch(f"journal replays to {replayed}, the file holds {balance}")
        for seen in state.seen_balances:
            if seen not in history:
                raise Mismatch(f"a screen showed balance {seen}, never one in the journal")

        def take(pool, item):
            if item not in pool:
                return False
            pool.remove(item)
            return True

        for e in state.events:
            if e.seen and e.expects_line():
                item = ((e.kind, e.wager, e.change) if e.is_game() else (e.kind, e.amount))
                if not take(game_lines if e.is_game() else bank_lines, item):
                    raise Mismatch(f"journal: no line for a {e.kind} the screen showed: {item}")
        for e in state.events:
            if e.seen:
                continue
            if e.is_game():
                for result in sorted(GAME_RESULTS[e.kind](e.wager)):
                    if take(game_lines, (e.kind, e.wager, result)):
                        break
            elif e.amount is not None:
                take(bank_lines, (e.kind, e.amount))
        if bank_lines or game_lines:
            raise Mismatch(f"journal: lines for nothing either node did:"
                           f" {(bank_lines + game_lines)[:5]}")

    def check_files(self):
        records = 0
        with open(os.path.join(self.door_dir, "tempora.dat"), "rb") as f:
            data = f.read()
        if len(data) % RECORD_SIZE:
            self.mismatches.append(f"tempora.dat is {len(data)} bytes: a torn record")
        today = time.strftime("%m-%d-%Y").encode()
        balances = {}
        for at in range(0, len(data) - len(data) % RECORD_SIZE, RECORD_SIZE):
            rec = data[at:at + RECORD_SIZE]
            records += 1
            name = rec[:40].rstrip(b" ").decode("latin-1")
            balance, = struct.unpack_from("<h", rec, 40)
            date = rec[42:52]
            deposited, withdrawn = struct.unpack_from("<hh", rec, 52)
            if name in balances:
                self.mismatches.append(f"two records for {name!r}")
            balances[name] = balance
            if date != today:
                self.mismatches.append(f"{name!r}: date {date!r}")
            if deposited + withdrawn != 0 or abs(deposited) > MAX_PER_DAY:
                self.mismatches.append(f"{name!r}: daily counters {deposited}, {withdrawn}")
            if not 0 <= balance <= MAX_BALANCE:
                self.mismatches.append(f"{name!r}: balance {balance}")
        unknown = set(balances) - {s.name for s in self.states}
        if unknown:
            self.mismatches.append(f"records of nobody: {sorted(unknown)}")

        journal = self.read_journal()
        for state in self.states:
            try:
                if state.twin:
                    self.check_twin(state, journal.pop(state.name, []),
                                    balances.get(state.name, 0))
                    continue
                state.reconcile(balances.get(state.name, 0))  # none: killed at start-up
                self.align(state, journal.pop(state.name, []))
            except Mismatch as e:
                self.mismatches.append(f"{state.name}: {e}")
        if journal:
            self.mismatches.append(f"journal lines of nobody: {sorted(journal)}")

        with open(os.path.join(self.bbs_dir, "nwork", "doors.tmp"), "rb") as f:
            exchange = f.read()
        if len(exchange) != EXCHANGE_SIZE:
            self.mismatches.append(f"doors.tmp is {len(exchange)} bytes")
        # Each stretch between two quiet moments on its own: the change of
        # the total is what the balances moved (a deposit takes from the
        # caller's time) and what the plays did, as seen or as the journal
        # tells. Two writes of one door cannot be one step: a play killed
        # after its report but before its journal line could be any of its
        # results, and a transaction killed after the account write but
        # before the report is in the balance alone.
        for k in range(len(self.snapshots) - 1):
            (total0, bal0), (total1, bal1) = self.snapshots[k], self.snapshots[k + 1]
            bank = -sum(bal1.get(c.name, 0) - bal0.get(c.name, 0) for c in self.states)
            games = 0
            unknown = []
            for c in self.states:
                for e in c.events:
                    if e.epoch != k + 1:  # taken after snapshot k
                        continue
                    if c.twin and e.is_game() and not e.seen:
                        # Its journal line, if any, is not tied to its
                        # stretch: any of its results, or none.
                        unknown.append({0} | GAME_RESULTS[e.kind](e.wager))
                        continue
                    if c.twin and not e.is_game():
                        continue  # one step: in the balance and the total alike
                    if not e.is_game():
                        # Killed between its two writes, a transaction is in
                        # the balance but not in the exchange file.
                        if e.cut == "killed" and e.applied:
                            unknown.append({0, e.sign * e.amount})
                    elif e.seen:
                        games += e.change
                    elif e.told is not None:
                        games += e.told
                    elif e.cut == "killed":
                        unknown.append({0} | GAME_RESULTS[e.kind](e.wager))
            rest = total1 - total0 - bank - games
            reachable = {0}
            for options in unknown:
                reachable = {r + o for r in reachable for o in options}
            if rest not in reachable:
                self.mismatches.append(
                    f"stretch {k}: doors.tmp moved {total1 - total0}; the balances account for"
                    f" {bank}, the plays for {games}, {len(unknown)} killed doors for none of"
                    f" {sorted(reachable)[:12]}")
                for c in self.states:
                    moved = bal1.get(c.name, 0) - bal0.get(c.name, 0)
                    seen = sum(e.sign * e.change for e in c.events
                               if e.epoch == k + 1 and not e.is_game() and e.seen)
                    cut = [(e.kind, e.amount, e.cut) for e in c.events
                           if e.epoch == k + 1 and not e.seen]
                    if moved != seen or cut:
                        self.mismatches.append(f"  {c.name}: balance moved {moved}, seen {seen},"
                                               f" cut {cut}")
            elif rest:
                self.explained += 1
        if any(b != 0 for b in exchange[2:]):
            self.mismatches.append(f"doors.tmp bytes beyond the total changed: {exchange!r}")

        err = os.path.join(self.door_dir, "ARCHWY.ERR")
        if os.path.exists(err):
            with open(err, "rb") as f:
                lines = f.read().splitlines()
            if lines:
                self.mismatches.append(f"ARCHWY.ERR: {lines[:3]}")
        for node in range(len(self.callers)):
            log = os.path.join(self.work, f"node{node:02d}.stderr")
            if os.path.exists(log) and os.path.getsize(log):
                with open(log, "rb") as f:
                    self.mismatches.append(f"node {node} stderr: {f.read()[:200]!r}")
        return records


class Session:
    """One run of the door, driven as a caller."""

    def __init__(self, soak, rng, proc, master, state):
        self.soak = soak
        self.rng = rng
        self.proc = proc
        self.fd = master
        self.state = state
        self.buf = bytearray()
        self.pos = 0  # where the next expect starts looking
        self.received = 0
        self.closed = False
        self.cut_at_bytes = None
        self.kill_at = None
        self.plan = None  # "hang-up" or "killed"
        self.open_event = None  # typed for, answer not yet seen
        self.doing = "start-up"

    # ---------------------------------------------------------------- line
    def send(self, data):
        self.check_kill()
        try:
            os.write(self.fd, data)
        except OSError:
            raise LineGone()

    def check_kill(self):
        if self.kill_at is not None and time.monotonic() >= self.kill_at:
            raise CutNow()

    def expect(self, *patterns, timeout=20.0):
        """Waits until one of the patterns appears after the last match;
        returns (index, match)."""
        end = time.monotonic() + timeout
        while True:
            best = None
            for i, p in enumerate(patterns):
                m = p.search(self.buf, self.pos)
                if m and (best is None or m.start() < best[1].start()):
                    best = (i, m)
            if best:
                self.pos = best[1].end()
                return best
            self.check_kill()
            now = time.monotonic()
            if now >= end:
                raise Mismatch(f"no {[p.pattern for p in patterns]} within {timeout} s; "
                               f"last bytes {bytes(self.buf[-160:])!r}")
            wait = end - now
            if self.kill_at is not None:
                wait = max(0.0, min(wait, self.kill_at - now))
            r, _, _ = select.select([self.fd], [], [], wait)
            if not r:
                continue
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                data = b""
            if not data:
                raise LineGone()
            self.buf += data
            self.received += len(data)
            if self.cut_at_bytes is not None and self.received >= self.cut_at_bytes:
                raise CutNow()

    def expect_end(self):
        try:
            self.expect(re.compile(rb"(?!)"), timeout=20)
        except LineGone:
            return

    # ---------------------------------------------------------------- faults
    def arm_fault(self):
        """Maybe hang up or kill the door somewhere in what comes next."""
        r = self.rng.random()
        if r < self.soak.args.hangup_rate:
            self.plan = "hang-up"
            self.cut_at_bytes = self.received + self.rng.randint(0, 6000)
        elif r < self.soak.args.hangup_rate + self.soak.args.kill_rate:
            self.plan = "killed"
            self.kill_at = time.monotonic() + self.rng.uniform(0.0, 0.05)
        elif r < (self.soak.args.hangup_rate + self.soak.args.kill_rate +
                  self.soak.args.signal_rate):
            self.plan = self.rng.choice(sorted(SIGNAL_PLANS))
            self.kill_at = time.monotonic() + self.rng.uniform(0.0, 0.05)

    def cut(self):
        if self.plan == "killed":
            self.proc.send_signal(signal.SIGKILL)
            self.soak.count("kills")
        elif self.plan in SIGNAL_PLANS:
            # Not before the door's first output: until its handlers are in
            # place (a millisecond after exec) a signal takes its default
            # action, as for any program.
            if self.received == 0:
                r, _, _ = select.select([self.fd], [], [], 10)
                if r:
                    data = os.read(self.fd, 65536)
                    self.buf += data
                    self.received += len(data)
            # The line stays: the door must end by itself, as on a hang-up.
            self.proc.send_signal(SIGNAL_PLANS[self.plan])
            self.soak.count("signals")
            self.kill_at = None
            self.cut_at_bytes = None
            self.expect_end()
        else:
            os.close(self.fd)
            self.closed = True
            self.soak.count("hangups")
        e = self.open_event
        if e is not None:
            # A signal ends the door the way a hang-up does.
            e.cut = "hang-up" if self.plan in SIGNAL_PLANS else self.plan
            self.soak.count("unseen")
            if not e.is_game() and e.amount is not None:
                self.state.doubts.append(e)
        return self.plan

    # ---------------------------------------------------------------- drive
    def drive(self):
        """Runs the session; returns how it ended."""
        try:
            if self.rng.random() < 0.1:
                self.arm_fault()  # during start-up and the menu picture
            self.expect(PROMPT)
            for _ in range(self.rng.randint(1, 10)):
                if self.plan is None:
                    self.arm_fault()
                action = self.rng.choice("DDWWRSLB")
                self.doing = action
                getattr(self, "do_" + action)()
                i, _ = self.expect(PROMPT, EXHAUSTED)
                if i == 1:
                    self.soak.count("exhausted")
                    self.expect_end()
                    return "out of time"
            self.cut_at_bytes = None
            self.kill_at = None
            self.doing = "menu"
            if self.rng.random() < 0.15:
                self.plan = "hang-up"
                raise CutNow()  # at the menu
            self.send(b"Q")
            self.soak.count("quits")
            self.expect_end()
            return "quit"
        except CutNow:
            return self.cut()
        except LineGone:
            raise Mismatch("the door ended by itself"
                           + (f" in a {self.open_event.kind}" if self.open_event else ""))

    def pause(self):
        self.expect(PAUSE)
        self.send(b" ")

    # ---------------------------------------------------------------- actions
    def amount_text(self):
        if self.rng.random() < 0.08:
            return self.rng.choice(["", "0", "abc", "-5", "9E9", "999"])
        return str(self.rng.randint(1, 70))

    def bank(self, key, ask, kind, sign):
        self.send(key)
        self.expect(ask)
        after_ask = self.pos
        typed = self.amount_text()
        amount = int(typed) if re.fullmatch(r"-?\d+", typed) else None
        event = Event(kind, amount=amount if amount is not None and amount >= 1 else None,
                      sign=sign)
        event.epoch = self.soak.epoch
        self.state.events.append(event)
        self.open_event = event
        self.send(typed.encode() + b"\r")
        _, pause = self.expect(PAUSE)
        # The balance screen follows an accepted amount; a refusal has none.
        shown = BALANCE.search(self.buf, after_ask, pause.start())
        self.open_event = None
        event.seen = True
        if shown:
            if event.amount is None:
                raise Mismatch(f"{typed!r} accepted")
            event.change = event.amount
            self.state.expected += sign * event.amount
            self.state.reconcile(int(shown.group(1)))
            self.soak.count("transactions")
        else:
            event.change = 0
            self.soak.count("refused")
        self.send(b" ")

    def do_D(self):
        self.bank(b"D", DEPOSIT_ASK, "deposit", +1)

    def do_W(self):
        self.bank(b"W", WITHDRAW_ASK, "withdrawal", -1)

    def do_B(self):
        self.send(b"B")
        _, m = self.expect(BALANCE)
        self.state.reconcile(int(m.group(1)))
        self.pause()

    def wager(self, key):
        """Asks for a play; returns the wager, or 0 after quitting the game."""
        self.send(key)
        self.expect(WAGER_ASK)
        if self.rng.random() < 0.05:
            self.send(b"0\r")
            self.pause()
            return 0
        return self.rng.randint(1, MAX_WAGER)

    def play(self, kind, wager, last_answer):
        event = Event(kind, wager=wager)
        event.epoch = self.soak.epoch
        self.state.events.append(event)
        self.open_event = event
        self.send(last_answer)
        i, m = self.expect(WON, LOST)
        shown = int(m.group(1))
        self.open_event = None
        event.seen = True
        event.change = shown - wager if i == 0 else -wager
        if event.change not in GAME_RESULTS[kind](wager) or (i == 1 and shown != wager):
            raise Mismatch(f"{kind}: {m.group(0)!r} on a wager of {wager}")
        self.soak.count("plays")
        self.pause()

    def do_R(self):
        w = self.wager(b"R")
        if w:
            self.send(str(w).encode() + b"\r")
            self.expect(CAR_ASK)
            self.play("race", w, str(self.rng.randint(1, 5)).encode())

    def do_S(self):
        w = self.wager(b"S")
        if w:
            self.play("slots", w, str(w).encode() + b"\r")

    def do_L(self):
        w = self.wager(b"L")
        if w:
            self.send(str(w).encode() + b"\r")
            self.expect(GUESS_ASK)
            guess = "".join(self.rng.choice("0123456789") for _ in range(4))
            self.play("numbers", w, guess.encode() + b"\r")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", required=True, help="the door program")
    ap.add_argument("--source", default=os.path.dirname(os.path.dirname(here)))
    ap.add_argument("--nodes", type=int, default=32)
    ap.add_argument("--twins", type=int, default=2,
                    help="pairs of nodes that share one caller")
    ap.add_argument("--seconds", type=float, default=120, help="how long sessions start")
    ap.add_argument("--seed", type=int, default=int(time.time()) % 100000)
    ap.add_argument("--hangup-rate", type=float, default=0.04, help="per action")
    ap.add_argument("--kill-rate", type=float, default=0.02, help="per action")
    ap.add_argument("--signal-rate", type=float, default=0.03,
                    help="per action: SIGTERM or SIGHUP at a random moment")
    ap.add_argument("--quiet-every", type=float, default=1.0,
                    help="seconds between two moments when every node waits")
    ap.add_argument("--keep", action="store_true", help="keep the work directory")
    args = ap.parse_args()

    soak = Soak(args)
    print(f"soak: {args.nodes} nodes for {args.seconds:g} s, seed {args.seed}, in {soak.work}",
          flush=True)
    deadline = time.monotonic() + args.seconds
    threads = [threading.Thread(target=soak.run_node, args=(n, deadline), daemon=True)
               for n in range(args.nodes)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(args.seconds + 300)
        if t.is_alive():
            soak.mismatches.append("a node's driver never finished")
    records = soak.check_files()
    c = soak.counts
    print(f"soak: sessions {c['sessions']}, transactions {c['transactions'] + c['plays']} "
          f"({c['transactions']} deposits and withdrawals, {c['plays']} plays; "
          f"{c['refused']} refused), hang-ups {c['hangups']}, kills {c['kills']}, "
          f"SIGTERM/SIGHUP ends {c['signals']}, "
          f"answers unseen {c['unseen']}, quiet moments {len(soak.snapshots)}, "
          f"records checked {records}, "
          f"mismatches = {len(soak.mismatches)}")
    if soak.explained:
        print(f"soak: stretches that needed a door killed between two of its writes:"
              f" {soak.explained}")
    for m in soak.mismatches[:30]:
        print("  " + m)
    if soak.mismatches or args.keep:
        print(f"soak: files kept in {soak.work}")
    else:
        shutil.rmtree(soak.work, ignore_errors=True)
    return 1 if soak.mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
