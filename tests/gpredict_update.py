#!/usr/bin/python3
# gpredict (Debian's gpredict 2.3) as a real tracker, headless: fetches its
# TLE data from one URL as a user's "Edit > Update TLE data from network"
# does, and prints what it stored for one catalogue number.
#
#   gpredict_update.py URL WORKDIR [--catalogue N] [--timeout SECONDS]
#
# WORKDIR (it must exist) receives gpredict's home (home/.config/Gpredict:
# gpredict.cfg, satdata/, modules/, logs/), the X server's and gpredict's
# messages; nothing is written anywhere else. gpredict.cfg names URL as the
# one TLE source ([TLE] URLS), lets the update add satellites it does not
# know yet (ADD_NEW_SATS, as the Moon is to it) and turns the automatic
# update off (AUTO_UPDATE_FREQ=0), so that the only fetch is the one made
# here. gpredict runs on an Xvfb display of its own (a free display number
# chosen by Xvfb, no TCP, no socket file, no lock file); the update is
# started from the menu with xdotool (Alt+E, then N: "Update TLE data from
# _network"), as the automatic update only looks every 10 minutes.
#
# The update has ended when gpredict's log (logs/gpredict.log, at its most
# detailed level, LEVEL=5) says "tle_update_from_files: TLE elements
# updated.", the line it writes at the end of every update from the network
# once the fetch has worked; a failed fetch, or an answer with no set in it,
# is told by lines of its own and ends the wait at once. gpredict is then
# closed as a user closes it (Escape on the update's dialog, Ctrl+Q: File >
# Quit; its SIGTERM handler sometimes crashes), by SIGTERM if it has not
# quit within 5 s, and the X server by SIGTERM. A WORKDIR that holds a home from an earlier run is
# used again (its satdata/ with what gpredict stored then; gpredict.cfg is
# written anew), so that successive updates can be followed.
# Output (standard output): satdata/N.sat as gpredict wrote it (a GKeyFile:
# [Satellite], VERSION, NAME, NICKNAME, TLE1, TLE2, ...). Standard error:
# the steps with their times since the start.
# Exit status 0 when the update ended with a set for N, 1 when a step did
# not happen within the time it is given or the update failed (the message
# says which), 2 for a bad command line.
#
# The URL must name 127.0.0.1, ::1 or localhost: the tests fetch from
# loopback only. gpredict's libcurl would honour http_proxy and its kin: the
# programs run with an environment of their own that holds none of them.
# (Traced with strace -e connect: gpredict connects to the URL's port on
# 127.0.0.1 and to the X server, nowhere else.)
import argparse
import ctypes
import os
import resource
import select
import signal
import subprocess
import sys
import time
import urllib.parse

START = time.monotonic()
PR_SET_PDEATHSIG = 1


def log(message):
    sys.stderr.write("gpredict_update: %6.2f s  %s\n" % (time.monotonic() - START, message))
    sys.stderr.flush()


def die_with_parent():
    # The children end with this script, even when it is killed, and leave
    # no core file (wherever the system's core pattern would put it).
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


class Failure(Exception):
    pass


def write_config(config_dir, url):
    os.makedirs(config_dir, exist_ok=True)
    with open(os.path.join(config_dir, "gpredict.cfg"), "w") as f:
        f.write("[TLE]\n"
                "URLS=%s\n"
                "AUTO_UPDATE_FREQ=0\n"
                "AUTO_UPDATE_ACTION=1\n"
                "LAST_UPDATE=%d\n"
                "ADD_NEW_SATS=true\n"
                "[LOG]\n"
                "LEVEL=5\n" % (url, int(time.time())))


def environment(workdir, display):
    home = os.path.join(workdir, "home")
    runtime = os.path.join(workdir, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    return {
        "PATH": "/usr/bin:/bin",
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
        "XDG_RUNTIME_DIR": runtime,
        "DISPLAY": display,
        "GDK_BACKEND": "x11",
        # English menus (the mnemonics), no accessibility bus, no session bus
        # (a path that does not exist: GLib gives up at once instead of
        # launching one).
        "LANG": "C.UTF-8",
        "LC_ALL": "C.UTF-8",
        "NO_AT_BRIDGE": "1",
        "GTK_A11Y": "none",
        "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(runtime, "no-bus"),
        "no_proxy": "*",
    }


def start_x_server(workdir):
    read_end, write_end = os.pipe()
    errors = open(os.path.join(workdir, "xvfb.log"), "w")
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
         "-nolisten", "tcp", "-nolisten", "unix", "-nolock"],
        pass_fds=(write_end,), stdout=errors, stderr=errors, preexec_fn=die_with_parent, cwd=workdir)
    os.close(write_end)
    # Xvfb writes the display number once it listens.
    number = b""
    with os.fdopen(read_end, "rb", buffering=0) as pipe:
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([pipe], [], [], 0.1)
            if ready:
                chunk = pipe.read(16)
                if not chunk:
                    break
                number += chunk
    number = number.strip()
    if not number:
        server.kill()
        server.wait()
        raise Failure("Xvfb did not start within 15 s (xvfb.log: %s)" % open(os.path.join(workdir, "xvfb.log")).read())
    return server, ":" + number.decode()


def xdotool(env, *arguments):
    result = subprocess.run(["xdotool"] + list(arguments), env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, timeout=10)
    return result.stdout.decode().split()


def visible_window(env, name):
    """The first visible window whose name matches the regular expression, or None."""
    found = xdotool(env, "search", "--onlyvisible", "--name", name)
    return found[0] if found else None


def wait_for(what, seconds, probe, process):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        if process.poll() is not None:
            raise Failure("gpredict ended (status %d) while waiting for %s" % (process.returncode, what))
        time.sleep(0.1)
    raise Failure("no %s within %g s" % (what, seconds))


UPDATED = "tle_update_from_files: TLE elements updated."
# A fetch that failed, and an answer without a set in it (an HTTP error
# page is "fetched" too: gpredict does not look at the status).
FAILED = ("tle_update_from_network: Error fetching", "tle_update_from_network: Could not fetch",
          "tle_update_from_network: No files to fetch", "tle_update_from_files: No valid TLE data found")


def read_text(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def update_outcome(log_path, offset):
    """"updated" once gpredict's log, from offset on, tells the end of an
    update, its line when it tells a failed fetch, else None."""
    text = read_text(log_path)[offset:]
    for line in text.splitlines():
        if any(marker in line for marker in FAILED):
            return "gpredict's update failed: " + line
    return "updated" if UPDATED in text else None


def whole_set(path):
    """The .sat file's text once it holds a whole set, else None."""
    try:
        with open(path) as f:
            text = f.read()
    except OSError:
        return None
    keys = dict(line.split("=", 1) for line in text.splitlines() if "=" in line)
    if "NAME" in keys and len(keys.get("TLE1", "")) == 69 and len(keys.get("TLE2", "")) == 69:
        return text
    return None


def quit_gpredict(env, process, main, dialog):
    """Closes the update's dialog (Escape) and quits (Ctrl+Q): gpredict's
    own end, as its SIGTERM handler sometimes crashes. The caller ends it by
    signal if it is still there."""
    try:
        xdotool(env, "windowfocus", "--sync", dialog)
        xdotool(env, "key", "Escape")
        deadline = time.monotonic() + 3
        while visible_window(env, "^TLE Update$") and time.monotonic() < deadline:
            time.sleep(0.05)
        xdotool(env, "windowfocus", "--sync", main)
        xdotool(env, "key", "--clearmodifiers", "ctrl+q")
        process.wait(5)
    except (subprocess.TimeoutExpired, subprocess.SubprocessError, OSError):
        log("gpredict did not quit within 5 s of Ctrl+Q")


def end(process, name):
    if process.poll() is None:
        log("ending %s by SIGTERM" % name)
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    log("%s ended (status %d)" % (name, process.returncode))


def run(url, workdir, catalogue, timeout):
    config_dir = os.path.join(workdir, "home", ".config", "Gpredict")
    write_config(config_dir, url)
    server, display = start_x_server(workdir)
    gpredict = None
    try:
        log("Xvfb on display %s" % display)
        env = environment(workdir, display)
        output = open(os.path.join(workdir, "gpredict-output.txt"), "w")
        gpredict = subprocess.Popen(["gpredict"], env=env, cwd=workdir, stdout=output, stderr=output,
                                    stdin=subprocess.DEVNULL, preexec_fn=die_with_parent)
        main = wait_for("main window of gpredict", 30, lambda: visible_window(env, "^Gpredict"), gpredict)
        log("main window %s" % main)
        log_path = os.path.join(config_dir, "logs", "gpredict.log")
        log_offset = len(read_text(log_path))
        sat_path = os.path.join(config_dir, "satdata", "%d.sat" % catalogue)
        before = whole_set(sat_path)
        # Edit > Update TLE data from network; again if the dialog does not
        # come (a key sent before the window takes the focus is lost).
        dialog = None
        for attempt in range(5):
            xdotool(env, "windowfocus", "--sync", main)
            xdotool(env, "key", "--clearmodifiers", "alt+e")
            time.sleep(0.3)
            xdotool(env, "key", "n")
            try:
                dialog = wait_for("TLE update dialog", 3, lambda: visible_window(env, "^TLE Update$"), gpredict)
                break
            except Failure:
                log("no dialog after try %d of Alt+E, N" % (attempt + 1))
                xdotool(env, "key", "Escape")
        if dialog is None:
            raise Failure("no TLE update dialog after 5 tries of Alt+E, N")
        log("update started (dialog %s)" % dialog)
        # gpredict logs the end of the update, or that its fetch failed.
        text = wait_for("end of the update in gpredict's log", timeout,
                        lambda: update_outcome(log_path, log_offset), gpredict)
        if text != "updated":
            raise Failure(text)
        log("update ended")
        text = whole_set(sat_path)
        if text is None:
            raise Failure("gpredict ended its update without a set for %d (satdata/%d.sat)" % (catalogue, catalogue))
        log("%d.sat %s" % (catalogue, "unchanged" if text == before else "written by this update"))
        quit_gpredict(env, gpredict, main, dialog)
        sys.stdout.write(text)
    except Failure as failure:
        # What gpredict itself said, when it ended on its own.
        if gpredict is not None and gpredict.poll() is not None:
            said = read_text(os.path.join(workdir, "gpredict-output.txt")) or ""
            raise Failure("%s; gpredict said: %s" % (failure, said[-2000:].strip() or "nothing"))
        raise
    finally:
        if gpredict is not None:
            end(gpredict, "gpredict")
        end(server, "Xvfb")


def main():
    parser = argparse.ArgumentParser(description="gpredict's TLE update from one URL, headless")
    parser.add_argument("url")
    parser.add_argument("workdir")
    parser.add_argument("--catalogue", type=int, default=99999)
    parser.add_argument("--timeout", type=float, default=30.0,
                        help="seconds from the start of the update to the stored set")
    args = parser.parse_args()
    if ";" in args.url or "\n" in args.url:
        parser.error("the URL may not hold ';' or a line break (gpredict.cfg separates its sources with ';')")
    parts = urllib.parse.urlsplit(args.url)
    if parts.scheme != "http" or parts.hostname not in ("127.0.0.1", "::1", "localhost"):
        parser.error("the URL must be http:// on loopback (127.0.0.1, [::1] or localhost): " + args.url)
    try:
        run(args.url, os.path.abspath(args.workdir), args.catalogue, args.timeout)
    except Failure as failure:
        log("failed: %s" % failure)
        sys.exit(1)


if __name__ == "__main__":
    main()
