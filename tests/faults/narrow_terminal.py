"""Runs the program on a pseudo-terminal of a given width and checks, through
a small model of a terminal, that the progress line never takes the
terminal's last column and leaves nothing behind on the screen.

  narrow_terminal.py COLUMNS MODE WORK EXPECTED TRANSCRIPT COMMAND...

COMMAND runs in the folder WORK with standard output and standard error on a
raw pseudo-terminal COLUMNS wide and the progress line allowed
(KOLVANTA_PROGRESS=1); it is to write its table into the named pipe
WORK/drained.txt, which this script makes and reads: slowly (64 KiB every
20 ms) until the terminal has got three drawings of the line, so that the
writing pass lasts long enough for them on any machine, and then at full
speed. MODE "run" lets the run end by itself (status 0); MODE "interrupt"
sends SIGINT to its process group once the three drawings have come, as
Ctrl-C would, and the run must end by the signal.

The checks: every drawing and every erasing blank run takes at most
COLUMNS - 1 columns; and the screen the model shows after the run, rows and
cursor, is the one the bytes in the file EXPECTED alone (the run's own
output without the progress line) would leave. Every byte the terminal got
is saved in TRANSCRIPT. Exits 0 when all holds, 1 with what is wrong, 77
where the system gives no pseudo-terminal.
"""
import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import threading
import time
import tty

DRAWINGS = 3
# Waiting for the drawings or for the end of the run: far more than either
# takes, only so that a broken run fails instead of hanging.
PATIENCE_SECONDS = 60
DRAWING = re.compile(rb"^(?:[0-9]+ %|[0-9]+(?:\.[0-9])? (?:[kMGT]?B) read)")
ERASE_LINE = re.compile(rb"\x1b\[([012]?)K")
# Showing and hiding the cursor, as a console emulation may send around
# what it draws: no cell changes.
CURSOR_MODE = re.compile(rb"\x1b\[\?25[hl]")
CURSOR_FORWARD = re.compile(rb"\x1b\[([0-9]*)C")


class Screen:
    """A terminal as the program sees it: rows of cells, a cursor, CR, LF,
    backspace, erasing in the line, the cursor moved forward or shown and
    hidden (as a console emulation may send them), and the wrap at the last
    column that happens only when the next character comes (as in a
    VT100)."""

    def __init__(self, columns):
        self.columns = columns
        self.rows = [[" "] * columns]
        self.row = 0
        self.column = 0
        self.wrap_pending = False
        self.problems = []

    def next_row(self):
        self.row += 1
        while len(self.rows) <= self.row:
            self.rows.append([" "] * self.columns)

    def feed(self, data):
        index = 0
        while index < len(data):
            byte = data[index]
            if byte == 0x1B:
                match = CURSOR_MODE.match(data, index)
                if match:
                    index = match.end()
                    continue
                match = CURSOR_FORWARD.match(data, index)
                if match:
                    steps = int(match.group(1) or b"1")
                    self.column = min(self.columns - 1, self.column + steps)
                    self.wrap_pending = False
                    index = match.end()
                    continue
                match = ERASE_LINE.match(data, index)
                if not match:
                    self.problems.append("an escape sequence the model does not know: %r"
                                         % data[index:index + 8])
                    return
                mode = match.group(1) or b"0"
                start, end = {b"0": (self.column, self.columns), b"1": (0, self.column + 1),
                              b"2": (0, self.columns)}[mode]
                for cell in range(start, end):
                    self.rows[self.row][cell] = " "
                index = match.end()
                continue
            if byte == 0x0D:
                self.column = 0
                self.wrap_pending = False
            elif byte == 0x0A:
                self.next_row()
                self.wrap_pending = False
            elif byte == 0x08:
                self.column = max(0, self.column - 1)
                self.wrap_pending = False
            elif byte < 0x20 or 0x80 <= byte < 0xC0:
                # Other control bytes and the inner bytes of a UTF-8
                # character take no cell.
                pass
            else:
                if self.wrap_pending:
                    self.next_row()
                    self.column = 0
                    self.wrap_pending = False
                self.rows[self.row][self.column] = chr(byte) if byte < 0x80 else "*"
                if self.column == self.columns - 1:
                    self.wrap_pending = True
                else:
                    self.column += 1
            index += 1

    def state(self):
        """The rows without their trailing blanks, the last blank rows left
        out, and the cursor."""
        rows = ["".join(cells).rstrip() for cells in self.rows]
        while rows and not rows[-1] and len(rows) > self.row + 1:
            rows.pop()
        return rows, (self.row, self.column, self.wrap_pending)


def open_terminal(columns):
    """A raw pseudo-terminal of 24 rows and the given columns; None where
    the system has none."""
    try:
        master, slave = os.openpty()
    except OSError:
        return None
    tty.setraw(slave)
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    return master, slave


def drain(path, fast, counted):
    """Reads the named pipe to its end: slowly until fast is set."""
    descriptor = os.open(path, os.O_RDONLY)
    try:
        while True:
            block = os.read(descriptor, 65536)
            if not block:
                break
            counted[0] += len(block)
            if not fast.is_set():
                time.sleep(0.02)
    finally:
        os.close(descriptor)


def release(path, drainer):
    """Lets a drainer still waiting for the pipe's writer go: a command that
    never opened its output would leave it waiting."""
    if drainer.is_alive():
        try:
            os.close(os.open(path, os.O_WRONLY | os.O_NONBLOCK))
        except OSError:
            pass
    drainer.join(5)


def pieces(received):
    """The texts between CRs, without the escape sequences the model takes
    no cell for."""
    return [CURSOR_MODE.sub(b"", piece) for piece in received.split(b"\r")]


def drawings(received):
    """The texts between CRs that are drawings of the progress line."""
    return [piece for piece in pieces(received) if DRAWING.match(piece)]


def run(columns, mode, work, command):
    """Runs the command as the module's head says; returns the bytes the
    terminal got, the status, and what went wrong on the way."""
    terminal = open_terminal(columns)
    if terminal is None:
        print("SKIP: no pseudo-terminal")
        sys.exit(77)
    master, slave = terminal
    pipe = os.path.join(work, "drained.txt")
    if os.path.exists(pipe):
        os.remove(pipe)
    os.mkfifo(pipe)
    fast = threading.Event()
    counted = [0]
    drainer = threading.Thread(target=drain, args=(pipe, fast, counted), daemon=True)
    drainer.start()
    environment = dict(os.environ, KOLVANTA_PROGRESS="1")
    child = subprocess.Popen(command, cwd=work, env=environment, stdin=subprocess.DEVNULL,
                             stdout=slave, stderr=slave, start_new_session=True)
    os.close(slave)
    received = b""
    problems = []
    deadline = time.monotonic() + PATIENCE_SECONDS
    while True:
        if time.monotonic() > deadline:
            problems.append("the run took more than %d seconds" % PATIENCE_SECONDS)
            os.killpg(child.pid, signal.SIGKILL)
            break
        ready, _, _ = select.select([master], [], [], 0.5)
        if not ready:
            continue
        try:
            block = os.read(master, 4096)
        except OSError:
            # EIO: every holder of the terminal's other end has closed it.
            break
        if not block:
            break
        received += block
        if not fast.is_set() and len(drawings(received)) >= DRAWINGS:
            if mode == "interrupt":
                os.killpg(child.pid, signal.SIGINT)
            fast.set()
    fast.set()
    status = child.wait()
    release(pipe, drainer)
    os.close(master)
    if counted[0] == 0:
        problems.append("the run wrote no table into the pipe")
    return received, status, problems


def check(columns, mode, received, expected, status):
    """What is wrong with the run's terminal and status, as lines."""
    problems = []
    wanted = -signal.SIGINT if mode == "interrupt" else 0
    if status != wanted:
        problems.append("status %d, expected %d" % (status, wanted))
    drawn = drawings(received)
    if len(drawn) < DRAWINGS:
        problems.append("%d drawings of the progress line, expected %d or more"
                        % (len(drawn), DRAWINGS))
    blank_runs = [piece for piece in pieces(received) if piece and not piece.strip(b" ")]
    for piece in drawn + blank_runs:
        if len(piece) > columns - 1:
            problems.append("%d columns drawn on a terminal of %d: %r"
                            % (len(piece), columns, piece))
    screen = Screen(columns)
    screen.feed(received)
    clean = Screen(columns)
    clean.feed(expected)
    problems += screen.problems
    got_rows, got_cursor = screen.state()
    want_rows, want_cursor = clean.state()
    if got_rows != want_rows or got_cursor != want_cursor:
        problems.append("the screen after the run is\n%s\n  cursor %r; expected\n%s\n  cursor %r"
                        % ("\n".join("  |%s|" % row for row in got_rows), got_cursor,
                           "\n".join("  |%s|" % row for row in want_rows), want_cursor))
    return problems


def main(arguments):
    if len(arguments) < 6 or arguments[1] not in ("run", "interrupt"):
        sys.exit("usage: narrow_terminal.py COLUMNS run|interrupt WORK EXPECTED TRANSCRIPT "
                 "COMMAND...")
    columns = int(arguments[0])
    mode = arguments[1]
    work, expected_path, transcript = arguments[2:5]
    with open(expected_path, "rb") as source:
        expected = source.read()
    received, status, problems = run(columns, mode, work, arguments[5:])
    with open(transcript, "wb") as target:
        target.write(received)
    problems += check(columns, mode, received, expected, status)
    for problem in problems:
        print("FAIL: %s on %d columns: %s" % (mode, columns, problem))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
