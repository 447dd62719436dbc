# SPDX-License-Identifier: GPL-3.0-or-later
"""The phone as the remote, with a real browser and a lesson plan open: the window
"Télécommande par téléphone…" from the music list's menu, its code read from the screen,
headless Chromium on that address pairs and shows the plan with its standby item; GO on the page
is heard from the standby item's start time; a click in the window reaches the page within
250 ms; Précédent and Suivant move the standby; hostile requests sent with a plain HTTP client
while the music plays change nothing and the window goes on playing; once the last item is played
the page says the plan is over; "Oublier" cuts the page off and it asks for the code again. The
tempo set from the page while an item played is that item's: closing the window asks to save the
plan, and Enregistrer saves it with the rate.

    /usr/bin/python3 test_phone.py path/to/velmaro [--keep]
"""

import os
import socket
import sys

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import phone  # noqa: E402
import playing  # noqa: E402
from harness import Failure, Unavailable, log  # noqa: E402
from playing import RATE  # noqa: E402

SECONDS = 30.0
SCREEN = (1280, 800)
START_S = 7.5  # the first item's start time
PLAN = f"""#EXTM3U
#PLAYLIST:Cours du jeudi
#EXTINF:30,Pliés
#EXTVLCOPT:start-time={START_S}
{playing.FOLDER}/{playing.MUSIC}.wav
#EXTINF:-1,Tendus
Tango/Tango.wav
"""
ITEMS = ["1/2 Pliés", "2/2 Tendus"]
# The window's change must reach the page this soon after the click.
PUSH_WITHIN_MS = 250
# A stop asked on the page silences the music this soon (the page's request, then the window).
STOP_WITHIN_MS = 400
# A forgotten phone is told this soon to scan the code again.
TOLD_WITHIN_MS = 1000


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_phone.py VELMARO_BINARY [--keep]")
    lacking = phone.missing()
    if lacking:
        raise Unavailable("the phone's test needs " + ", ".join(lacking))

    with harness.music_folder() as music, \
            harness.Session(screen=SCREEN, keep_files="--keep" in args[1:],
                            audio=True) as session:
        playing.make_music(music, SECONDS)
        plan = os.path.join(music, "jeudi.m3u8")
        with open(plan, "w", encoding="utf-8") as f:
            f.write(PLAN)
        # Any free port: other programs of the suite may run at once.
        app = session.start_app(binary, cwd=music, env={"VELMARO_PHONE_PORT": "0"},
                                args=[plan])
        try:
            from_the_phone(session, app, plan)
        except BaseException:
            session.capture_failure()
            raise
        close_saving(app, plan)


def from_the_phone(session, app, plan: str) -> None:
    import pyatspi

    playing.wait_ready(app)
    temps = app.find(pyatspi.ROLE_PUSH_BUTTON, "Temps")
    switch = phone.open_window(app)
    phone.turn_on(app, switch)
    beside_the_plans_line(app)
    url = phone.read_code(session, "code")
    log(f"the code reads {url.split('#')[0]}#…")
    if "#" not in url or len(url.split("#", 1)[1]) != 32:
        raise Failure(f"the code's address carries no secret of 128 bits: {url.split('#')[0]}")
    # Closed, so that it covers none of the window's background.
    phone.click_middle(app, phone.anywhere(app, pyatspi.ROLE_PUSH_BUTTON, "Fermer"))
    free = app.free_points()
    heard = playing.Heard(session, "phone")

    driver = phone.browser(session)
    try:
        driver.get(url)
        state, _ = phone.wait_page(driver, "the page to show the plan",
                                   lambda s: s["standby"] == 0)
        if "#" in driver.current_url:
            raise Failure(f"the secret stays in the page's address: {driver.current_url}")
        if ([i["label"] for i in state["items"]] != ITEMS or state["label"] != ITEMS[0]
                or state["planName"] != "Cours du jeudi" or state["heading"] != "En attente"):
            raise Failure(f"the page shows {state}")
        # What the phone shows, kept with the session's files.
        driver.set_window_size(412, 915)
        driver.save_screenshot(os.path.join(session.dir, "page.png"))
        from_the_page(session, app, driver, url, temps, free, heard)
    finally:
        driver.quit()


def from_the_page(session, app, driver, url, temps, free, heard) -> None:
    import pyatspi
    from selenium.webdriver.common.by import By

    # GO on the page is heard from the standby item's start time.
    go = driver.find_element(By.ID, "go")
    if go.text != "GO":
        raise Failure(f"the page's button reads {go.text!r} while stopped")
    start = int(START_S * RATE)
    asked = heard.now()
    go.click()
    _, first = playing.wait_heard_from(heard, asked, start, "GO on the page",
                                       "the start time's")
    harness.wait_for("the window to play", lambda: playing.is_playing(temps))
    phone.wait_page(driver, "the page to show the item playing",
                    lambda s: s["playing"] and s["current"] == 0)
    harness.wait_for("the button to read Stop", lambda: go.text == "Stop")

    # A click in the window stops it, and the page hears of it; the next item comes on standby.
    heard.wait_heard(first + RATE // 2, "half a second of the music")
    clicked = phone.now_ms()
    app.click_at(*free[0])
    state, at = phone.wait_page(driver, "the page to show the music stopped",
                                lambda s: not s["playing"])
    log(f"window click to the page: {at - clicked:.0f} ms")
    if at - clicked > PUSH_WITHIN_MS:
        raise Failure(f"the page heard of the click {at - clicked:.0f} ms after it")
    phone.wait_page(driver, "the next item on standby, the first played",
                    lambda s: s["standby"] == 1 and s["items"][0]["played"])

    # Précédent brings the first item back on standby; GO plays it again.
    driver.find_element(By.ID, "previous").click()
    phone.wait_page(driver, "the first item on standby again", lambda s: s["standby"] == 0)
    asked = heard.now()
    go.click()
    _, first = playing.wait_heard_from(heard, asked, start, "the second GO",
                                       "the start time's")
    harness.wait_for("the window to play", lambda: playing.is_playing(temps))
    phone.wait_page(driver, "the page to show it playing", lambda s: s["playing"])

    # − and + beside GO: the live tempo of what plays, shown on the window and on the page.
    driver.find_element(By.ID, "faster").click()
    app.find(pyatspi.ROLE_LABEL, "Tempo 101 %")
    phone.wait_page(driver, "the page to show the new tempo", lambda s: s["tempo"] == 101)
    harness.wait_for("the page's tempo to read 101 %",
                     lambda: driver.find_element(By.ID, "tempo").text == "Tempo 101 %")
    driver.find_element(By.ID, "slower").click()
    phone.wait_page(driver, "the page back at 100 %", lambda s: s["tempo"] == 100)

    wifi_drops(driver, url)

    hostile(driver, url, heard, first)
    if not playing.is_playing(temps):
        raise Failure("the window stopped playing during the hostile requests")

    # Stop on the page silences it.
    harness.wait_for("the button to read Stop", lambda: go.text == "Stop")
    asked = heard.now()
    go.click()
    harness.wait_for("the window to stop", lambda: not playing.is_playing(temps))
    playing.check_silenced(heard, asked, STOP_WITHIN_MS, "Stop on the page")

    plan_ends(driver, temps)

    # "Oublier" cuts the page off: back to the pairing page, which asks for the code again, and
    # its cookie is refused.
    cookie = phone.session_cookie(driver)
    switch = phone.open_window(app)
    if not switch.getState().contains(pyatspi.STATE_CHECKED):
        raise Failure("the remote reads as off in its window")
    if phone.read_code(session, "new-code") == url:
        raise Failure("the code still shows the secret that was spent")
    forget = phone.anywhere(app, pyatspi.ROLE_PUSH_BUTTON, "Oublier Téléphone 1")
    pressed = phone.now_ms()
    phone.click_middle(app, forget)
    told = harness.wait_for("the page to ask for the code again",
                            lambda: phone.now_ms() if phone.page_message(driver) == phone.FORGOTTEN
                            else None,
                            detail=lambda: f"it says {phone.page_message(driver)!r}")
    log(f"Oublier to the page asking for the code: {told - pressed:.0f} ms")
    if told - pressed > TOLD_WITHIN_MS:
        raise Failure(f"the forgotten phone was told {told - pressed:.0f} ms after Oublier")
    raw = phone.Raw(url)
    status = raw.status(raw.action(cookie=cookie))
    if status != 401:
        raise Failure(f"a forgotten phone's request got {status}")
    phone.anywhere(app, pyatspi.ROLE_LABEL, "Aucun téléphone appairé.")


def beside_the_plans_line(app) -> None:
    """The phone's window, frame and title included, leaves the plan's line in sight."""
    window = phone.window_outer_rect(app)
    line = app.layout()["Label_Programme"]
    apart = (window.x >= line.x + line.width or window.x + window.width <= line.x
             or window.y >= line.y + line.height or window.y + window.height <= line.y)
    log(f"the phone's window at {window}, the plan's line at {line}")
    if not apart:
        raise Failure(f"the phone's window ({window}) covers the plan's line ({line})")


def close_saving(app, path: str) -> None:
    """The tempo set from the page while the item played is that item's: the plan is changed,
    closing the window asks, and Enregistrer saves it with the tempo (back at 100 %: a rate of
    1) and ends the program."""
    import pyatspi
    import subprocess
    from accessibles import extents
    from processes import run as run_tool

    run_tool("xdotool", "windowactivate", "--sync", str(app.xid))
    run_tool("xdotool", "key", "--clearmodifiers", "alt+F4")
    app.find_anywhere(pyatspi.ROLE_LABEL,
                      "Enregistrer les modifications du programme « Cours du jeudi » ?")
    save = app.find_anywhere(pyatspi.ROLE_PUSH_BUTTON, "Enregistrer")
    app.click_at(*extents(save).centre)
    try:
        code = app.process.wait(harness.EXIT_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after Enregistrer")
    if code != 0:
        raise Failure(f"velmaro exited with code {code}:\n{app.output()}")
    with open(path, encoding="utf-8") as f:
        saved = f.read()
    if "#EXTVLCOPT:rate=1\n" not in saved:
        raise Failure(f"the plan saved without the item's tempo: {saved!r}")
    log("the tempo set from the page kept in the plan, saved as the window closed")


def plan_ends(driver, temps) -> None:
    """The last item played and stopped from the page: the page says the plan is over, as the
    window's line does, and no longer shows an item on standby."""
    from selenium.webdriver.common.by import By

    phone.wait_page(driver, "the last item on standby", lambda s: s["standby"] == 1)
    go = driver.find_element(By.ID, "go")
    go.click()
    harness.wait_for("the window to play the last item", lambda: playing.is_playing(temps))
    harness.wait_for("the button to read Stop", lambda: go.text == "Stop")
    go.click()
    state, _ = phone.wait_page(driver, "the page to show the plan's end",
                               lambda s: not s["playing"] and s["items"][1]["played"])
    heading = driver.find_element(By.ID, "heading").text
    shown = [driver.find_element(By.ID, i).text for i in ("label", "item")]
    if heading != "Programme terminé" or any(shown) or state["standby"] != -1:
        raise Failure(f"at the plan's end the page reads {heading!r} {shown}, standby "
                      f"{state['standby']}")
    log(f"the plan's end on the page: {heading!r}")


def wifi_drops(driver, url) -> None:
    """The Wi-Fi drops (the browser offline, its connections cut) and comes back: the page
    says it is not connected, then connects again by itself and follows the window."""
    from selenium.webdriver.common.by import By

    connection = driver.find_element(By.ID, "connection")
    driver.set_network_conditions(offline=True, latency=0, download_throughput=-1,
                                  upload_throughput=-1)
    why = phone.cut_connections(url)
    if why:
        log(f"the dropped Wi-Fi is left out: {why}")
    else:
        harness.wait_for("the page to say it is not connected",
                         lambda: connection.text == "Non connecté : reconnexion…",
                         detail=lambda: f"it says {connection.text!r}")
    driver.set_network_conditions(offline=False, latency=0, download_throughput=-1,
                                  upload_throughput=-1)
    harness.wait_for("the page to connect again", lambda: connection.text == "Connecté",
                     detail=lambda: f"it says {connection.text!r}")
    _, at = phone.page_state(driver)
    phone.wait_page(driver, "the page to follow the window again",
                    lambda s: phone.page_state(driver)[1] > at)


def hostile(driver, url, heard, first) -> None:
    """Each hostile request is refused while the music plays; the page still gets the state,
    and the music goes on."""
    raw = phone.Raw(url)
    cookie = phone.session_cookie(driver)
    json = "Content-Type: application/json\r\n"
    rows = [
        ("no cookie", raw.action(), 401),
        ("forged cookie", raw.action(cookie="velmaro=" + "A" * 43), 401),
        ("guessed secret", raw.post("/api/pair", b'{"secret":"00000000000000000000000000000000"}',
                                    f"Host: {raw.host}\r\nOrigin: {raw.origin}\r\n{json}"), 403),
        ("spent secret", raw.post("/api/pair",
                                  ('{"secret":"%s"}' % url.split("#", 1)[1]).encode(),
                                  f"Host: {raw.host}\r\nOrigin: {raw.origin}\r\n{json}"), 403),
        ("wrong host", raw.action(host="evil.example", origin="http://evil.example",
                                  cookie=cookie), 421),
        ("cross-origin post", raw.action(origin="http://evil.example", cookie=cookie), 403),
        ("form post", raw.action(body=b"action=stop", cookie=cookie,
                                 kind="application/x-www-form-urlencoded"), 415),
        ("oversized body", raw.action(body=b'{"action":"stop","x":"' + b"x" * 8000 + b'"}',
                                      cookie=cookie), 413),
        ("malformed body", raw.action(body=b'{"action":', cookie=cookie), 400),
        ("push from another origin",
         (f"GET /api/events HTTP/1.1\r\nHost: {raw.host}\r\nOrigin: http://evil.example\r\n"
          f"Cookie: {cookie}\r\nConnection: close\r\n\r\n").encode(), 403),
        ("a file of the system", (f"GET /../../../etc/passwd HTTP/1.1\r\nHost: {raw.host}\r\n"
                                  f"Cookie: {cookie}\r\nConnection: close\r\n\r\n").encode(), 404),
    ]
    for name, request, expected in rows:
        status = raw.status(request)
        log(f"{name}: {status}")
        if status != expected:
            raise Failure(f"{name}: the program answered {status}, not {expected}")

    # A flood from one address: refused once past its burst.
    page = f"GET /page.css HTTP/1.1\r\nHost: {raw.host}\r\nConnection: close\r\n\r\n".encode()
    statuses = [raw.status(page, source="127.0.0.3") for _ in range(80)]
    if 429 not in statuses:
        raise Failure(f"80 requests at once were all served: {statuses}")
    log(f"flood: {statuses.count(429)} of 80 refused")

    # Many idle connections, from one address and from many.
    idle = []
    try:
        for i in range(200):
            try:
                idle.append(raw.connect(f"127.0.{1 + i // 50}.{10 + i % 50}"))
            except OSError:
                pass  # refused at the door: what a full server does
        log(f"{len(idle)} idle connections open")
        # The music goes on, and the page still gets the time left as it falls.
        heard.wait_heard(first + 2 * RATE, "two seconds of music past the hostile requests")
        _, at = phone.page_state(driver)
        phone.wait_page(driver, "the page to get the state again",
                        lambda s: phone.page_state(driver)[1] > at, timeout=5)
    finally:
        for s in idle:
            try:
                s.close()
            except socket.error:
                pass


if __name__ == "__main__":
    harness.main(scenario, overall_timeout=110)
