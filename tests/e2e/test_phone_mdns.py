# SPDX-License-Identifier: GPL-3.0-or-later
"""The phone's page announced on the local network: with the remote left on in the user's
configuration, the program starts it by itself, avahi-browse finds it as a web service, and the
page answers under the machine's network name. Without a system bus this test brings its own
bus and Avahi daemon (as root only; it skips with a message otherwise, or when another Avahi
daemon holds the machine's one place for it).

    /usr/bin/python3 test_phone_mdns.py path/to/velmaro [--keep]
"""

import os
import shutil
import socket
import subprocess
import sys

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import playing  # noqa: E402
from harness import Failure, Unavailable, log  # noqa: E402

SYSTEM_SOCKET = "/run/dbus/system_bus_socket"
# A bus of the test's own, that lets the daemon take its name and anyone talk to it.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={path}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
"""
AVAHI_CONFIG = """[server]
use-ipv4=yes
use-ipv6=no
enable-dbus=yes
[publish]
publish-workstation=no
publish-hinfo=no
"""


def start_avahi(session) -> dict:
    """The environment that reaches an Avahi daemon: the machine's, or one started here."""
    if os.path.exists(SYSTEM_SOCKET) and subprocess.run(["avahi-daemon", "--check"]).returncode == 0:
        log("the machine's own bus and Avahi daemon")
        return {}
    if os.geteuid() != 0:
        raise Unavailable("no Avahi daemon on a system bus, and starting one needs root")
    if subprocess.run(["avahi-daemon", "--check"]).returncode == 0:
        raise Unavailable("another Avahi daemon holds /run/avahi-daemon, on another bus")
    path = os.path.join(session.dir, "system_bus")
    config = os.path.join(session.dir, "system-bus.conf")
    with open(config, "w") as f:
        f.write(BUS_CONFIG.format(path=path))
    session.spawn("system-bus", ["dbus-daemon", "--nofork", f"--config-file={config}"],
                  dict(os.environ))
    harness.wait_for("the test's system bus", lambda: os.path.exists(path))
    env = {"DBUS_SYSTEM_BUS_ADDRESS": f"unix:path={path}"}
    avahi_config = os.path.join(session.dir, "avahi-daemon.conf")
    with open(avahi_config, "w") as f:
        f.write(AVAHI_CONFIG)
    daemon = session.spawn("avahi-daemon",
                           ["avahi-daemon", "--no-drop-root", "--no-chroot", "--no-rlimits",
                            "--no-proc-title", "-f", avahi_config],
                           {**os.environ, **env})

    def running():
        if daemon.poll() is not None:
            raise Unavailable("the Avahi daemon did not start: "
                              + session.log_of("avahi-daemon", 400).strip())
        return "Server startup complete" in session.log_of("avahi-daemon")

    harness.wait_for("the Avahi daemon", running)
    return env


def browse(env: dict) -> list:
    out = subprocess.run(["avahi-browse", "--resolve", "--terminate", "--parsable",
                          "--no-db-lookup", "_http._tcp"],
                         capture_output=True, text=True, timeout=harness.STEP_TIMEOUT,
                         env={**os.environ, **env})
    return [line.split(";") for line in out.stdout.splitlines() if line.startswith("=")]


def scenario(args: list) -> None:
    binary = harness.program_of(args, "test_phone_mdns.py VELMARO_BINARY [--keep]")
    for tool in ("avahi-daemon", "avahi-browse", "dbus-daemon"):
        if shutil.which(tool) is None:
            raise Unavailable(f"the announcement's test needs {tool}")

    with harness.music_folder() as music, \
            harness.Session(keep_files="--keep" in args[1:]) as session:
        playing.make_music(music, 1.0)
        env = start_avahi(session)
        # On at the last run: it starts again by itself.
        folder = os.path.join(session.env["XDG_CONFIG_HOME"], "Velmaro")
        os.makedirs(folder)
        with open(os.path.join(folder, "velmaro.conf"), "w") as f:
            f.write("[telecommande]\nactive=true\n")
        app = session.start_app(binary, cwd=music, env={**env, "VELMARO_PHONE_PORT": "0"})
        harness.run_then_close(session, app, lambda: announced(env, app))


def announced(env: dict, app) -> None:
    def ours():
        found = [row for row in browse(env) if row[3].startswith("Velmaro")]
        return found[0] if found else None

    row = harness.wait_for("avahi-browse to find the page", ours,
                           detail=lambda: f"it finds {browse(env)}")
    name, host, address, port = row[3], row[6], row[7], int(row[8])
    log(f"found {name!r} at {host} ({address}) port {port}, {row[9]}")
    if row[9] != '"path=/"':
        raise Failure(f"the announcement's text reads {row[9]}")

    # The page answers under the network name (the Host the phone's browser then sends).
    def answer() -> bytes:
        with socket.create_connection(("127.0.0.1", port), timeout=harness.STEP_TIMEOUT) as s:
            s.sendall(f"GET / HTTP/1.1\r\nHost: {host}:{port}\r\nConnection: close\r\n\r\n"
                      .encode())
            data = b""
            while chunk := s.recv(4096):
                data += chunk
        return data

    harness.wait_for("the page to answer under the network name",
                     lambda: answer().startswith(b"HTTP/1.1 200"),
                     detail=lambda: answer()[:80])
    if app.process.poll() is not None:
        raise Failure("the program ended")


if __name__ == "__main__":
    harness.main(scenario, overall_timeout=60)
