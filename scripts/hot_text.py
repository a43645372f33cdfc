#!/usr/bin/env python3
"""Writes src/hot_text.ld: the linker script that puts the code a session
runs together at the front of the door's text.

The kernel maps a program's text in blocks of 64 KB around each page it
touches (fault-around), so code that runs in every session but lies spread
over the whole text makes nearly all of it resident. This script links the
door of a build again with a link map and runs two sessions: a new caller
who only reaches the menu and quits, and a returning caller who deposits,
plays the three games and shows the payoff screen (bench/door_process_bench.py's
peak-memory session). It lists the input sections whose code ran, those of
the start first:

1. under valgrind's callgrind, every instruction the sessions ran;
2. the other variants of the C library's string functions whose variant
   ran (the library picks one by the processor at start: the AVX2 and
   AVX-512 ones are kept together);
3. what valgrind's machine does not run (the start's vDSO set-up, the
   variants of this processor): with the list so far linked in, the
   sessions run natively under `perf record` of the page faults, and the
   code of each fault of the text outside the list joins it; again until
   no such fault is left (perf is optional: without it this step is left
   out).

The rest of the door's own code follows the list, so that code a later
change adds to a session (or a session unlike these two runs) lands among
it rather than anywhere in the text. The list is only an order: a section
it names that a later build does not have is skipped, and code missing from
it stays where the linker would put it anyway. Run this again when the
peak-memory row of `make bench` grows.

A section of the door's own code is listed only while every build
profiled has it (by its function's name, whatever clone the compiler
made); `--check BUILD_DIR` fails, naming them, when the list names own
code that BUILD_DIR no longer has: the list is stale and is to be written
again. The tests run that check on the RelWithDebInfo build.

Usage: scripts/hot_text.py BUILD_DIR...
       scripts/hot_text.py --check BUILD_DIR
Each BUILD_DIR is a build of the door whose libraries were compiled with
-ffunction-sections (src/CMakeLists.txt does that): make bench's
build-bench (Release) and make's build (RelWithDebInfo, what make install
installs), whose inlining differs; the list is the union, in that order.
valgrind must be installed.
"""
import bisect
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "bench"))
import door_process_bench as bench  # noqa: E402  (the sessions' pty and files)

SESSION_KEYS = [(b"D10\r", bench.PAUSE), (b" R5\r3", bench.PAUSE), (b" S5\r", bench.PAUSE),
                (b" L2\r1234\r", bench.PAUSE), (b" ?", bench.PAUSE)]
# Variants of a string function kept beside the one that ran.
KEPT_VARIANTS = re.compile(r"-(avx2|avx-|evex|avx512)")
NATIVE_ROUNDS = 40
# The door's own libraries and main, after the list.
OWN_CODE = ["*libtempora_*.a:*(.text .text.*)", "*main.cpp.o(.text .text.*)"]


def relink(build, out_dir, script):
    """Links the build's door again into out_dir with a link map, with
    `script` in place of the hot-text script the build used."""
    commands = subprocess.run(["ninja", "-C", build, "-t", "commands", "tempora"],
                              capture_output=True, text=True, check=True).stdout
    link = commands.strip().split("\n")[-1]
    # ": && c++ ... -o tempora ... && :" as ninja prints it.
    link = re.sub(r"^:\s*&&\s*", "", link)
    link = re.sub(r"\s*&&\s*:\s*$", "", link)
    argv = [a for a in shlex.split(link) if not a.startswith("-Wl,-T,")]
    binary = os.path.join(out_dir, "tempora")
    argv[argv.index("-o") + 1] = binary
    argv += ["-Wl,-T," + script, "-Wl,-Map=" + os.path.join(out_dir, "tempora.map")]
    subprocess.run(argv, cwd=build, check=True)
    return binary, os.path.join(out_dir, "tempora.map")


def text_sections(map_path):
    """(address, size, section, file) of every input section of code, in
    address order."""
    lines = open(map_path).read().split("\n")
    start = next(i for i, l in enumerate(lines) if l.startswith("Linker script and memory map"))
    found = []
    name_only = re.compile(r"^ (\.text\S*)\s*$")
    whole = re.compile(r"^ (\.text\S*)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)")
    rest = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)")
    for i in range(start, len(lines)):
        m = whole.match(lines[i])
        if m:
            found.append((int(m.group(2), 16), int(m.group(3), 16), m.group(1), m.group(4)))
            continue
        m = name_only.match(lines[i])
        if m and i + 1 < len(lines):
            m2 = rest.match(lines[i + 1])
            if m2:
                found.append((int(m2.group(1), 16), int(m2.group(2), 16), m.group(1), m2.group(3)))
    return sorted(s for s in found if s[1] > 0 and s[0] > 0)


class Layout:
    """The input sections of one link, found by address."""

    def __init__(self, map_path, binary):
        self.sections = text_sections(map_path)
        self.starts = [s[0] for s in self.sections]
        self.symbols = {}
        out = subprocess.run(["nm", "--defined-only", binary], capture_output=True, text=True,
                             check=True).stdout
        for line in out.split("\n"):
            parts = line.split()
            if len(parts) == 3 and parts[1] in "tTwW":
                self.symbols.setdefault(parts[2], int(parts[0], 16))
        out = subprocess.run(["readelf", "-SW", binary], capture_output=True, text=True,
                             check=True).stdout
        m = re.search(r"\.text\.session\s+PROGBITS\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)", out)
        self.hot = (int(m.group(1), 16), int(m.group(1), 16) + int(m.group(2), 16)) if m else (0, 0)

    def key(self, address):
        """(section, file) of the code at a link-time address, or None."""
        i = bisect.bisect_right(self.starts, address) - 1
        if i >= 0 and address < self.sections[i][0] + self.sections[i][1]:
            return self.sections[i][2], self.sections[i][3]
        return None


def callgrind_addresses(profile, layout):
    """The link-time addresses of the instructions a callgrind profile (with
    --dump-instr=yes) counts. The load address is found from the functions
    the profile names: the offset most of them agree on."""
    addresses = set()
    lowest = {}
    names = {}
    function = None
    address = 0
    for line in open(profile):
        if line.startswith("fn="):
            m = re.match(r"fn=\((\d+)\)(?: (.*))?", line.strip())
            if m:
                if m.group(2):
                    names[m.group(1)] = m.group(2)
                function = names.get(m.group(1))
            continue
        if not line or line[0] not in "0123456789+-*":
            continue
        token = line.split()[0]
        if token.startswith("0x"):
            address = int(token, 16)
        elif token[0] == "+":
            address += int(token[1:])
        elif token[0] == "-":
            address -= int(token[1:])
        elif token != "*":
            continue
        addresses.add(address)
        if function:
            lowest[function] = min(lowest.get(function, address), address)
    votes = {}
    for name, low in lowest.items():
        if name in layout.symbols:
            offset = low - layout.symbols[name]
            votes[offset] = votes.get(offset, 0) + 1
    if not votes:
        raise RuntimeError("the profile names no function of the program")
    base = max(votes, key=votes.get)
    return sorted(a - base for a in addresses)


def run_sessions(binary, wrapper, out_dir):
    """The two sessions, each program started as wrapper(name) + [binary,
    ...]; a fresh door directory whose caller is new in the first."""
    node = bench.Node()
    try:
        for name, keys in (("start", []), ("session", SESSION_KEYS)):
            door = bench.Running(wrapper(name) + [binary, "door.cfg"], node.dir)
            door.read_until(bench.PROMPT, timeout=120)
            for send, marker in keys:
                start = len(door.buf)
                door.send(send)
                door.read_until(marker, start=start, timeout=120)
            door.send(b" Q" if keys else b"Q")
            door.read_to_end(timeout=120)
            door.finish()
            node.reset()
    finally:
        node.remove()
    return [os.path.join(out_dir, name) for name in ("start", "session")]


def fault_addresses(data, layout):
    """The link-time addresses of the instructions whose fetch faulted in a
    perf record of page faults (-d), outside the hot text."""
    # Mangled names: a demangled one has spaces, which the pattern below
    # does not take.
    out = subprocess.run(["perf", "script", "--no-demangle", "-i", data, "-F",
                          "ip,sym,symoff,addr"], capture_output=True, text=True).stdout
    found = []
    base = None
    rows = []
    # "ADDR ADDR-SYMBOL IP SYMBOL+0xOFFSET" per fault.
    for line in out.split("\n"):
        m = re.match(r"\s*([0-9a-f]+)\s+\S+\s+([0-9a-f]+)\s+(\S+)\+0x([0-9a-f]+)\s*$", line)
        if m:
            rows.append((int(m.group(1), 16), int(m.group(2), 16), m.group(3), int(m.group(4), 16)))
    for addr, ip, sym, off in rows:
        if base is None and sym in layout.symbols:
            base = ip - off - layout.symbols[sym]
    if base is None:
        return found
    for addr, ip, sym, off in rows:
        if addr == ip and not layout.hot[0] <= ip - base < layout.hot[1]:
            found.append(ip - base)
    return found


def pattern(section, where):
    """The linker script's name for an input section: by its name alone when
    that names a function (it then survives moves between files), else with
    its archive member or object."""
    if "._Z" in section:
        return "*(%s)" % section
    m = re.match(r"(.*)\((.*)\)$", where)
    if m:
        return "*%s:%s(%s)" % (os.path.basename(m.group(1)), m.group(2), section)
    return "*%s(%s)" % (os.path.basename(where), section)


# The door's own functions in the list, and the suffixes of the clones the
# compiler makes of one (a part split off, constants or arguments folded in).
OWN_SECTION = re.compile(r"\*\(\.text(?:\.unlikely|\.startup|\.hot)?\.(_ZN?K?7tempora\S*?)\)")
CLONE_SUFFIX = re.compile(r"\.(?:isra|constprop|part|cold|lto_priv)(?:\.\d+)*$|\.cold$")


def function_name(symbol):
    while True:
        stripped = CLONE_SUFFIX.sub("", symbol)
        if stripped == symbol:
            return symbol
        symbol = stripped


def own_functions(build):
    """The names of the functions the build's own objects define."""
    objects = [os.path.join(root, f) for root, _, files in os.walk(os.path.join(build, "src"))
               for f in files if f.endswith((".a", ".o"))]
    out = subprocess.run(["nm", "--defined-only"] + objects, capture_output=True, text=True,
                         check=True).stdout
    return {function_name(p[2]) for p in (line.split() for line in out.split("\n")) if len(p) == 3}


def stale_lines(lines, builds):
    """The lines naming own code that one of `builds` does not have."""
    have = [own_functions(b) for b in builds]
    stale = []
    for line in lines:
        m = OWN_SECTION.search(line)
        if m and not all(function_name(m.group(1)) in h for h in have):
            stale.append(line)
    return stale


def check(build):
    lines = open(os.path.join(SOURCE, "src", "hot_text.ld")).read().split("\n")
    stale = stale_lines(lines, [build])
    if stale:
        print("src/hot_text.ld names %d sections of code this build does not have; write it "
              "again (scripts/hot_text.py BUILD_DIR...):" % len(stale))
        for line in stale:
            print("  " + line.strip())
        return 1
    print("src/hot_text.ld: every section of the door's own code it names exists")
    return 0


def write_script(path, lines, own_code=False):
    """Writes the script listing the patterns `lines` (and with `own_code`
    the rest of the door's code after them). The links this script profiles
    leave the rest out, so that their faults show it."""
    with open(path, "w") as f:
        f.write("/* The code a session runs, that of the start to the menu first: written\n"
                "   by scripts/hot_text.py (%d input sections). The kernel maps text in\n"
                "   64 KB blocks around each page touched, so keeping this code together\n"
                "   keeps the rest of the text out of memory. */\n" % len(lines))
        f.write("SECTIONS\n{\n  .text.session :\n  {\n")
        for line in lines:
            f.write("    %s\n" % line)
        if own_code:
            f.write("    /* The rest of the door's own code next: code that a later change\n"
                    "       (or a session unlike those profiled) runs lands among it, not\n"
                    "       anywhere in the text. */\n")
            for line in OWN_CODE:
                f.write("    %s\n" % line)
        f.write("  }\n}\nINSERT BEFORE .text;\n")


def with_patterns(lines, keys):
    """`lines` followed by the patterns of `keys` it does not have yet."""
    return list(dict.fromkeys(lines + [pattern(*k) for k in keys]))


def variants(keys, layout):
    """The kept variants of the C library's functions whose resolver (the
    member named after the function) ran."""
    ran = {m.group(1) for _, where in keys
           for m in [re.search(r"libc\.a\((.*)\.o\)$", where)] if m}
    out = []
    for _, _, section, where in layout.sections:
        m = re.search(r"libc\.a\(((.*?)-.*)\.o\)$", where)
        if m and "rtm" not in m.group(1) and KEPT_VARIANTS.search(m.group(1)):
            if any(m.group(1).startswith(f + "-") for f in ran):
                out.append((section, where))
    return out


def profile_build(build, out_dir, lines):
    """The patterns of `lines` and then those of the code the sessions run in
    the door of `build`, linked with `lines` in front."""
    script = os.path.join(out_dir, "hot_text.ld")
    write_script(script, lines)
    binary, map_path = relink(build, out_dir, script)
    layout = Layout(map_path, binary)
    keys = []
    profiles = run_sessions(binary, lambda name: [
        "valgrind", "--tool=callgrind", "--dump-instr=yes",
        "--callgrind-out-file=" + os.path.join(out_dir, name)], out_dir)
    for profile in profiles:
        for a in callgrind_addresses(profile, layout):
            k = layout.key(a)
            if k and not os.path.basename(k[1]).startswith(("crti", "crtn")):
                keys.append(k)
    keys = list(dict.fromkeys(keys))
    keys += [k for k in variants(keys, layout) if k not in set(keys)]
    lines = with_patterns(lines, keys)
    print("%s: valgrind: %d sections" % (build, len(keys)))
    if not shutil.which("perf"):
        return lines
    for _ in range(NATIVE_ROUNDS):
        write_script(script, lines)
        binary, map_path = relink(build, out_dir, script)
        layout = Layout(map_path, binary)
        added = []
        for data in run_sessions(binary, lambda name: [
                "perf", "record", "-q", "-e", "page-faults", "-c", "1", "-d",
                "-o", os.path.join(out_dir, name)], out_dir):
            for a in fault_addresses(data, layout):
                k = layout.key(a)
                if k and k not in added:
                    added.append(k)
        grown = with_patterns(lines, added)
        print("%s: perf: %d more" % (build, len(grown) - len(lines)))
        if len(grown) == len(lines):
            break
        lines = grown
    return lines


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        return check(os.path.abspath(sys.argv[2]))
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        print(__doc__)
        return 2
    builds = [os.path.abspath(b) for b in sys.argv[1:]]
    output = os.path.join(SOURCE, "src", "hot_text.ld")
    lines = []
    with tempfile.TemporaryDirectory(prefix="tempora-hot-") as out_dir:
        for build in builds:
            lines = profile_build(build, out_dir, lines)
    stale = set(stale_lines(lines, builds))
    lines = [line for line in lines if line not in stale]
    write_script(output, lines, own_code=True)
    print("%s: %d sections" % (output, len(lines)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
