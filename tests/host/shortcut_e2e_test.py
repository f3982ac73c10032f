#!/usr/bin/python3
"""A global shortcut end to end: set from the command line, taken by the running program on a display of the
test's own (Xvfb), pressed through XTest (xdotool) while another window could have the focus, and the Dock
stand-in, in a HOME of the test's own, switches to Minimal.

usage: shortcut_e2e_test.py PATH/TO/baylo_testable
Exits 77 (skipped) only when a tool it needs is not installed."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77


class Failure(Exception):
    pass


def wait_for(what, check, limit):
    """Polls `check` until it answers, up to a generous `limit` in seconds."""
    end = time.monotonic() + limit
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.2)


def run(baylo, root, env, procs):
    def command(*args):
        return subprocess.run([baylo, *args], env=env, capture_output=True, text=True, timeout=120)

    def mode():
        done = command("status", "--json")
        return json.loads(done.stdout)["mode"] if done.returncode == 0 else None

    set_key = command("shortcuts", "set", "toggle-mode", "Ctrl+Alt+M")
    if set_key.returncode != 0:
        raise Failure(f"shortcuts set failed: {set_key.stderr}")
    if mode() != "normal":
        raise Failure(f"the Dock does not start in Normal mode: {mode()}")

    stderr_path = os.path.join(root, "baylo.err")
    with open(stderr_path, "w") as err:
        procs.append(subprocess.Popen([baylo], env=env, stdout=subprocess.DEVNULL, stderr=err))

    def program_output():
        with open(stderr_path, errors="replace") as f:
            return f.read()

    # The window takes its keys once start-up has read the Dock, and says so.
    wait_for("the window to take Ctrl+Alt+M", lambda: "grabbed Ctrl+Alt+M for toggle-mode" in program_output(), 60)
    if subprocess.run(["xdotool", "key", "ctrl+alt+m"], env=env).returncode != 0:
        raise Failure("xdotool could not press the keys")
    wait_for("the Dock in Minimal mode", lambda: mode() == "minimal", 90)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    missing = [tool for tool in ("Xvfb", "xdotool") if not shutil.which(tool)]
    if missing:
        print("Skipped: not installed: " + " ".join(missing))
        return SKIPPED
    if not shutil.which("docksim"):
        if os.environ.get("BAYLO_REQUIRE_DOCKSIM"):
            print("FAIL: the Dock stand-in is not installed (scripts/setup installs it)")
            return 1
        print("Skipped: the Dock stand-in is not installed, and this test would change the real Dock")
        return SKIPPED

    with tempfile.TemporaryDirectory(prefix="baylo-shortcut.") as root:
        home = os.path.join(root, "home")
        runtime = os.path.join(root, "run")
        os.mkdir(home)
        os.mkdir(runtime, 0o700)
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "XDG_CONFIG_HOME", "DBUS_SESSION_BUS_ADDRESS"):
            env.pop(name, None)
        env.update(HOME=home, XDG_RUNTIME_DIR=runtime, BAYLO_LOG_FILE=os.path.join(root, "activity.log"),
                   QT_QPA_PLATFORM="xcb", QT_LOGGING_RULES="baylo.host.info=true")
        procs = []
        docksim_started = False
        try:
            subprocess.run(["docksim", "start"], env=env, check=True, capture_output=True)
            docksim_started = True
            # Xvfb picks a free display itself and says which: other tests start theirs at the same time.
            read, write = os.pipe()
            procs.append(subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                                           "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL))
            os.close(write)
            with os.fdopen(read) as displayfd:
                number = displayfd.readline().strip()
            if not number:
                raise Failure("Xvfb did not start")
            env["DISPLAY"] = f":{number}"
            run(sys.argv[1], root, env, procs)
        except Failure as failure:
            print(f"FAIL: {failure}")
            for name in ("baylo.err", "activity.log"):
                path = os.path.join(root, name)
                if os.path.exists(path):
                    print(f"--- {name}\n" + open(path, errors="replace").read()[-3000:])
            return 1
        finally:
            for proc in reversed(procs):
                if proc.poll() is None:
                    proc.terminate()
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
            if docksim_started:
                subprocess.run(["docksim", "stop"], env=env, capture_output=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
