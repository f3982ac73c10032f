#!/usr/bin/python3
"""Baylo's command line on a real Plank: found on the session's bus without being named, its settings changed
and undone, Minimal and Normal, a preset saved and loaded, and a Mac-only setting refused. Plank runs on a display
of the test's own (Xvfb) with a session bus of its own, in a HOME of the test's own, so dconf writes never reach
the machine's.

usage: plank_e2e_test.py PATH/TO/baylo_testable
Exits 77 (skipped) only when a tool it needs is not installed."""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
SCHEMA = "net.launchpad.plank.dock.settings:/net/launchpad/plank/docks/dock1/"
APPS = ["delta", "alpha", "gamma"]


class Failure(Exception):
    pass


def wait_for(what, check, limit=60):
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
    def sh(*args):
        return subprocess.run(list(args), env=env, capture_output=True, text=True, timeout=60)

    def baylo_run(*args, ok=True):
        done = subprocess.run([baylo, *args], env=env, capture_output=True, text=True, timeout=120)
        if ok and done.returncode != 0:
            raise Failure(f"baylo {' '.join(args)} exited {done.returncode}: {done.stderr}")
        return done

    def gs(key):
        return sh("gsettings", "get", SCHEMA, key).stdout.strip()

    def launchers():
        folder = os.path.join(env["XDG_CONFIG_HOME"], "plank/dock1/launchers")
        return sorted(f for f in os.listdir(folder) if f.endswith(".dockitem"))

    def dock_width():
        found = sh("xdotool", "search", "--onlyvisible", "--class", "plank")
        widths = []
        for window in found.stdout.split():
            geometry = sh("xdotool", "getwindowgeometry", window).stdout
            for line in geometry.splitlines():
                if "Geometry:" in line:
                    widths.append(int(line.split()[-1].split("x")[0]))
        return max(widths, default=0)

    apps = os.path.join(env["XDG_DATA_HOME"], "applications")
    folder = os.path.join(env["XDG_CONFIG_HOME"], "plank/dock1/launchers")
    os.makedirs(apps)
    os.makedirs(folder)
    for app in APPS:
        desktop = os.path.join(apps, app + ".desktop")
        with open(desktop, "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName={app}\nExec=true\nIcon=utilities-terminal\n")
        with open(os.path.join(folder, app + ".dockitem"), "w") as f:
            f.write(f"[PlankDockItemPreferences]\nLauncher=file://{desktop}\n")
    # As Plank keeps it once it has run: the launchers' order.
    sh("gsettings", "set", SCHEMA, "dock-items", str([a + ".dockitem" for a in APPS]))
    procs.append(subprocess.Popen(["plank"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    wait_for("Plank's dock", lambda: dock_width() > 2 * 48)
    full = dock_width()

    status = baylo_run("status").stdout
    if "dock: plank" not in status.splitlines():
        raise Failure(f"status does not say Plank, though only Plank runs:\n{status}")
    if "apps: 3" not in status.splitlines():
        raise Failure(f"status does not count Plank's three launchers:\n{status}")

    # A setting the Mac has and Plank lacks is refused, and nothing is written.
    refused = baylo_run("set", "showHidden", "true", ok=False)
    if refused.returncode != 1 or "Not available with Plank" not in refused.stderr:
        raise Failure(f"a Mac-only setting was not refused: {refused.returncode} {refused.stderr}")

    baylo_run("set", "size", "64")
    if gs("icon-size") != "64":
        raise Failure(f"icon-size is {gs('icon-size')} after baylo set size 64")
    wait_for("Plank to draw larger icons", lambda: dock_width() > full)
    baylo_run("undo")
    if gs("icon-size") != "48":
        raise Failure(f"icon-size is {gs('icon-size')} after undo")
    wait_for("Plank back to its width", lambda: dock_width() == full)

    baylo_run("mode", "minimal")
    if launchers():
        raise Failure(f"launchers left in Minimal: {launchers()}")
    wait_for("Plank without its launchers", lambda: dock_width() < full)
    baylo_run("mode", "normal")
    if launchers() != sorted(a + ".dockitem" for a in APPS):
        raise Failure(f"launchers after Normal: {launchers()}")
    if gs("dock-items") != str([a + ".dockitem" for a in APPS]):
        raise Failure(f"the order after Normal: {gs('dock-items')}")
    wait_for("Plank with its launchers again", lambda: dock_width() == full)

    baylo_run("set", "pos", "left")
    baylo_run("preset", "save", "Side")
    baylo_run("set", "pos", "bottom")
    loaded = baylo_run("preset", "load", "Side", "--yes")
    if gs("position") != "'left'":
        raise Failure(f"position after loading the preset: {gs('position')} ({loaded.stderr})")

    # A preset from a Mac: its settings that Plank has are applied, Plank's launchers stay, and it says what it left.
    layout = ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n<key>persistent-apps</key>'
              '<array/>\n</dict>\n</plist>\n')
    mac = {"format": "baylo-preset", "version": 1, "name": "From the Mac", "date": "2026-12-01T10:20:30.123",
           "appCount": 0, "layout": base64.b64encode(layout.encode()).decode(),
           "tweaks": {"mode": "normal", "size": 40, "pos": "right", "showHidden": True, "cornerTopLeft": 2}}
    preset_file = os.path.join(root, "mac.baylo")
    with open(preset_file, "w") as f:
        json.dump(mac, f)
    baylo_run("preset", "import", preset_file)
    before = launchers()
    loaded = baylo_run("preset", "load", "From the Mac", "--yes")
    said = loaded.stdout + loaded.stderr
    if gs("icon-size") != "40" or gs("position") != "'right'":
        raise Failure(f"the Mac preset's settings: {gs('icon-size')} {gs('position')} ({said})")
    if launchers() != before:
        raise Failure(f"a Mac preset changed Plank's launchers: {launchers()}")
    if "left out:" not in said or "Highlight hidden apps" not in baylo_run("log").stdout:
        raise Failure(f"the load does not say what it left out: {said}")

    log = baylo_run("log").stdout
    for line in ("gsettings", "✅"):
        if line not in log:
            raise Failure(f"the activity log has no {line!r}:\n{log}")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    missing = [t for t in ("Xvfb", "xdotool", "plank", "dbus-daemon", "gsettings", "dconf", "tar") if not shutil.which(t)]
    if missing:
        print("Skipped: not installed: " + " ".join(missing))
        return SKIPPED

    with tempfile.TemporaryDirectory(prefix="baylo-plank.") as root:
        home = os.path.join(root, "home of 'o'")
        runtime = os.path.join(root, "run")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "DBUS_", "BAYLO_DOCK"))}
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_RUNTIME_DIR=runtime,
                   QT_QPA_PLATFORM="offscreen")
        procs = []
        try:
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
            procs.append(xvfb)
            env["DISPLAY"] = ":" + xvfb.stdout.readline().decode().strip()
            bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                                 env=env, capture_output=True, text=True, timeout=30)
            address, pid = bus.stdout.split("\n")[:2]
            env["DBUS_SESSION_BUS_ADDRESS"] = address.strip()
            try:
                run(sys.argv[1], root, env, procs)
            finally:
                subprocess.run(["kill", pid.strip()])
        except Failure as failure:
            print(f"FAIL: {failure}")
            return 1
        finally:
            for p in reversed(procs):
                p.terminate()
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
        print("PASS")
        return 0


if __name__ == "__main__":
    sys.exit(main())
