# SPDX-License-Identifier: GPL-3.0-or-later
"""A phone's page left alone: headless Chromium paired with the window, a lesson plan on
standby, nobody touching anything for two minutes. The page stays "Connecté" with GO enabled
the whole time (the keep-alive it hears every fifteen seconds holds it; the clock's minute
changes are the only other thing said). Then the program is closed: within a second the page
says it is not connected, GO disabled, and never "Connecté" again; once the program runs again
(which forgets every phone) the page asks for the code again.

    /usr/bin/python3 test_phone_idle.py path/to/velmaro [IDLE_SECONDS] [--keep]
"""

import os
import socket
import sys
import time

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import phone  # noqa: E402
import playing  # noqa: E402
from harness import Failure, Unavailable, log  # noqa: E402

# The page takes 40 s of silence for a dead connection: two minutes is three times that.
IDLE_S = 120.0
KEEP_ALIVE_S = 15.0
# The page knows this soon that the program is gone.
GONE_WITHIN_MS = 1000
CONNECTED = "Connecté"
PLAN = f"""#EXTM3U
#PLAYLIST:Cours du soir
#EXTINF:-1,Pliés
{playing.FOLDER}/{playing.MUSIC}.wav
"""


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_phone_idle.py VELMARO_BINARY [IDLE_SECONDS] [--keep]")
    numbers = [a for a in args[1:] if not a.startswith("--")]
    idle_s = float(numbers[0]) if numbers else IDLE_S
    lacking = phone.missing()
    if lacking:
        raise Unavailable("the phone's test needs " + ", ".join(lacking))

    with harness.music_folder() as music, \
            harness.Session(screen=(1280, 800), keep_files="--keep" in args[1:],
                            audio=True) as session:
        playing.make_music(music, 10.0)
        plan = os.path.join(music, "soir.m3u8")
        with open(plan, "w", encoding="utf-8") as f:
            f.write(PLAN)
        # One port for both runs of the program, so that the page finds the second one.
        env = {"VELMARO_PHONE_PORT": str(free_port())}
        app = session.start_app(binary, cwd=music, env=env, args=[plan])
        driver = None
        try:
            playing.wait_ready(app)
            driver = paired_page(session, app)
            left_alone(driver, idle_s)
            closed = phone.now_ms()
            app.close()
            program_gone(driver, closed)
            # Started again (the remote on, as it was left), it knows no phone: the page asks
            # for the code again.
            app = session.start_app(binary, cwd=music, env=env, args=[plan])
            playing.wait_ready(app)
            harness.wait_for("the page to ask for the code again",
                             lambda: phone.page_message(driver) == phone.FORGOTTEN,
                             detail=lambda: f"it says {phone.page_message(driver)!r}")
            log("started again: the page asks for the code again")
            app.close()
        except BaseException:
            session.capture_failure()
            if app.process.poll() is None:
                app.end()
            raise
        finally:
            if driver:
                driver.quit()


def free_port() -> int:
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def paired_page(session, app):
    import pyatspi

    switch = phone.open_window(app)
    phone.turn_on(app, switch)
    url = phone.read_code(session, "code")
    phone.click_middle(app, phone.anywhere(app, pyatspi.ROLE_PUSH_BUTTON, "Fermer"))
    driver = phone.browser(session)
    driver.get(url)
    phone.wait_page(driver, "the page to show the plan's item on standby",
                    lambda s: s["standby"] == 0 and s["canGo"])
    harness.wait_for("the page to say it is connected, GO enabled",
                     lambda: phone.connection_seen_now(driver) == (CONNECTED, False),
                     detail=lambda: f"it shows {phone.connection_seen_now(driver)}")
    return driver


def left_alone(driver, idle_s: float) -> None:
    """Nobody touches anything: the connection line never changes, GO stays enabled."""
    phone.record_connection(driver)
    start = time.monotonic()
    heard_before = driver.execute_script("return window.velmaroHeardAt || 0")
    while time.monotonic() - start < idle_s:
        seen = phone.connection_seen(driver)
        changed = [row for row in seen if row[1:] != (CONNECTED, False)]
        if changed:
            at = (changed[0][0] - seen[0][0]) / 1000.0
            raise Failure(f"left alone, the page showed {changed[0][1]!r} (GO "
                          f"{'disabled' if changed[0][2] else 'enabled'}) after {at:.1f} s")
        time.sleep(1.0)
    heard = driver.execute_script("return window.velmaroHeardAt || 0")
    silence = phone.now_ms() - heard
    log(f"left alone {idle_s:.0f} s: always {CONNECTED!r}, GO enabled; last heard "
        f"{silence / 1000:.1f} s ago")
    # (A shorter run, for a quick look, may end before the first keep-alive.)
    if idle_s > KEEP_ALIVE_S + 5 and (heard <= heard_before
                                      or silence > (KEEP_ALIVE_S + 5) * 1000):
        raise Failure(f"the page heard nothing for {silence / 1000:.1f} s")


def program_gone(driver, closed: float) -> None:
    """The window closed: the page says so within a second, and never connected again."""
    def told():
        rows = [row for row in phone.connection_seen(driver)
                if row[0] >= closed and row[1].startswith("Non connecté") and row[2]]
        return rows[0] if rows else None

    row = harness.wait_for("the page to say it is not connected", told,
                           detail=lambda: f"it shows {phone.connection_seen_now(driver)}")
    log(f"window closed to the page saying {row[1]!r}, GO disabled: {row[0] - closed:.0f} ms")
    if row[0] - closed > GONE_WITHIN_MS:
        raise Failure(f"the page said it was not connected {row[0] - closed:.0f} ms after the "
                      "window was closed")
    # The page tries again by itself, and still says it is not connected.
    time.sleep(3.0)
    later = [r for r in phone.connection_seen(driver) if r[0] > row[0]]
    if any(r[1] == CONNECTED or not r[2] for r in later):
        raise Failure(f"once the program was gone the page showed {later}")
    log(f"and still {phone.connection_seen_now(driver)} 3 s later")


if __name__ == "__main__":
    harness.main(scenario, overall_timeout=220)
