#!/usr/bin/python3
"""The real program driven through AT-SPI, the way a screen reader drives it, on a virtual desktop with a
tray panel (Xvfb, openbox, tint2) and its own session and accessibility buses: a switch toggled, a slider
set, a preset saved under a name set through its field's editable text, a switch of mode that a command in a
terminal waits for, and the status menu opened from the keyboard and from the tray and used.
The Dock is the stand-in, in a HOME of the test's own.

usage: atspi_test.py PATH/TO/baylo
Exits 77 (skipped) only when a package it needs is not installed."""

import fcntl
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def skip(reason):
    print(f"Skipped: {reason}")
    sys.exit(SKIPPED)


class Failure(Exception):
    pass


def wait_for(what, check, limit=10.0):
    end = time.monotonic() + limit
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.1)


def lock_taken(path):
    """Whether another process holds the flock on `path`."""
    if not os.path.exists(path):
        return False
    fd = os.open(path, os.O_RDONLY)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        fcntl.flock(fd, fcntl.LOCK_UN)
        return False
    except BlockingIOError:
        return True
    finally:
        os.close(fd)


def missing_packages():
    missing = []
    for tool, package in (("Xvfb", "xvfb"), ("dbus-daemon", "dbus-daemon"), ("openbox", "openbox"),
                          ("tint2", "tint2"), ("xdotool", "xdotool"), ("xdpyinfo", "x11-utils")):
        if not shutil.which(tool):
            missing.append(package)
    if not os.access(BUS_LAUNCHER, os.X_OK):
        missing.append("at-spi2-core")
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        import pyatspi  # noqa: F401 (only whether it is there; it connects once the buses run)
    except (ImportError, ValueError):
        missing.append("python3-pyatspi")
    return missing


class Desktop:
    """Xvfb, a session bus with the accessibility bus, openbox and a tint2 tray; stopped in reverse."""

    def __init__(self, root):
        self.root = root
        self.procs = []
        self.env = dict(os.environ)

    def start(self, args, **kw):
        log = open(os.path.join(self.root, os.path.basename(args[0]) + ".log"), "w")
        proc = subprocess.Popen(args, env=self.env, stdout=log, stderr=subprocess.STDOUT, **kw)
        self.procs.append(proc)
        return proc

    def up(self):
        runtime = os.path.join(self.root, "run")
        os.mkdir(runtime, 0o700)
        self.env["XDG_RUNTIME_DIR"] = runtime
        # Xvfb picks a free display itself and says which: other runs start theirs at the same time.
        read, write = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write), "-screen", "0", "1366x768x24", "-nolisten", "tcp"],
                   pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as displayfd:
            number = displayfd.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.env["DISPLAY"] = f":{number}"
        wait_for("Xvfb", lambda: subprocess.run(["xdpyinfo"], env=self.env, capture_output=True).returncode == 0)

        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             env=self.env, capture_output=True, text=True, check=True).stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
        self.bus_pid = int(bus[1])
        self.start([BUS_LAUNCHER, "--launch-immediately"])
        # Qt's bridge talks to the accessibility bus only when told a reader is there.
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.env["NO_AT_BRIDGE"] = "0"

        self.start(["openbox"])
        rc = os.path.join(self.root, "tint2rc")
        with open(rc, "w") as f:
            f.write("panel_items = S\npanel_position = top center horizontal\npanel_size = 100% 28\n"
                    "panel_layer = top\nstrut_policy = follow_size\nsystray_icon_size = 18\n")
        # A panel that could not reach the display on a loaded machine is started again, up to three times.
        for attempt in range(3):
            panel = self.start(["tint2", "-c", rc])
            try:
                wait_for("the tint2 panel", lambda: panel.poll() is not None or subprocess.run(
                    ["xdotool", "search", "--class", "tint2"], env=self.env, capture_output=True).returncode == 0)
            except Failure:
                pass
            if panel.poll() is None:
                break
            self.procs.remove(panel)
        else:
            raise Failure("tint2 did not start")
        time.sleep(1.5)  # the tray takes its selection a moment after the panel maps

    def down(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
        for proc in reversed(self.procs):
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
        if getattr(self, "bus_pid", None):
            try:
                os.kill(self.bus_pid, 15)
            except ProcessLookupError:
                pass


def run(desktop, baylo, home):
    # Import once the buses run: the library connects to them as it loads.
    os.environ.update(desktop.env)
    import pyatspi
    from gi.repository import GLib

    def dock(key):
        out = subprocess.run(["defaults", "read", "com.apple.dock", key], env=desktop.env,
                             capture_output=True, text=True)
        return out.stdout.strip() if out.returncode == 0 else None

    program = desktop.start([baylo])

    def application():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name.lower() == "baylo":
                return app
        return None

    app = wait_for("Baylo on the accessibility bus", application, 20)

    def find(name, role=None, limit=10.0):
        def look():
            return pyatspi.findDescendant(
                app, lambda n: n is not None and n.name == name and (role is None or n.getRole() == role))
        return wait_for(f"{name!r} in the accessibility tree", look, limit)

    def act(node, action):
        actions = node.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        if action not in names:
            raise Failure(f"{node.name!r} offers {names}, not {action}")
        actions.doAction(names.index(action))

    def showing(node):
        return node.getState().contains(pyatspi.STATE_SHOWING)

    def tray_icon():
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)], env=desktop.env,
                             capture_output=True, text=True).stdout.split()
        for w in out:
            geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", w], env=desktop.env,
                                 capture_output=True, text=True).stdout
            size = dict(line.split("=") for line in geo.split())
            if 0 < int(size.get("WIDTH", 0)) <= 32 and int(size.get("HEIGHT", 0)) <= 32:
                return w
        return None

    icon = wait_for("the status item in the tray", tray_icon, 20)
    time.sleep(2.5)  # the window is hidden once the status item is confirmed
    subprocess.run(["xdotool", "mousemove", "--window", icon, "9", "9", "click", "1"], env=desktop.env, check=True)
    frame = wait_for("the window", lambda: pyatspi.findDescendant(
        app, lambda n: n is not None and n.getRole() == pyatspi.ROLE_FRAME and showing(n)))
    wait_for("the window's focus", lambda: frame.getState().contains(pyatspi.STATE_ACTIVE))

    # A switch: its Toggle action writes, and its state is the Dock's.
    switch = find("Highlight hidden apps", pyatspi.ROLE_CHECK_BOX)
    if switch.getState().contains(pyatspi.STATE_CHECKED) or dock("showhidden") not in (None, "0"):
        raise Failure("the Dock does not start with hidden apps plain")
    act(switch, "Toggle")
    wait_for("showhidden written", lambda: dock("showhidden") == "1")
    wait_for("the switch checked", lambda: switch.getState().contains(pyatspi.STATE_CHECKED))

    # A slider: its range, then a value set through the value interface, written once.
    slider = find("Icon size", pyatspi.ROLE_SLIDER)
    value = slider.queryValue()
    if (value.minimumValue, value.maximumValue, value.currentValue) != (16, 128, 48):
        raise Failure(f"icon size reads {value.minimumValue}..{value.maximumValue} at {value.currentValue}")
    value.currentValue = 64
    wait_for("tilesize written", lambda: dock("tilesize") == "64")
    if abs(slider.queryValue().currentValue - 64) > 1e-9:
        raise Failure("the slider does not show what was written")

    # The Advanced card: opened by its header, a hot corner named for what it does, its menu's choice written.
    act(find("Advanced", pyatspi.ROLE_PUSH_BUTTON), "Press")
    corner = find("Top-left hot corner: None", pyatspi.ROLE_PUSH_BUTTON)
    act(corner, "Press")
    act(find("Lock screen", pyatspi.ROLE_RADIO_BUTTON), "Press")
    wait_for("wvous-tl-corner written", lambda: dock("wvous-tl-corner") == "13")
    wait_for("the corner renamed", lambda: corner.name == "Top-left hot corner: Lock screen")
    lock = find("Lock icon size", pyatspi.ROLE_CHECK_BOX)
    act(lock, "Toggle")
    wait_for("size-immutable written", lambda: dock("size-immutable") == "1")

    # A preset saved by name: the field takes the focus, the name is typed, Save pressed.
    act(find("Save Current Dock as Preset", pyatspi.ROLE_PUSH_BUTTON), "Press")
    field = find("e.g. Work, Home, Creative…")
    wait_for("the name field showing", lambda: showing(field))
    act(field, "SetFocus")
    wait_for("the name field focused", lambda: field.getState().contains(pyatspi.STATE_FOCUSED))
    field.queryEditableText().setTextContents("Desk")
    wait_for("the name set", lambda: field.queryText().getText(0, -1) == "Desk")
    act(find("Save", pyatspi.ROLE_PUSH_BUTTON), "Press")
    index = os.path.join(home, ".baylo_presets", "index.json")
    wait_for("the preset in the index", lambda: os.path.exists(index) and '"Desk"' in open(index).read(), 20)
    find("Desk", pyatspi.ROLE_LIST_ITEM)

    # The window and a command in a terminal never change the Dock at once. The history folder is held here, so
    # that the window's switch to Minimal stops at its first step with the Dock's lock in hand; the window is then
    # frozen, and a command started meanwhile must wait for it, whatever time it takes to start.
    history = os.path.join(home, ".local", "share", "Baylo", "history")
    os.makedirs(history, exist_ok=True)
    held = os.open(history, os.O_RDONLY | os.O_DIRECTORY)
    fcntl.flock(held, fcntl.LOCK_EX)
    act(find("Minimal", pyatspi.ROLE_PAGE_TAB), "Press")
    wait_for("the window holding the Dock's lock",
             lambda: lock_taken(os.path.join(desktop.env["XDG_RUNTIME_DIR"], "dock-operation.lock")))
    os.kill(program.pid, signal.SIGSTOP)
    fcntl.flock(held, fcntl.LOCK_UN)
    os.close(held)
    env = {k: v for k, v in desktop.env.items() if k != "DISPLAY"}
    command = subprocess.Popen([baylo, "mode", "normal"], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True)
    first = command.stderr.readline()
    os.kill(program.pid, signal.SIGCONT)
    if "Waiting for another Baylo" not in first:
        command.kill()
        raise Failure(f"the command did not wait for the window: {first!r}")
    out, err = command.communicate(timeout=120)
    if command.returncode != 0:
        raise Failure(f"baylo mode normal ended with {command.returncode}: {err}")
    if dock("static-only") in ("1", "true"):
        raise Failure("the window's Minimal came after the command's Normal")
    normal = find("Normal", pyatspi.ROLE_PAGE_TAB)
    wait_for("the window showing Normal", lambda: normal.getState().contains(pyatspi.STATE_CHECKED), 20)

    # The status menu. A popup is no child of the application in Qt's tree: a reader meets it through
    # the focus moving onto its entry, and finds the rest from there, as here.
    focused = []

    def on_focus(event):
        if event.detail1:
            focused.append(event.source)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    context = GLib.MainContext.default()

    def menu_entry(name):
        while context.iteration(False):
            pass
        for source in focused:
            if source is not None and source.getRole() == pyatspi.ROLE_MENU_ITEM:
                menu = source.parent
                entries = {n.name: n for n in menu if n is not None and n.getRole() == pyatspi.ROLE_MENU_ITEM}
                history = {n for n in entries if n.startswith("Undo") or n.startswith("Redo")}
                if set(entries) - history != {"Show Baylo", "Hide Window", "Quit Baylo"} or len(history) != 2:
                    raise Failure(f"the status menu holds {sorted(entries)}")
                return entries[name]
        return None

    # From the keyboard: the Menu key opens it with its first entry focused; Hide Window hides.
    wait_for("the window's focus", lambda: frame.getState().contains(pyatspi.STATE_ACTIVE))
    pyatspi.Registry.generateKeyboardEvent(0xFF67, None, pyatspi.KEY_SYM)  # XK_Menu
    act(wait_for("the status menu focused", lambda: menu_entry("Hide Window")), "Press")
    wait_for("the window hidden", lambda: not showing(frame))

    # From the tray: a right click on the item opens it the same way; Quit Baylo ends the program.
    focused.clear()
    subprocess.run(["xdotool", "mousemove", "--window", icon, "9", "9", "click", "3"], env=desktop.env, check=True)
    act(wait_for("the status menu from the tray", lambda: menu_entry("Quit Baylo")), "Press")
    try:
        code = program.wait(10)
    except subprocess.TimeoutExpired:
        raise Failure("Quit Baylo did not end the program")
    if code != 0:
        raise Failure(f"the program ended with {code}")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    missing = missing_packages()
    if missing:
        skip("not installed: " + " ".join(missing) + " (scripts/setup installs them)")
    if not shutil.which("docksim"):
        if os.environ.get("BAYLO_REQUIRE_DOCKSIM"):
            print("FAIL: the Dock stand-in is not installed (scripts/setup installs it)")
            return 1
        skip("the Dock stand-in is not installed, and this test would change the real Dock")

    with tempfile.TemporaryDirectory(prefix="baylo-atspi.") as root:
        home = os.path.join(root, "home")
        os.mkdir(home)
        desktop = Desktop(root)
        desktop.env["HOME"] = home
        docksim_started = False
        try:
            subprocess.run(["docksim", "start"], env=desktop.env, check=True, capture_output=True)
            docksim_started = True
            desktop.up()
            run(desktop, sys.argv[1], home)
        except Failure as failure:
            print(f"FAIL: {failure}")
            for name in sorted(os.listdir(root)):
                if name.endswith(".log"):
                    print(f"--- {name}\n" + open(os.path.join(root, name), errors="replace").read()[-3000:])
            return 1
        finally:
            desktop.down()
            if docksim_started:
                subprocess.run(["docksim", "stop"], env=desktop.env, capture_output=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
