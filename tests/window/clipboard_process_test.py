"""The clipboard between two designer processes: one copies a TWave with its sound, the
other pastes it, on a private virtual X server. Both save their form as text; the two
files must be the same bytes. Skips (77) only when Xvfb is not installed.

usage: clipboard_process_test.py CLIPBOARD_PEER"""
import os
import shutil
import subprocess
import sys
import tempfile

from private_display import for_x_clients, processes, write_wav, x_server

SKIP = 77

if not shutil.which("Xvfb"):
    print("SKIP: Xvfb is not installed")
    sys.exit(SKIP)

peer = sys.argv[1]
work = tempfile.mkdtemp(prefix="clipboard-process-test-")
env = dict(os.environ)
for k in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
    env.pop(k, None)
env.update(HOME=work + "/home", XDG_RUNTIME_DIR=work + "/runtime")
for_x_clients(env)
os.makedirs(env["HOME"])
os.mkdir(env["XDG_RUNTIME_DIR"], 0o700)
x_log = work + "/xvfb.log"
procs = processes(work, env, x_log)
start, fail, stop_all = procs.start, procs.fail, procs.stop_all

display = x_server(start, x_log)
if not display:
    fail("Xvfb gave no display")
env["DISPLAY"] = ":" + display

sound = os.path.join(work, "chime.wav")
write_wav(sound, bytes((i * 37) & 0xFF for i in range(3000)))

source, pasted = os.path.join(work, "source.dfm"), os.path.join(work, "pasted.dfm")
copier = subprocess.Popen([peer, "copy", sound, source], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                          text=True)
procs.keep(copier)
if copier.stdout.readline().strip() != "copied":
    fail("the copying designer did not copy")
paster = subprocess.run([peer, "paste", pasted], env=env, timeout=30)
copier.stdin.close()
if paster.returncode != 0:
    fail("the pasting designer failed: %d" % paster.returncode)
with open(source, "rb") as a, open(pasted, "rb") as b:
    want, got = a.read(), b.read()
if b"WaveData = {" not in want:
    fail("the source form holds no sound")
if want != got:
    fail("the pasted form differs from the copied one:\n%s\n---\n%s" % (want.decode()[:400], got.decode()[:400]))
print("PASS: a TWave and its sound went from one designer to another through the clipboard")
stop_all()
