#!/usr/bin/python3
"""Reads the real calculator window through the desktop accessibility bus (AT-SPI), as a
screen reader does: finds the fields by name, reads inputs and results, changes one field
through its value interface and follows the results as they change.

Run inside a private session bus: dbus-run-session -- atspi_e2e.py PROGRAM
Exits 0 on success, 1 on a failed check, 77 when the accessibility tools are missing.
Every wait is bounded; the whole run gives up after DEADLINE seconds.
"""
import os
import subprocess
import sys
import time

DEADLINE = 90
started = time.monotonic()

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import GLib
    import pyatspi
except (ImportError, ValueError) as error:
    print(f"SKIP: pyatspi is not available ({error})")
    sys.exit(77)


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def wait_for(what, probe, seconds=20):
    """Polls probe() until it gives a true value; fails after `seconds`."""
    limit = min(time.monotonic() + seconds, started + DEADLINE)
    last_error = None
    while time.monotonic() < limit:
        try:
            value = probe()
            if value:
                return value
        except GLib.Error as error:  # the application may still be starting
            last_error = error
        GLib.MainContext.default().iteration(False)
        time.sleep(0.1)
    fail(f"timed out waiting for {what}" + (f" ({last_error})" if last_error else ""))


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        xvfb.kill()
        fail("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def descendants(node, depth=0):
    if node is None or depth > 12:
        return
    yield node
    for i in range(node.childCount):
        yield from descendants(node.getChildAtIndex(i), depth + 1)


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def by_name(root):
    found = {}
    for node in descendants(root):
        node.clearCache()
        found.setdefault((node.getRoleName(), node.name), node)
    return found


def text_of(node):
    node.clearCache()
    return node.name


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = sys.argv[1]
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_ACCESSIBILITY="1", LC_ALL="C.UTF-8")
    app_process = subprocess.Popen([program], env=env)
    try:
        return check(os.path.basename(program))
    finally:
        app_process.terminate()
        try:
            app_process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            app_process.kill()
        xvfb.kill()
        xvfb.wait()


def check(app_name):
    app = wait_for("the program on the accessibility bus", lambda: find_app(app_name), 40)
    frame = wait_for("the main window", lambda: app.getChildAtIndex(0) if app.childCount else None)
    controls = wait_for("the controls", lambda: (lambda c: c if len(c) > 40 else None)(by_name(frame)))

    def control(role, name):
        node = controls.get((role, name))
        if node is None:
            fail(f"no {role} named {name!r}; found: {sorted(k for k in controls if k[1])}")
        return node

    spins = [node for (role, _), node in controls.items() if role == "spin button"]
    if len(spins) != 12 or any(not node.name for node in spins):
        fail(f"expected 12 named spin buttons, found {[n.name for n in spins]}")

    planned = control("spin button", "Postoje planowane")
    if planned.queryValue().currentValue != 35:
        fail(f"'Postoje planowane' reads {planned.queryValue().currentValue}")
    cycle = control("spin button", "Czas wykonania jednego cyklu (sec.)")
    if abs(cycle.queryValue().currentValue - 2.0) > 1e-9 or abs(cycle.queryValue().minimumIncrement - 0.1) > 1e-9:
        fail("the cycle time does not read 2.0 with a step of 0.1")
    control("push button", "Postoje planowane: dni, godziny, minuty")
    control("push button", "Przelicz efektywny czas pracy")
    control("combo box", "Klasyfikacja czasu przezbrajnia")
    control("status bar", "Pasek stanu")
    link = control("link", "Wskaźnik OEE - Teoria i praktyka ")
    if link.queryAction().getName(0) == "":
        fail("the article link has no action")
    dial = control("dial", "OEE w procentach")
    oee_before = dial.queryValue().currentValue
    if not 0 < oee_before <= 100:
        fail(f"the dial reads {oee_before}")

    consistency = next((node for (role, name), node in controls.items() if name.startswith("Czas nieozanczony")), None)
    if consistency is None or not consistency.name.endswith("01:00:00"):
        fail("the consistency line is not readable")
    reserve = next((node for (role, name), node in controls.items() if name.startswith("Czas Operacyjny:")), None)
    if reserve is None or "<" in reserve.name:
        fail("the reserve and loss text is not readable as plain text")
    reserve_before = reserve.name

    # Changes are announced: listen for name changes, then type a new working time.
    announced = []
    listener = lambda event: announced.append(event.source.name if event.source else "")
    pyatspi.Registry.registerEventListener(listener, "object:property-change:accessible-name")
    for _ in range(10):  # let the listener's registration reach the program
        GLib.MainContext.default().iteration(False)
        time.sleep(0.05)

    working = control("spin button", "Efektywny czas pracy")
    working.queryValue().currentValue = 360
    wait_for("the consistency line to read ----", lambda: text_of(consistency) == "----")
    wait_for("the reserve text to change", lambda: text_of(reserve) != reserve_before)
    wait_for("the dial to move", lambda: dial.queryValue().currentValue != oee_before)
    if working.queryValue().currentValue != 360:
        fail("the working time did not take the value set")
    wait_for("a name change to be announced", lambda: any(name.startswith("Czas Operacyjny:") for name in announced), 10)
    pyatspi.Registry.deregisterEventListener(listener, "object:property-change:accessible-name")

    print(f"OK: {len(controls)} accessible objects; OEE {oee_before:.2f} -> {dial.queryValue().currentValue:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
