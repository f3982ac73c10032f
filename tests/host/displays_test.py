#!/usr/bin/python3
"""A rule that follows the displays, end to end: the real program runs on an X server whose displays can be
connected and disconnected (Xorg with the dummy driver, whose outputs RandR turns on and off as a person plugs a
cable in), with a rule "when 2 or more displays are connected, load Desk". Connecting a second display loads the
preset once, logged under the rule's heading and undoable; disconnecting it applies nothing, and connecting it
again applies the rule again. The Dock is the stand-in, in a HOME of the test's own.

usage: displays_test.py PATH/TO/baylo_testable
Exits 77 (skipped) only when a package it needs is not installed."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
DUMMY_DRIVER = "/usr/lib/xorg/modules/drivers/dummy_drv.so"

XORG_CONF = """Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 128000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 3200 1200
    EndSubSection
EndSection
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
"""


class Failure(Exception):
    pass


def wait_for(what, check, limit=20.0):
    end = time.monotonic() + limit
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.1)


class Session:
    def __init__(self, root, baylo):
        self.root = root
        self.baylo = baylo
        self.procs = []
        self.home = os.path.join(root, "home")
        os.mkdir(self.home)
        runtime = os.path.join(root, "run")
        os.mkdir(runtime, 0o700)
        self.log = os.path.join(root, "baylo.log")
        self.env = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=runtime, BAYLO_LOG_FILE=self.log,
                        QT_QPA_PLATFORM="xcb")
        self.env.pop("DISPLAY", None)

    def start(self, args, env=None, **kw):
        log = open(os.path.join(self.root, os.path.basename(args[0]) + ".log"), "w")
        proc = subprocess.Popen(args, env=env or self.env, stdout=log, stderr=subprocess.STDOUT, **kw)
        self.procs.append(proc)
        return proc

    def xorg(self):
        conf = os.path.join(self.root, "xorg.conf")
        with open(conf, "w") as f:
            f.write(XORG_CONF)
        read, write = os.pipe()
        server = self.start(["Xorg", "-displayfd", str(write), "-noreset", "-nolisten", "tcp", "-config", conf,
                             "-configdir", os.path.join(self.root, "none"), "-logfile",
                             os.path.join(self.root, "Xorg.0.log")], pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as displayfd:
            number = displayfd.readline().strip()
        if not number:
            raise Failure(f"Xorg did not start (exit {server.poll()})")
        self.env["DISPLAY"] = f":{number}"
        wait_for("the X server", lambda: self.x(["xrandr", "--listmonitors"]).returncode == 0)

    def x(self, args):
        return subprocess.run(args, env=self.env, capture_output=True, text=True)

    def command(self, *args, display=False):
        env = self.env if display else {k: v for k, v in self.env.items() if k != "DISPLAY"}
        out = subprocess.run([self.baylo, *args], env=env, capture_output=True, text=True, timeout=120)
        if out.returncode != 0:
            raise Failure(f"baylo {' '.join(args)} ended with {out.returncode}: {out.stderr}")
        return out.stdout

    def dock(self, key):
        out = subprocess.run(["defaults", "read", "com.apple.dock", key], env=self.env, capture_output=True,
                             text=True)
        return out.stdout.strip() if out.returncode == 0 else None

    def monitors(self):
        return self.x(["xrandr", "--listmonitors"]).stdout.count("\n") - 1

    def plug(self, connected):
        args = ["xrandr", "--output", "DUMMY1"] + (["--mode", "1280x800", "--right-of", "DUMMY0"] if connected
                                                   else ["--off"])
        out = self.x(args)
        if out.returncode != 0:
            raise Failure(f"{' '.join(args)}: {out.stderr}")
        wait_for("xrandr to show the change", lambda: self.monitors() == (2 if connected else 1))

    def decisions(self):
        """How many times the running program's rules have decided, from its developer lines."""
        out = os.path.join(self.root, os.path.basename(self.baylo) + ".log")
        return open(out, errors="replace").read().count("Rules decided:") if os.path.exists(out) else 0

    def log_lines(self):
        return open(self.log, errors="replace").read().splitlines() if os.path.exists(self.log) else []

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
        for proc in reversed(self.procs):
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()


def run(s):
    s.xorg()
    mode = s.x(["xrandr", "--addmode", "DUMMY1", "1280x800"])
    if mode.returncode != 0:
        raise Failure(f"xrandr --addmode: {mode.stderr}")

    # A preset with a size of its own, the Dock at another, and the rule.
    s.command("set", "size", "80")
    s.command("preset", "save", "Desk")
    s.command("set", "size", "40")
    s.command("rules", "add", "--when", "displays>=2", "--then", "load=Desk", "--name", "Desk")
    check = s.command("rules", "check", display=True)
    if "display\tDUMMY0" not in check or "rule\tnone matches" not in check:
        raise Failure(f"rules check sees:\n{check}")

    program = s.start([s.baylo])
    wait_for("start-up's sync", lambda: any("mode:" in line for line in s.log_lines()), 30)

    def rule_runs():
        return len([line for line in s.log_lines() if "════ RULE: Desk ════" in line])

    # A second display: the rule loads the preset once the displays have settled.
    s.plug(True)
    wait_for("the preset loaded by the rule", lambda: s.dock("tilesize") == "80", 40)
    if rule_runs() != 1:
        raise Failure(f"the rule ran {rule_runs()} times")

    # Undoable as any change.
    history = s.command("history")
    if "Desk" not in history:
        raise Failure(f"the history does not hold the rule's load:\n{history}")
    s.command("undo")
    wait_for("the undo", lambda: s.dock("tilesize") == "40", 40)

    # The display leaves: no rule matches, nothing is applied, and the rule is no longer in effect, so that
    # connecting it again applies it again (were the leaving not seen, the rule would still be in effect and
    # nothing would happen now).
    decided = s.decisions()
    s.plug(False)
    wait_for("the decision on one display", lambda: s.decisions() > decided, 40)
    s.plug(True)
    wait_for("the preset loaded again", lambda: s.dock("tilesize") == "80", 40)
    if rule_runs() != 2:
        raise Failure(f"the rule ran {rule_runs()} times in all; twice expected")
    if program.poll() is not None:
        raise Failure(f"the program ended with {program.returncode}")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    missing = [p for tool, p in (("Xorg", "xserver-xorg-core"), ("xrandr", "x11-xserver-utils")) if not shutil.which(tool)]
    if not os.path.exists(DUMMY_DRIVER):
        missing.append("xserver-xorg-video-dummy")
    if missing:
        print("Skipped: not installed: " + " ".join(missing) + " (scripts/setup installs them)")
        return SKIPPED
    if not shutil.which("docksim"):
        if os.environ.get("BAYLO_REQUIRE_DOCKSIM"):
            print("FAIL: the Dock stand-in is not installed (scripts/setup installs it)")
            return 1
        print("Skipped: the Dock stand-in is not installed, and this test would change the real Dock")
        return SKIPPED

    with tempfile.TemporaryDirectory(prefix="baylo-displays.") as root:
        s = Session(root, sys.argv[1])
        started = False
        try:
            subprocess.run(["docksim", "start"], env=s.env, check=True, capture_output=True)
            started = True
            run(s)
        except (Failure, subprocess.TimeoutExpired) as failure:
            print(f"FAIL: {failure}")
            for name in sorted(os.listdir(root)):
                if name.endswith(".log"):
                    print(f"--- {name}\n" + open(os.path.join(root, name), errors="replace").read()[-3000:])
            return 1
        finally:
            s.stop()
            if started:
                subprocess.run(["docksim", "stop"], env=s.env, capture_output=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
