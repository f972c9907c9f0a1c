#!/usr/bin/python3
"""The window as a screen reader finds it: formdesigner-gui on a virtual X server with
a private AT-SPI bus, its controls and components looked up by name and role through
the AT-SPI registry, as Orca does. Skips (77) only when the tools are not installed.

usage: screen_reader_test.py FORMDESIGNER_GUI MIRLOCK WAVETOOL"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from private_display import for_x_clients, processes, write_wav, x_server

SKIP = 77
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi  # noqa: E402
except (ImportError, ValueError) as e:
    skip("no AT-SPI bindings for Python (python3-gi, gir1.2-atspi-2.0): %s" % e)
for tool in ("Xvfb", "dbus-daemon"):
    if not shutil.which(tool):
        skip(tool + " is not installed")
if not os.access(LAUNCHER, os.X_OK):
    skip("at-spi-bus-launcher is not installed (at-spi2-core)")

gui, mirlock, wavetool = sys.argv[1:4]
work = tempfile.mkdtemp(prefix="screen-reader-test-")
env = dict(os.environ)
for k in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM"):
    env.pop(k, None)
env.update(HOME=work + "/home", XDG_CONFIG_HOME=work + "/home/.config", XDG_STATE_HOME=work + "/home/.local/state",
           XDG_DATA_HOME=work + "/home/.local/share", XDG_CACHE_HOME=work + "/home/.cache",
           XDG_RUNTIME_DIR=work + "/runtime")
os.makedirs(env["HOME"])
os.mkdir(env["XDG_RUNTIME_DIR"], 0o700)
x_log = work + "/xvfb.log"
procs = processes(work, env, x_log)
start, fail, stop_all = procs.start, procs.fail, procs.stop_all


try:
    # A private X server and session bus; the bus launcher gives the accessibility bus.
    number = x_server(start, x_log)
    if not number:
        fail("Xvfb gave no display")
    env["DISPLAY"] = ":" + number
    bus = start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE)
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
    start([LAUNCHER, "--launch-immediately"])
    os.environ.clear()
    os.environ.update(env)

    write_wav(work + "/chime.wav", bytes(range(64)) * 4)
    form = work + "/Sounds.txt"
    subprocess.run([wavetool, "embed", "--text", "-o", form, "Chime=" + work + "/chime.wav"], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    app_env = for_x_clients(dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
    app_log = open(work + "/app.log", "w+")
    app = subprocess.Popen([gui, "--package", mirlock, "--select", "Chime", form], env=app_env, stderr=app_log)
    procs.keep(app)

    Atspi.init()

    GLibError = gi.repository.GLib.Error

    def find_app():
        # Applications come and go on the bus while it starts: a failed call is a retry.
        try:
            desktop = Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                a = desktop.get_child_at_index(i)
                if a is not None and a.get_name() == "formdesigner-gui":
                    return a
        except GLibError:
            pass
        return None

    def walk(node, depth=0):
        if node is None or depth > 30:
            return
        yield node
        try:
            children = [node.get_child_at_index(i) for i in range(node.get_child_count())]
        except GLibError:
            return
        for c in children:
            yield from walk(c, depth + 1)

    wanted = {
        # name: role
        "Component palette": None,
        "Palette pages": Atspi.Role.PAGE_TAB_LIST,
        "Marrowlake": Atspi.Role.PAGE_TAB,
        "TWave": Atspi.Role.CHECK_BOX,
        "Form": None,
        "Chime": Atspi.Role.LIST_ITEM,
        "Object inspector": Atspi.Role.TABLE,
        "Name": Atspi.Role.TABLE_CELL,
        "WaveLoadFile": Atspi.Role.TABLE_CELL,
        "WaveLoadFile dialog": Atspi.Role.PUSH_BUTTON,
    }
    found = {}
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        a = find_app()
        if a is not None:
            found = {}
            for n in walk(a):
                try:
                    name, role = n.get_name(), n.get_role()
                except GLibError:
                    continue
                if name in wanted and (wanted[name] is None or role == wanted[name]):
                    found.setdefault(name, n)
            if len(found) == len(wanted):
                break
        if app.poll() is not None:
            app_log.seek(0)
            fail("formdesigner-gui ended early with %d:\n%s" % (app.returncode, app_log.read()))
        time.sleep(0.3)
    missing = sorted(set(wanted) - set(found))
    if missing:
        seen = []
        a = find_app()
        for n in walk(a):
            try:
                seen.append("%s/%s" % (n.get_name(), n.get_role_name()))
            except GLibError:
                pass
        fail("not found by name: %s\nthe tree: %s" % (", ".join(missing), "; ".join(seen)))

    chime = found["Chime"]
    states = chime.get_state_set()
    if not states.contains(Atspi.StateType.SELECTABLE) or not states.contains(Atspi.StateType.SELECTED):
        fail("Chime is not a selected, selectable item")
    if "TWave at Left" not in (chime.get_description() or ""):
        fail("Chime's description: %r" % chime.get_description())
    if chime.get_parent().get_name() != "Form":
        fail("Chime is not in the form")
    print("PASS: found %s" % ", ".join(sorted(found)))
finally:
    stop_all()
