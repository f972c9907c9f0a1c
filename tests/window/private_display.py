"""A virtual X server of the test's own, for the window tests that need a real display."""
import os
import shutil
import struct
import subprocess
import sys


def x_server(start, log):
    """The number of a display that takes connections, from an Xvfb started through
    `start` (which keeps it to stop later), its messages in the file `log`; None when it
    ended instead.

    Xvfb picks a free number and writes it, then a newline, in two writes; one whose
    second write finds the pipe closed ends at once, so the pipe is read to the newline.
    It does not reset when its last client leaves: a client that connects during a reset
    is refused, and a test's helpers come and go while the program under test starts."""
    r, w = os.pipe()
    with open(log, "w") as messages:
        start(["Xvfb", "-displayfd", str(w), "-noreset", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
              pass_fds=(w,), stderr=messages)
    os.close(w)
    said = b""
    while not said.endswith(b"\n"):
        part = os.read(r, 16)
        if not part:
            break  # ended before it was ready
        said += part
    os.close(r)
    return said.decode().strip() if said.endswith(b"\n") else None


def for_x_clients(env):
    """Makes env one for Qt programs on that server. Under the address sanitizer:
    libxkbcommon-x11 strndup()s key names that are not NUL-terminated, which strict
    string checks take for an overflow; only that check is left out, and only for the
    programs on the display. Qt's D-Bus connection, kept until exit, is no leak of ours."""
    env["QT_QPA_PLATFORM"] = "xcb"
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] = ":".join(o for o in env["ASAN_OPTIONS"].split(":")
                                       if not o.startswith("strict_string_checks"))
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "x_client_leaks.supp")
        env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS", ""), "suppressions=" + suppressions]))
    return env


class processes:
    """What a test starts, under env: stop_all stops it, newest first, and removes the
    test's scratch directory work; fail says why, and what the X server (the first one
    started) wrote to x_log, then stops all and exits 1."""

    def __init__(self, work, env, x_log):
        self.work, self.env, self.x_log, self.started = work, env, x_log, []

    def start(self, args, **kw):
        return self.keep(subprocess.Popen(args, env=self.env, **kw))

    def keep(self, p):
        self.started.append(p)
        return p

    def stop_all(self):
        for p in reversed(self.started):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def fail(self, why):
        print("FAIL: " + why)
        if os.path.exists(self.x_log):
            ended = self.started[0].poll()
            with open(self.x_log) as f:
                print("the X server (%s) said:\n%s" % ("running" if ended is None else "ended with %d" % ended,
                                                       f.read()))
        self.stop_all()
        sys.exit(1)


def write_wav(path, samples):
    """A mono 8-bit 8000 Hz PCM file of these sample bytes."""
    fmt = struct.pack("<HHIIHH", 1, 1, 8000, 8000, 1, 8)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(samples)) + samples
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)
