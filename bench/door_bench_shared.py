"""What the door's whole-program benchmarks share: the texts they wait for,
the drop file of a bench caller, the pty's size and the two programs of a
build (the door and bench/door_print, the printer it is compared with)."""
import fcntl
import os
import struct
import termios

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROMPT = b"-----Enter Option: "
PAUSE = b"Press <ANY> key to continue..."


def door_sys(main_dir, ansi):
    """The demo's DOOR.SYS for a caller with 240 minutes whose BBS main
    directory is main_dir; an ANSI caller or a plain one."""
    with open(os.path.join(SOURCE, "data", "demo", "DOOR.SYS"), "rb") as f:
        lines = f.read().decode("latin-1").split("\r\n")[:-1]
    lines[9] = "Bench Caller"
    lines[18] = "240"
    lines[19] = "GR" if ansi else "NG"
    lines[32] = main_dir
    return "".join(l + "\r\n" for l in lines).encode("latin-1")


def set_size(fd, rows=25, cols=80):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))


def programs(build, name):
    """The door and the printer of the build directory, as absolute paths;
    None, with a line saying which is missing, when either is."""
    binary = os.path.abspath(os.path.join(build, "tempora"))
    printer = os.path.abspath(os.path.join(build, "bench", "door_print"))
    for path in (binary, printer):
        if not os.access(path, os.X_OK):
            print(f"{name}: {path} is missing")
            return None
    return binary, printer
