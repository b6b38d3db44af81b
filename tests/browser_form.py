#!/usr/bin/python3
# Headless Chromium fills in the feed page's form and follows the URL it gives,
# driven through the DevTools protocol on a pipe (--remote-debugging-pipe: the
# browser reads commands on its fd 3 and answers on fd 4, each message JSON
# ended by a NUL byte), so that no port is opened.
#
#   browser_form.py CHROMIUM PROFILE_DIR PAGE_URL LAT LON HEIGHT FREQUENCY DOPPLER(0|1)
#
# Loads PAGE_URL, types the values into the fields lat, lon, height and
# frequency, ticks doppler when 1, presses the button, and once the page it
# is led to has loaded, reads the URL the page gives (#url) and the set it
# shows (#set); then loads that URL and reads the text the browser shows.
# Writes them to PROFILE_DIR/location.txt (the address the form led to),
# url.txt, shown.txt and read.txt.
import json
import os
import subprocess
import sys
import time


class Browser:
    def __init__(self, chromium, profile):
        commands_read, self.commands = os.pipe()
        self.answers, answers_write = os.pipe()

        def pipes():
            # Moved up out of each other's way first; dup2 onto itself would
            # keep close-on-exec.
            read, write = os.dup(commands_read), os.dup(answers_write)
            os.dup2(read, 3)
            os.dup2(write, 4)

        env = dict(os.environ, HOME=profile, XDG_CONFIG_HOME=profile + "/config", XDG_CACHE_HOME=profile + "/cache")
        self.process = subprocess.Popen(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
             "--no-default-browser-check", "--disable-extensions", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--remote-debugging-pipe",
             "--user-data-dir=" + profile + "/profile", "about:blank"],
            preexec_fn=pipes, close_fds=False, stdout=subprocess.DEVNULL, stderr=open(profile + "/browser-errors.txt", "w"), env=env)
        os.close(commands_read)
        os.close(answers_write)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None

    def message(self, deadline):
        while b"\0" not in self.buffer:
            if time.monotonic() > deadline:
                raise SystemExit("browser_form: no answer from the browser")
            chunk = os.read(self.answers, 65536)
            if not chunk:
                raise SystemExit("browser_form: the browser closed its pipe")
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def send(self, method, params=None, session=True):
        self.next_id += 1
        command = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            command["sessionId"] = self.session
        os.write(self.commands, json.dumps(command).encode() + b"\0")
        deadline = time.monotonic() + 60
        while True:
            answer = self.message(deadline)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise SystemExit("browser_form: %s: %s" % (method, answer["error"]))
                return answer["result"]
            self.events.append(answer)

    def wait_for(self, method):
        deadline = time.monotonic() + 60
        while True:
            for k, event in enumerate(self.events):
                if event.get("method") == method:
                    del self.events[: k + 1]
                    return event
            self.events.append(self.message(deadline))

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        return result["result"].get("value")

    def load(self, url):
        self.events.clear()
        self.send("Page.navigate", {"url": url})
        self.wait_for("Page.loadEventFired")


def main(chromium, profile, page_url, lat, lon, height, frequency, doppler):
    browser = Browser(chromium, profile)
    try:
        target = browser.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        browser.session = browser.send("Target.attachToTarget", {"targetId": target, "flatten": True},
                                       session=False)["sessionId"]
        browser.send("Page.enable")
        browser.load(page_url)
        browser.events.clear()
        browser.evaluate(
            "(function () {"
            " const set = (id, value) => { const field = document.getElementById(id); field.focus();"
            " field.value = value; field.dispatchEvent(new Event('input', {bubbles: true})); };"
            " set('lat', %s); set('lon', %s); set('height', %s); set('frequency', %s);"
            " document.getElementById('doppler').checked = %s;"
            " document.getElementById('go').click(); })()"
            % (json.dumps(lat), json.dumps(lon), json.dumps(height), json.dumps(frequency),
               "true" if doppler == "1" else "false"))
        browser.wait_for("Page.loadEventFired")
        location = browser.evaluate("location.href")
        url = browser.evaluate("document.getElementById('url').textContent")
        shown = browser.evaluate("document.getElementById('set').textContent")
        browser.load(url)
        read = browser.evaluate("document.body.innerText")
        for name, text in (("location", location), ("url", url), ("shown", shown), ("read", read)):
            with open(os.path.join(profile, name + ".txt"), "w") as out:
                out.write(text or "")
        try:
            browser.send("Browser.close", session=False)
        except SystemExit:
            pass  # it closed before it answered
    finally:
        try:
            browser.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            browser.process.kill()
            browser.process.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
