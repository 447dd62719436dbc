# SPDX-License-Identifier: GPL-3.0-or-later
"""The phone's side: the window "Télécommande par téléphone" opened from the music list's
menu, its code read from the screen with zbarimg, a headless Chromium on the page (Selenium),
and a plain HTTP client that sends exactly the bytes it is given."""

import os
import shutil
import socket
import subprocess
import time
import urllib.parse

import harness
from harness import Failure
from processes import run as run_tool

MENU_ENTRY = "Télécommande par téléphone…"
SWITCH = "Activer la télécommande par téléphone"
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
# What the pairing page says to a phone the program no longer knows.
FORGOTTEN = ("Ce téléphone n'est plus appairé : scannez à nouveau le code affiché dans la "
             "fenêtre « Télécommande par téléphone » de Velmaro.")


def missing() -> list:
    """What the phone's tests need that the machine lacks."""
    found = [tool for tool in ("zbarimg",) if shutil.which(tool) is None]
    found += [path for path in (CHROMIUM, CHROMEDRIVER) if not os.access(path, os.X_OK)]
    import importlib.util

    if importlib.util.find_spec("selenium") is None:
        found.append("python module selenium (python3-selenium)")
    return found


def anywhere(app, role, name=None, timeout=harness.STEP_TIMEOUT):
    """An accessible in any of the program's windows (the remote's is one of its own)."""
    return app.find_anywhere(role, name, timeout)


def click_middle(app, accessible) -> None:
    app.click_at(*harness.extents(accessible).centre)


def open_window(app):
    """A right press on the music list, then the menu's last entry by the keyboard (Up from no
    entry: Qt does not publish a popup menu on the accessibility bus); returns the switch."""
    import pyatspi

    box = app.layout()["Fichiers"]
    app.click_at(box.x + box.width // 2, box.y + box.height - 8, button=3)
    harness.wait_for("the music list's menu", lambda: menu_shown(app))
    run_tool("xdotool", "key", "--delay", "30", "Up", "Return")
    return anywhere(app, pyatspi.ROLE_CHECK_BOX, SWITCH)


def menu_shown(app) -> bool:
    out = run_tool("xdotool", "search", "--onlyvisible", "--pid", str(app.process.pid),
                   check=False)
    return len(out.split()) >= 2


def window_outer_rect(app, title: str = "Télécommande par téléphone"):
    """The program's window of that title on the screen, the window manager's frame included."""
    from geometry import Rect

    def shown():
        out = run_tool("xdotool", "search", "--all", "--onlyvisible", "--pid",
                       str(app.process.pid), "--name", title, check=False)
        return out.split()[0] if out.split() else None

    xid = harness.wait_for(f"the window {title!r} on the screen", shown)
    info = run_tool("xwininfo", "-display", app.session.display, "-id", xid)
    values = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
    w, h = int(values["Width"]), int(values["Height"])
    extents = run_tool("xprop", "-display", app.session.display, "-id", xid, "_NET_FRAME_EXTENTS")
    left, right, top, bottom = (tuple(int(v) for v in extents.split("=", 1)[1].split(","))
                                if "=" in extents else (0, 0, 0, 0))
    return Rect(x - left, y - top, w + left + right, h + top + bottom)


def turn_on(app, switch) -> None:
    import pyatspi

    if not switch.getState().contains(pyatspi.STATE_CHECKED):
        click_middle(app, switch)
    harness.wait_for("the remote to be on",
                     lambda: switch.getState().contains(pyatspi.STATE_CHECKED))


def read_code(session, name: str) -> str:
    """The address in the QR code on the screen, as zbarimg reads the picture."""
    def decoded():
        path = session.screenshot(os.path.join(session.dir, f"{name}.png"))
        out = subprocess.run(["zbarimg", "--raw", "-q", "-Sdisable", "-Sqrcode.enable", path],
                             capture_output=True, text=True, timeout=harness.STEP_TIMEOUT)
        lines = [line for line in out.stdout.splitlines() if line.startswith("http://")]
        return lines[0] if lines else None

    return harness.wait_for("a code on the screen that zbarimg reads", decoded)


def browser(session):
    """Headless Chromium driven through chromedriver, with a profile in the session's folder."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    options.add_argument("--headless=new")
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    options.add_argument("--no-proxy-server")
    options.add_argument("--disable-dev-shm-usage")
    options.add_argument("--user-data-dir=" + os.path.join(session.dir, "chromium"))
    service = Service(CHROMEDRIVER, log_output=os.path.join(session.dir, "chromedriver.log"))
    return webdriver.Chrome(service=service, options=options)


def page_state(driver):
    """(state, arrival time in ms of the epoch) of the page's last pushed state."""
    return driver.execute_script("return [window.velmaroState || null, window.velmaroStateAt || 0]")


def page_message(driver):
    """What the pairing page says, or None while another page is shown."""
    from selenium.common.exceptions import WebDriverException

    try:
        return driver.execute_script(
            "var m = document.getElementById('message'); return m ? m.textContent : null")
    except WebDriverException:
        return None  # between two pages


# Kept by the page from the moment it is installed: each text the connection line takes and
# whether GO is enabled then, with the time of the page's clock (ms of the epoch).
RECORDER = """
window.velmaroSeen = [];
const line = document.getElementById('connection'), go = document.getElementById('go');
function note() { window.velmaroSeen.push([Date.now(), line.textContent, go.disabled]); }
new MutationObserver(note).observe(line, {childList: true, characterData: true, subtree: true});
new MutationObserver(note).observe(go, {attributes: true, attributeFilter: ['disabled']});
note();
"""


def record_connection(driver) -> None:
    """From now on the page keeps what its connection line says and whether GO is enabled."""
    driver.execute_script(RECORDER)


def connection_seen(driver) -> list:
    """[(ms of the epoch, the connection line, GO disabled)] since record_connection()."""
    return [tuple(row) for row in driver.execute_script("return window.velmaroSeen")]


def connection_seen_now(driver) -> tuple:
    """(the connection line, GO disabled) as the page shows them now."""
    return tuple(driver.execute_script(
        "return [document.getElementById('connection').textContent, "
        "document.getElementById('go').disabled]"))


def wait_page(driver, what: str, probe, timeout: float = harness.STEP_TIMEOUT):
    def check():
        state, at = page_state(driver)
        return (state, at) if state is not None and probe(state) else None

    return harness.wait_for(what, check, timeout, interval=0.01,
                            detail=lambda: f"the page holds {page_state(driver)[0]}")


class Raw:
    """A plain HTTP client: one request of exactly these bytes, from a loopback address of its
    choice, and the status of the answer (0 when the server closed without one)."""

    def __init__(self, url: str):
        parts = urllib.parse.urlsplit(url)
        self.port = parts.port
        self.host = f"127.0.0.1:{self.port}"
        self.origin = f"http://{self.host}"

    def connect(self, source: str) -> socket.socket:
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.bind((source, 0))
        s.settimeout(harness.STEP_TIMEOUT)
        s.connect(("127.0.0.1", self.port))
        return s

    def status(self, request: bytes, source: str = "127.0.0.2") -> int:
        with self.connect(source) as s:
            s.sendall(request)
            answer = b""
            try:
                while b"\r\n" not in answer:
                    chunk = s.recv(4096)
                    if not chunk:
                        break
                    answer += chunk
            except (ConnectionResetError, socket.timeout):
                pass
        line = answer.split(b"\r\n", 1)[0].split()
        return int(line[1]) if len(line) > 1 else 0

    def post(self, path: str, body: bytes, headers: str) -> bytes:
        return (f"POST {path} HTTP/1.1\r\n{headers}Content-Length: {len(body)}\r\n"
                "Connection: close\r\n\r\n").encode() + body

    def action(self, body: bytes = b'{"action":"play"}', host: str = None, origin: str = None,
               cookie: str = None, kind: str = "application/json") -> bytes:
        headers = f"Host: {host or self.host}\r\n"
        if origin != "":
            headers += f"Origin: {origin or self.origin}\r\n"
        if cookie:
            headers += f"Cookie: {cookie}\r\n"
        headers += f"Content-Type: {kind}\r\n"
        return self.post("/api/action", body, headers)


def cut_connections(url: str) -> str:
    """Ends every established TCP connection to the page's port on this machine at once, as a
    Wi-Fi that drops does (ss -K: the kernel's socket destroy). Returns why it could not, or ""."""
    if os.geteuid() != 0 or shutil.which("ss") is None:
        return "cutting connections needs root and ss"
    port = urllib.parse.urlsplit(url).port
    result = subprocess.run(["ss", "-K", "-t", f"( dport = :{port} or sport = :{port} )"],
                            capture_output=True, text=True, timeout=harness.STEP_TIMEOUT)
    return "" if result.returncode == 0 else "ss -K failed: " + result.stderr.strip()


def session_cookie(driver) -> str:
    """The page's session cookie as name=value (WebDriver sees HttpOnly cookies)."""
    for cookie in driver.get_cookies():
        if cookie["name"] == "velmaro":
            return f"velmaro={cookie['value']}"
    raise Failure(f"the browser holds no session cookie: {driver.get_cookies()}")


def now_ms() -> float:
    return time.time() * 1000.0
