#!/usr/bin/python3
"""The machine's own page on a booted machine, in a real browser: Debian's chromium driven by
chromium-driver through python3-selenium, against the page at URL (a port the test forwarded).
Each run does one step, which a machine's test calls in its order between its own checks; the
session's cookie and form token are kept in WORK between runs. Prints a line a check, "FAILED"
for those that fail, and ends with status 1 if any did.

Steps:
  login WRONG RIGHT        a wrong password first (said), then the right one: the status
  shows PHRASE...          the status shows each phrase (records, the broker, log lines)
  screen FILE              the screen's picture, /screen.png with the session's cookie, saved
  refused NAME FILE PHRASE an upload whose problem the page shows, the current file kept
  take NAME FILE [PHRASE]  an upload taken on confirm: "The new NAME is in place.", or PHRASE
  download NAME FILE       the operator's file NAME downloads, the same bytes as FILE
  guards                   POSTs from another site or without the token, paths outside the
                           operator's files, and an upload over the cap, all refused
  screenshot FILE          a picture of the status at a desktop's width, for the guide
  closed                   no page at all: nothing answers HTTP at URL

Usage: booted_page.py URL WORK STEP [ARGUMENT]...
"""
import http.client
import json
import os
import select
import socket
import sys
import time
import urllib.parse

from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

import chromium
from chromium import click, text_of

# Waits for what an emulated machine may take long to show; never a measure of speed.
PATIENCE = 120
COOKIE = "velkorand_page"
# The page's cap for in.txt and the room it leaves for the form around it (page/operator_files.h,
# page/page_server.cpp).
DATA_FILE_CAP = 192 << 20
FORM_OVERHEAD = 64 << 10

failures = []


def check(what, passed, detail=""):
    print(("ok: " if passed else "FAILED: ") + what +
          (f" ({detail[-600:]})" if detail and not passed else ""), flush=True)
    if not passed:
        failures.append(what)


class Page:
    """The page at a URL, and the session kept in the test's folder."""

    def __init__(self, url, work):
        self.base = url.rstrip("/")
        address = urllib.parse.urlsplit(self.base)
        self.host, self.port = address.hostname, address.port or 80
        self.saved = os.path.join(work, "page-session.json")
        self.profile = os.path.join(work, "page-browser")
        self.driver = None

    def session(self):
        with open(self.saved, encoding="utf-8") as saved:
            return json.load(saved)

    def browser(self, logged_in=True):
        self.driver = chromium.start(self.profile, PATIENCE)
        if logged_in:
            # The cookie is set for the page's own address, then the status opened with it.
            self.driver.get(self.base + "/login")
            self.driver.add_cookie({"name": COOKIE, "value": self.session()["cookie"],
                                    "path": "/"})
            self.driver.get(self.base + "/")
        return self.driver

    def quit(self):
        if self.driver:
            self.driver.quit()

    def request(self, method, path, headers=None, body=None):
        """One request of the test's own, as a page of another site or a script could send it."""
        connection = http.client.HTTPConnection(self.host, self.port, timeout=PATIENCE)
        connection.putrequest(method, path, skip_accept_encoding=True, skip_host=True)
        headers = {"Host": f"{self.host}:{self.port}", **(headers or {})}
        for name, value in headers.items():
            connection.putheader(name, value)
        if body is not None:
            connection.putheader("Content-Length", str(len(body)))
        connection.endheaders(body)
        response = connection.getresponse()
        content = response.read()
        connection.close()
        return response.status, dict(response.getheaders()), content


def shows(driver, phrase):
    return chromium.shows(driver, phrase, PATIENCE)


def upload(driver, name, path):
    chromium.upload(driver, name, path, PATIENCE)


def login(page, wrong, right):
    driver = page.browser(logged_in=False)
    driver.get(page.base + "/")
    check("without a session the page shows its login form",
          driver.current_url.endswith("/login") and
          bool(driver.find_elements(By.CSS_SELECTOR, "input[type=password]")), driver.current_url)
    driver.find_element(By.ID, "password").send_keys(wrong)
    click(driver, "Log in")
    check("a wrong password is said", shows(driver, "Wrong password."), text_of(driver))
    time.sleep(1)  # the least wait the page may ask for after a wrong one
    driver.find_element(By.ID, "password").send_keys(right)
    click(driver, "Log in")
    check("the right password opens the status", shows(driver, "The operator's files"),
          text_of(driver))
    cookie = driver.get_cookie(COOKIE)
    token = driver.find_elements(By.CSS_SELECTOR, "input[name=token]")
    check("a session and its form token", bool(cookie and token))
    if cookie and token:
        with open(page.saved, "w", encoding="utf-8") as saved:
            json.dump({"cookie": cookie["value"], "token": token[0].get_attribute("value")},
                      saved)


def shows_all(page, *phrases):
    driver = page.browser()
    for phrase in phrases:
        check(f"the status shows \"{phrase}\"", shows(driver, phrase), text_of(driver))


def screen(page, path):
    status, headers, content = page.request(
        "GET", "/screen.png", {"Cookie": f"{COOKIE}={page.session()['cookie']}"})
    check("the screen's picture is a PNG",
          status == 200 and content.startswith(b"\x89PNG\r\n\x1a\n"),
          f"{status} {headers.get('Content-Type')} {content[:80]!r}")
    with open(path, "wb") as picture:
        picture.write(content)


def refused(page, name, path, phrase):
    driver = page.browser()
    upload(driver, name, path)
    check(f"the problem of the uploaded {name} is shown", shows(driver, phrase), text_of(driver))
    click(driver, f"Keep the current {name}")
    check(f"keeping the current {name} is said", shows(driver, f"The kiosk keeps the {name} it has."),
          text_of(driver))


def take(page, name, path, phrase=None):
    driver = page.browser()
    upload(driver, name, path)
    click_when_there(driver, f"Use this {name}")
    said = phrase or f"The new {name} is in place."
    check(f"taking the {name} is said: {said}", shows(driver, said), text_of(driver))


def click_when_there(driver, label):
    button = WebDriverWait(driver, PATIENCE, ignored_exceptions=(WebDriverException,)).until(
        lambda _: driver.find_element(By.XPATH, f"//button[normalize-space()='{label}']"))
    button.click()


def download(page, name, path):
    status, headers, content = page.request(
        "GET", f"/files/{name}", {"Cookie": f"{COOKIE}={page.session()['cookie']}"})
    with open(path, "rb") as expected:
        same = content == expected.read()
    check(f"{name} downloads, as it is on the machine",
          status == 200 and "attachment" in headers.get("Content-Disposition", "") and same,
          f"{status} {content[:80]!r}")


def guards(page):
    saved = page.session()
    session = f"{COOKIE}={saved['cookie']}"
    form = f"token={saved['token']}".encode()
    origin = {"Cookie": session, "Content-Type": "application/x-www-form-urlencoded"}
    for what, headers, body in [
        ("from another origin", {**origin, "Origin": "http://evil.example"}, form),
        ("with neither Origin nor Referer", origin, form),
        ("without the token", {**origin, "Origin": page.base}, b""),
    ]:
        status, _, _ = page.request("POST", "/restart-kiosk", headers, body)
        check(f"a POST {what} is refused", status == 403, str(status))
    for path in ["/files/../kiosk.txt", "/files/..%2F..%2F..%2Fetc%2Fpasswd",
                 "/files/%2e%2e/%2e%2e/etc/passwd", "/files//etc/passwd", "/../etc/passwd",
                 "/files/page.env", "/files/wifi.conf", "/files/settings-applied",
                 "/files/staged", "/files/.%2e/page.env"]:
        status, _, content = page.request("GET", path, {"Cookie": session})
        check(f"GET {path} gives nothing of the machine's",
              status in (400, 404) and b"root:" not in content and b"PAGE_PASSWORD" not in content,
              f"{status} {content[:80]!r}")
    check("an upload over the cap, streamed, is refused", over_cap(page, session) == 413)


def over_cap(page, session):
    """An in.txt over the page's cap sent as a browser streams it, never whole in memory: the
    page's answer, read as soon as it comes."""
    length = DATA_FILE_CAP + FORM_OVERHEAD + 1
    head = (f"POST /files/in.txt HTTP/1.1\r\nHost: {page.host}:{page.port}\r\n"
            f"Origin: {page.base}\r\nCookie: {session}\r\n"
            "Content-Type: multipart/form-data; boundary=x\r\n"
            f"Content-Length: {length}\r\n\r\n").encode()
    chunk = b"Speler,Nederland,Gent,Een kaartje onder de mat.\n" * 1300
    answer = b""
    with socket.create_connection((page.host, page.port), timeout=PATIENCE) as raw:
        raw.sendall(head)
        sent = 0
        try:
            while sent < length:
                readable, _, _ = select.select([raw], [], [], 0)
                if readable:
                    break
                part = chunk[:length - sent]
                raw.sendall(part)
                sent += len(part)
        except (BrokenPipeError, ConnectionResetError):
            pass
        try:
            while b"\r\n\r\n" not in answer:
                received = raw.recv(65536)
                if not received:
                    break
                answer += received
        except ConnectionResetError:
            pass
    print(f"the upload over the cap: {sent} of its {length} bytes sent before the answer "
          f"{answer[:12].decode('latin-1')!r}")
    status = answer.split(b" ", 2)[1] if answer.startswith(b"HTTP/1.") else b"0"
    return int(status)


def screenshot(page, path):
    driver = page.browser()
    shows(driver, "The operator's files")
    full = driver.execute_script("return document.documentElement.scrollHeight")
    driver.set_window_size(1280, max(900, full + 140))
    driver.save_screenshot(path)
    print("screenshot:", path)


def closed(page):
    try:
        status, _, _ = page.request("GET", "/login")
        answered = f"HTTP {status}"
    except (OSError, http.client.HTTPException) as error:
        answered = ""
        print(f"no page: {error!r}")
    check("no page answers", not answered, answered)


STEPS = {"login": login, "shows": shows_all, "screen": screen, "refused": refused,
         "take": take, "download": download, "guards": guards, "screenshot": screenshot, "closed": closed}


def main():
    url, work, step, *arguments = sys.argv[1:]
    page = Page(url, work)
    try:
        STEPS[step](page, *arguments)
    except Exception as error:  # a step that cannot go on is one failed check, said
        check(f"step {step} went through", False, repr(error))
    finally:
        page.quit()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
