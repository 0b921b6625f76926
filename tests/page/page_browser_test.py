#!/usr/bin/python3
"""The kiosk machine's page in a real browser: Debian's chromium, driven by chromium-driver through
python3-selenium, against velkorand-page started here on 127.0.0.1 with a folder of the
operator's files of its own, a stand-in for the command that starts the kiosk again (whose calls
the test counts) and a log of known lines. A wrong password then the right one; the status and
its records, the logo and the log; a data file with a bad line shown and not taken, then a good
one taken and the kiosk started again; a logo and room settings the kiosk could not use; POSTs
from another site and without the form's token; paths outside the operator's files; a body over
the cap refused before it is sent; logout; and no page at all without a password. The picture of
the screen from a stand-in for the screen's service on a Unix socket, shown and kept new, and why
there is none when it fails. Then a page as the card runs it, whose files a stand-in for the
card's service puts in place: a file taken, and one the service fails to take, the old kept;
the card's settings as applied and those not used, a password never; the room's broker's state
from the kiosk's lines about it.
Screenshots of the page at a laptop's width and a phone's go to the folder given, among them
page-status-laptop.png for the guide.

Usage: page_browser_test.py VELKORAND_PAGE RESOURCES SCREENSHOT_FOLDER SCREEN_PICTURE SCREEN_PICTURE
(the two pictures of the screen the stand-in gives in turn)
"""
import http.client
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.by import By

import chromium
from chromium import click, text_of

PASSWORD = "room 7 lamp"
# The page's cap for in.txt and the room it leaves for the form around it (page/operator_files.h,
# page/page_server.cpp).
DATA_FILE_CAP = 192 << 20
FORM_OVERHEAD = 64 << 10
# Waits for what a busy machine may take long to show; never a measure of speed.
PATIENCE = 60

failures = []


def check(what, passed, detail=""):
    print(("ok: " if passed else "FAILED: ") + what + (f" ({detail})" if detail and not passed
                                                         else ""), flush=True)
    if not passed:
        failures.append(what)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for(condition, seconds=PATIENCE):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


class UnixService:
    """A stand-in for a service on a Unix stream socket: each connection's request read to its
    end, then answer(request) written and the connection closed. Counts its connections."""

    def __init__(self, path, answer):
        self.path = path
        self.answer = answer
        self.connections = 0
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen(8)
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return  # closed
            with connection:
                request = b""
                while True:
                    received = connection.recv(65536)
                    if not received:
                        break
                    request += received
                self.connections += 1
                try:
                    connection.sendall(self.answer(request))
                except OSError:
                    pass

    def close(self):
        self.listener.close()
        os.remove(self.path)


class Page:
    """velkorand-page on a free port of the loopback, its standard error the journal's stand-in."""

    def __init__(self, program, work, password_file=None, port=None, more=()):
        self.port = port or free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        handle, self.journal = tempfile.mkstemp(prefix="journal-", dir=work)
        os.close(handle)
        arguments = [program, f"--files={work}/files", "--listen=127.0.0.1",
                     f"--port={self.port}", f"--restart-kiosk={work}/restart-kiosk",
                     f"--restart-machine={work}/restart-machine",
                     f"--log=cat {work}/kiosk.log", f"--journal=cat {work}/journal.log",
                     f"--shown-file={work}/shown"]
        if password_file:
            arguments.append(f"--password-file={password_file}")
        arguments += list(more)
        environment = {k: v for k, v in os.environ.items() if k != "VELKORAND_PAGE_PASSWORD"}
        with open(self.journal, "wb") as journal:
            self.process = subprocess.Popen(arguments, stdout=journal, stderr=journal,
                                            env=environment)

    def listening(self):
        return wait_for(lambda: "listening on" in self.journal_text() or
                        self.process.poll() is not None) and self.process.poll() is None

    def journal_text(self):
        with open(self.journal, encoding="utf-8", errors="replace") as journal:
            return journal.read()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        try:
            return self.process.wait(PATIENCE)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return self.process.wait()


def request(page, method, path, headers=None, body=None):
    """One request of the test's own, as a page of another site or a script could send it."""
    connection = http.client.HTTPConnection("127.0.0.1", page.port, timeout=PATIENCE)
    connection.putrequest(method, path, skip_accept_encoding=True)
    for name, value in (headers or {}).items():
        connection.putheader(name, value)
    if body is not None:
        connection.putheader("Content-Length", str(len(body)))
    connection.endheaders(body)
    response = connection.getresponse()
    text = response.read().decode("utf-8", "replace")
    connection.close()
    return response.status, dict(response.getheaders()), text


def browser(profile):
    return chromium.start(profile, PATIENCE)


def shows(driver, phrase):
    return chromium.shows(driver, phrase, PATIENCE)


def upload(driver, name, path):
    chromium.upload(driver, name, path, PATIENCE)


def screenshot(driver, folder, name, width, height, whole=True):
    """The whole page at this width, to be looked at; or what a screen of that size shows first."""
    driver.set_window_size(width, height)
    if whole:
        full = driver.execute_script("return document.documentElement.scrollHeight")
        driver.set_window_size(width, max(height, full + 140))
    else:
        inner = driver.execute_script("return [window.innerWidth, window.innerHeight]")
        driver.set_window_size(2 * width - inner[0], 2 * height - inner[1])
    path = os.path.join(folder, name)
    driver.save_screenshot(path)
    print("screenshot:", path)
    driver.set_window_size(1280, 900)


def read(path):
    with open(path, "rb") as file:
        return file.read()


def restarts(work, calls="restarts"):
    path = os.path.join(work, calls)
    return len(read(path).splitlines()) if os.path.exists(path) else 0


def picture_width(driver):
    return driver.execute_script(
        "const picture = document.getElementById('screen-picture');"
        "return picture && picture.complete ? picture.naturalWidth : 0;")


def caption(driver):
    try:
        return driver.find_element(By.ID, "screen-caption").text
    except WebDriverException:
        return ""


def png_width(png):
    return int.from_bytes(png[16:20], "big")


def main():
    program, resources, screenshots = sys.argv[1:4]
    global pictures
    pictures = [read(path) for path in sys.argv[4:6]]
    os.makedirs(screenshots, exist_ok=True)
    work = tempfile.mkdtemp(prefix="page-test-")
    try:
        status = test_page(program, resources, screenshots, work)
        test_card_page(program, resources, screenshots, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} checks failed: " + "; ".join(failures))
        return 1
    print("every check passed")
    return status


# What the stand-in for the screen's service gives: the pictures in turn, or a message.
screen_answer = {"message": None, "next": 0}


def screen_picture(_request):
    if screen_answer["message"] is not None:
        return screen_answer["message"]
    picture = pictures[screen_answer["next"] % len(pictures)]
    screen_answer["next"] += 1
    return picture


def test_page(program, resources, screenshots, work):
    files = os.path.join(work, "files")
    os.makedirs(files)
    for name in ["in.txt", "brevolt.png", "room.txt"]:
        shutil.copy(os.path.join(resources, name), files)
    with open(os.path.join(files, "kiosk.txt"), "w") as settings:
        settings.write("SCREEN_ROTATION=0\n")
    shipped = read(os.path.join(files, "in.txt"))
    for command, calls in [("restart-kiosk", "restarts"), ("restart-machine", "reboots")]:
        with open(os.path.join(work, command), "w") as stand_in:
            stand_in.write(f"#!/bin/sh\necho called >> {work}/{calls}\n")
        os.chmod(os.path.join(work, command), 0o755)
    with open(os.path.join(work, "journal.log"), "w") as journal:
        journal.write("".join(f"Jan 04 10:00:{n:02} kiosk velkorand-kiosk: line {n}\n"
                              for n in range(60)))
    with open(os.path.join(work, "kiosk.log"), "w") as log:
        log.write("Loaded 12 entries from data file\nThe kiosk is on the screen\n")
    password_file = os.path.join(work, "password")
    with open(password_file, "w") as secret:
        secret.write(PASSWORD + "\n")
    os.chmod(password_file, 0o600)

    screen_socket = os.path.join(work, "picture.sock")
    screen = UnixService(screen_socket, screen_picture)
    page = Page(program, work, password_file, more=[f"--screen-socket={screen_socket}",
                                                       "--picture-every=1"])
    driver = None
    try:
        check("the page listens", page.listening(), page.journal_text())
        # A second page on the same port is refused, rather than handed some of its connections.
        second = Page(program, work, password_file, page.port)
        ended = wait_for(lambda: second.process.poll() is not None)
        status = second.process.returncode if ended else second.stop()
        check("a second page on the same port cannot listen there", status == 1, str(status))
        driver = browser(os.path.join(work, "browser"))

        driver.get(page.base + "/")
        check("a browser without a session gets the login form",
              driver.current_url.endswith("/login") and
              driver.find_elements(By.CSS_SELECTOR, "input[type=password]"), driver.current_url)
        screenshot(driver, screenshots, "page-login-phone.png", 390, 844)
        driver.find_element(By.ID, "password").send_keys("room 7 lam")
        click(driver, "Log in")
        check("a wrong password is said", shows(driver, "Wrong password."), text_of(driver))
        check("the journal says the wrong password with its address",
              "wrong password from 127.0.0.1" in page.journal_text(), page.journal_text())
        # A second wrong one in a row: the next try must wait (a try made sooner is refused
        # unread, which page_tests shows without a race against the clock).
        driver.find_element(By.ID, "password").send_keys("room 7 lam")
        click(driver, "Log in")
        check("a second wrong password must be waited out",
              shows(driver, "Wrong password. Wait 1 second before the next try."),
              text_of(driver))
        time.sleep(1)  # the wait the page asked for
        driver.find_element(By.ID, "password").send_keys(PASSWORD)
        click(driver, "Log in")
        check("the right password opens the status", shows(driver, "The operator's files"),
              text_of(driver))

        cookie = driver.get_cookie("velkorand_page")
        check("the session's cookie is HttpOnly and SameSite=Strict",
              cookie and cookie.get("httpOnly") and cookie.get("sameSite") == "Strict",
              str(cookie))
        body = text_of(driver)
        check("the status shows the data file's records", "12 records, read as utf-8" in body,
              body)
        check("the status shows the version", re.search(r"Version\s+\d+\.\d+\.\d+", body), body)
        check("the status shows the log's lines", "The kiosk is on the screen" in body, body)
        check("the status says when the kiosk is not on the screen",
              "Not on the screen: the kiosk is starting" in body, body)
        # The kiosk on the screen for ten minutes, as its session's file says.
        with open(os.path.join(work, "shown"), "w"):
            pass
        ten_minutes_ago = time.time() - 600
        os.utime(os.path.join(work, "shown"), (ten_minutes_ago, ten_minutes_ago))
        driver.refresh()
        check("the status says since when the kiosk is on the screen",
              shows(driver, "(10 minutes)"), text_of(driver))
        body = text_of(driver)
        check("the status shows the machine's name", socket.gethostname() in body, body)
        check("the status shows the time zone", re.search(r"\(\w+, [+-]\d{4}\)", body), body)
        logo_width = driver.execute_script(
            "const logo = document.querySelector('img.logo');"
            "return logo && logo.complete ? logo.naturalWidth : 0;")
        check("the logo is shown as loaded", logo_width == 300, str(logo_width))

        # The picture of the screen: shown, then a new one every few seconds while the page is
        # open, the stand-in's two pictures in turn.
        widths = {png_width(picture) for picture in pictures}
        check("the picture of the screen is shown", wait_for(
            lambda: picture_width(driver) in widths), str(picture_width(driver)))
        first = picture_width(driver)
        asked = screen.connections
        check("a new picture is taken while the page is open", wait_for(
            lambda: screen.connections >= asked + 2 and picture_width(driver) in widths and
            picture_width(driver) != first), f"{screen.connections} {picture_width(driver)}")
        check("the picture says when it was taken", "Taken at" in caption(driver), caption(driver))
        picture_box = driver.execute_script(
            "const r = document.getElementById('screen-picture').getBoundingClientRect();"
            "return [r.width, document.getElementById('screen').clientWidth];")
        check("the picture fills the page's width", picture_box[0] > picture_box[1] * 0.85,
              str(picture_box))
        asked = screen.connections
        click(driver, "Take a picture now")
        check("a picture is taken when asked", wait_for(lambda: screen.connections > asked),
              str(screen.connections))
        # Without the script the button asks for the status again, and with it a new picture.
        session_cookie = {"Cookie": f"velkorand_page={driver.get_cookie('velkorand_page')['value']}"}
        status, _, text = request(page, "GET", "/?picture=now", session_cookie)
        check("the button without the script shows the status with a new picture",
              status == 200 and 'src="/screen.png"' in text, str(status))
        status, headers, _ = request(page, "GET", "/screen.png", session_cookie)
        check("the picture is a PNG, never kept by the browser",
              status == 200 and headers.get("Content-Type") == "image/png" and
              headers.get("Cache-Control") == "no-store", f"{status} {headers}")
        status, headers, _ = request(page, "GET", "/screen.png")
        check("the picture is for a session alone", status == 303, str(status))
        # A service that gives no picture: its words said; then nothing listening.
        screen_answer["message"] = b"grim: failed to create display\n"
        check("a message in place of the picture is said", wait_for(
            lambda: "no PNG picture: grim: failed to create display" in caption(driver)),
            caption(driver))
        # One larger than the page takes is not read past its cap.
        screen_answer["message"] = pictures[0] + bytes(32 << 20)
        check("a picture over the cap is said", wait_for(
            lambda: "is larger than the 32 MiB the page takes" in caption(driver)),
            caption(driver))
        screen.close()
        check("nothing answering is said", wait_for(
            lambda: "nothing answers at" in caption(driver)), caption(driver))
        driver.refresh()
        check("the status says the last picture could not be had, the script aside",
              "The last picture could not be had: nothing answers at" in text_of(driver),
              text_of(driver))
        screen_answer["message"] = None
        screen = UnixService(screen_socket, screen_picture)
        check("the picture comes back", wait_for(lambda: "Taken at" in caption(driver)),
              caption(driver))
        screenshot(driver, screenshots, "page-status-desktop.png", 1280, 900)
        screenshot(driver, screenshots, "page-status-phone.png", 390, 844)
        token = driver.find_element(By.CSS_SELECTOR, "input[name=token]").get_attribute("value")
        session = f"velkorand_page={cookie['value']}"

        # A data file with a bad line: the problem shown, the old file kept.
        bad = os.path.join(work, "bad", "in.txt")
        os.makedirs(os.path.dirname(bad))
        with open(bad, "w", encoding="utf-8") as data:
            data.write("Anna de Vries,Nederland,Utrecht,Kamer 3\nJan Jansen,Nederland\n")
        upload(driver, "in.txt", bad)
        check("a bad line of an uploaded in.txt is shown",
              shows(driver, "line 2: skipped: 2 fields"), text_of(driver))
        check("the old in.txt stays while the new one waits",
              read(os.path.join(files, "in.txt")) == shipped)
        screenshot(driver, screenshots, "page-check-phone.png", 390, 844)
        click(driver, "Keep the current in.txt")
        check("keeping the current in.txt is said", shows(driver, "The kiosk keeps the in.txt it has."),
              text_of(driver))
        check("the old in.txt is kept", read(os.path.join(files, "in.txt")) == shipped)
        check("the kiosk is not started again for a file not taken", restarts(work) == 0)

        # A good one: taken on confirm, written whole, the kiosk started again with it.
        good = os.path.join(work, "good", "in.txt")
        os.makedirs(os.path.dirname(good))
        records = "".join(f"Speler {n},Belgi\u00eb,Gent,Kamer {n}\n" for n in range(1, 4))
        with open(good, "w", encoding="utf-8") as data:
            data.write(records)
        upload(driver, "in.txt", good)
        check("a good in.txt is checked", shows(driver, "3 records, read as utf-8, no findings"),
              text_of(driver))
        click(driver, "Use this in.txt")
        check("taking it is said", shows(driver, "The new in.txt is in place."), text_of(driver))
        check("the new in.txt is written whole",
              read(os.path.join(files, "in.txt")) == records.encode("utf-8"))
        check("nothing is left beside it", sorted(os.listdir(files)) ==
              ["brevolt.png", "in.txt", "kiosk.txt", "room.txt"], str(os.listdir(files)))
        check("the kiosk is started again once", restarts(work) == 1, str(restarts(work)))
        check("the status shows the new records", shows(driver, "3 records, read as utf-8"))

        # A logo and room settings the kiosk could not use are shown and never taken.
        broken_logo = os.path.join(work, "bad", "brevolt.png")
        with open(broken_logo, "wb") as logo:
            logo.write(read(os.path.join(files, "brevolt.png"))[:-40])
        upload(driver, "brevolt.png", broken_logo)
        check("a broken logo is shown as such", shows(driver, "The kiosk cannot show it"),
              text_of(driver))
        check("a broken logo cannot be taken",
              not driver.find_elements(By.XPATH, "//button[starts-with(., 'Use this')]"))
        click(driver, "Keep the current brevolt.png")
        check("keeping the logo is said", shows(driver, "The kiosk keeps the brevolt.png it has."))
        bad_room = os.path.join(work, "bad", "room.txt")
        with open(bad_room, "w") as room:
            room.write("broker = 192.168.1.2\nport = eighteen\n")
        upload(driver, "room.txt", bad_room)
        check("room settings with a problem are shown", shows(driver, "will not use it"),
              text_of(driver))
        click(driver, "Keep the current room.txt")
        check("keeping the room settings is said",
              shows(driver, "The kiosk keeps the room.txt it has."))
        check("the logo and room settings are kept",
              read(os.path.join(files, "brevolt.png")) == read(os.path.join(resources,
                                                                            "brevolt.png")) and
              read(os.path.join(files, "room.txt")) == read(os.path.join(resources, "room.txt")))

        # A download of each of the operator's files, for a backup.
        status, headers, text = request(page, "GET", "/files/room.txt", {"Cookie": session})
        check("room.txt downloads as an attachment",
              status == 200 and "attachment" in headers.get("Content-Disposition", "") and
              text.encode("utf-8") == read(os.path.join(files, "room.txt")), str(status))
        status, _, text = request(page, "GET", "/files/kiosk.txt", {"Cookie": session})
        check("kiosk.txt downloads", status == 200 and "SCREEN_ROTATION" in text, str(status))
        # The room's CA certificate, where room.txt names one beside it; no other certificate.
        room_before = read(os.path.join(files, "room.txt"))
        pem = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"
        for name in ["room-ca.pem", "other.pem"]:
            with open(os.path.join(files, name), "w") as certificate:
                certificate.write(pem)
        with open(os.path.join(files, "room.txt"), "w") as room:
            room.write("broker = 192.168.1.2\nport = 8883\nca_file = room-ca.pem\n")
        status, headers, text = request(page, "GET", "/files/room-ca.pem", {"Cookie": session})
        check("the CA certificate room.txt names downloads as an attachment",
              status == 200 and "attachment" in headers.get("Content-Disposition", "") and
              text == pem, str(status))
        status, _, text = request(page, "GET", "/files/other.pem", {"Cookie": session})
        check("another certificate beside it does not", status == 404 and pem not in text,
              str(status))
        driver.refresh()
        check("the status offers it", shows(driver, "The room broker's CA certificate"))
        for name in ["room-ca.pem", "other.pem"]:
            os.remove(os.path.join(files, name))
        with open(os.path.join(files, "room.txt"), "wb") as room:
            room.write(room_before)

        # The whole log of this start, as a download.
        status, headers, text = request(page, "GET", "/journal.txt", {"Cookie": session})
        check("the whole log of this start downloads as an attachment",
              status == 200 and "attachment" in headers.get("Content-Disposition", "") and
              text.encode() == read(os.path.join(work, "journal.log")), str(status))

        # Restarting the machine asks first; going back restarts nothing.
        driver.get(page.base + "/")
        driver.find_element(By.LINK_TEXT, "Restart the machine").click()
        check("restarting the machine asks first", shows(driver, "Restart the machine?"),
              text_of(driver))
        screenshot(driver, screenshots, "page-restart-phone.png", 390, 844)
        driver.find_element(By.LINK_TEXT, "Back to the page").click()
        check("back on the status", shows(driver, "The operator's files"), text_of(driver))
        check("going back restarts nothing", restarts(work, "reboots") == 0)
        driver.find_element(By.LINK_TEXT, "Restart the machine").click()
        shows(driver, "Restart the machine?")
        click(driver, "Restart now")
        check("restarting the machine is said", shows(driver, "The machine restarts"),
              text_of(driver))
        check("the machine is restarted once", restarts(work, "reboots") == 1,
              str(restarts(work, "reboots")))

        # Forms from another site, and without the session's token, are refused.
        origin = {"Host": f"127.0.0.1:{page.port}", "Cookie": session,
                  "Content-Type": "application/x-www-form-urlencoded"}
        form = f"token={token}".encode()
        for what, headers, body in [
            ("from another origin", {**origin, "Origin": "http://evil.example"}, form),
            ("with another site's Referer", {**origin, "Referer": "http://evil.example/"}, form),
            ("with neither Origin nor Referer", origin, form),
            ("without the token", {**origin, "Origin": page.base}, b""),
            ("with another token", {**origin, "Origin": page.base}, b"token=" + b"0" * 32),
        ]:
            status, _, _ = request(page, "POST", "/restart-kiosk", headers, body)
            check(f"a POST {what} is refused", status == 403, str(status))
        status, _, _ = request(page, "POST", "/restart-kiosk", {**origin, "Origin": page.base},
                               form)
        check("the same POST from the page itself is taken", status == 303, str(status))
        check("only that POST started the kiosk again", restarts(work) == 2, str(restarts(work)))
        # The same, sent by the browser from a page of no site of its own.
        driver.get("data:text/html,<form method=post action='" + page.base + "/restart-kiosk'>"
                   f"<input name=token value={token}></form>"
                   "<script>document.forms[0].submit()</script>")
        check("the browser's POST from another page is refused", shows(driver, "Refused"),
              text_of(driver))
        check("it did not start the kiosk again", restarts(work) == 2, str(restarts(work)))

        # No path from a request reaches the files: only the list's names are served.
        for path in ["/files/../kiosk.txt", "/files/..%2F..%2F..%2Fetc%2Fpasswd",
                     "/files/%2e%2e/%2e%2e/etc/passwd", "/files/password", "/files/in.txt.new",
                     "/files/in.txt%00", "/files//etc/passwd", "/../password", "/password",
                     "/files/restart-kiosk", "/files/.%2e/password"]:
            status, _, text = request(page, "GET", path, {"Cookie": session})
            check(f"GET {path} gives nothing of the machine's",
                  status in (400, 404) and PASSWORD not in text and "root:" not in text,
                  f"{status} {text[:80]}")
        status, _, _ = request(page, "POST", "/files/kiosk.txt",
                               {**origin, "Origin": page.base}, form)
        check("kiosk.txt is never written from the page", status == 404, str(status))

        # A body over the cap is refused on its length alone, before any of it is sent.
        with socket.create_connection(("127.0.0.1", page.port), timeout=PATIENCE) as raw:
            raw.sendall((f"POST /files/in.txt HTTP/1.1\r\nHost: 127.0.0.1:{page.port}\r\n"
                         f"Origin: {page.base}\r\nCookie: {session}\r\n"
                         "Content-Type: multipart/form-data; boundary=x\r\n"
                         f"Content-Length: {DATA_FILE_CAP + FORM_OVERHEAD + 1}\r\n\r\n").encode())
            answer = b""
            while True:
                received = raw.recv(65536)
                if not received:
                    break
                answer += received
        check("an upload over the cap is refused before its body is read",
              answer.startswith(b"HTTP/1.1 413"), answer[:40].decode("latin-1"))
        check("the refusal is in the journal", "more than the" in page.journal_text())
        # The same in the browser, a file of that size chosen (sparse: it takes no disk).
        huge = os.path.join(work, "huge", "in.txt")
        os.makedirs(os.path.dirname(huge))
        with open(huge, "wb") as data:
            data.truncate(DATA_FILE_CAP + 1)
        driver.get(page.base + "/")
        upload(driver, "in.txt", huge)
        check("the browser shows that the file is too large",
              shows(driver, "This in.txt is larger than the 192 MiB the page takes"),
              text_of(driver))
        os.remove(huge)
        for method in ["PUT", "PATCH", "DELETE"]:
            status, _, _ = request(page, method, "/files/in.txt",
                                   {"Origin": page.base, "Cookie": session}, b"a,b,c,d\n")
            check(f"{method} is refused", status == 405, str(status))
        check("nothing but the taken in.txt was ever written",
              read(os.path.join(files, "in.txt")) == records.encode("utf-8"))

        # Logout ends the session: its cookie opens nothing any more.
        driver.get(page.base + "/")
        click(driver, "Log out")
        check("logout shows the login form", shows(driver, "The page's password"),
              text_of(driver))
        status, headers, _ = request(page, "GET", "/", {"Cookie": session})
        check("the old session's cookie leads to the login form",
              status == 303 and headers.get("Location", "").endswith("/login"), str(status))
        status, _, _ = request(page, "GET", "/files/in.txt", {"Cookie": session})
        check("nor downloads a file", status == 303, str(status))

        check("the password is never in the journal", PASSWORD not in page.journal_text())
    finally:
        if driver:
            driver.quit()
        status = page.stop()
        check("the page ends with status 0 when stopped", status == 0, str(status))
        screen.close()

    # Without a password there is no page: the program says so and the port stays closed.
    unlocked = Page(program, work)
    ended = wait_for(lambda: unlocked.process.poll() is not None)
    status = unlocked.process.returncode if ended else unlocked.stop()
    check("without a password the program ends at once, with status 0", status == 0, str(status))
    check("it says that the page stays off", "stays off" in unlocked.journal_text(),
          unlocked.journal_text())
    with socket.socket() as probe:
        closed = probe.connect_ex(("127.0.0.1", unlocked.port)) != 0
    check("its port is closed", closed)
    return 0


# What the stand-in for the card's service answers, and what it was sent.
take_answer = {"answer": b"taken\n", "asked": []}


def test_card_page(program, resources, screenshots, work):
    """The page as the card runs it: its files written by the card's service, not by the page."""
    files = os.path.join(work, "files")
    staged = os.path.join(work, "staged")
    os.makedirs(staged)
    password_file = os.path.join(work, "password")

    def take(request):
        name = request.decode("utf-8", "replace").rstrip("\n")
        take_answer["asked"].append(name)
        if take_answer["answer"] == b"taken\n":
            # As the card's service does: the staged file copied whole into place.
            shutil.copy(os.path.join(staged, name), os.path.join(files, name + ".new"))
            os.replace(os.path.join(files, name + ".new"), os.path.join(files, name))
        return take_answer["answer"]

    screen_socket = os.path.join(work, "picture.sock")
    screen = UnixService(screen_socket, screen_picture)
    take_socket = os.path.join(work, "take.sock")
    service = UnixService(take_socket, take)
    restarts_before = restarts(work)
    applied = os.path.join(work, "settings-applied")
    with open(applied, "w") as settings:
        settings.write("HOSTNAME=kiosk-7\nWIFI_COUNTRY=NL\nWIFI_SSID=Escape <b>Room</b> 7\n"
                       "WIFI_PASSWORD=(set)\nPAGE_PASSWORD=(set)\nSCREEN_ROTATION=0\n")
    refused = os.path.join(work, "settings-refused")
    leaked = "lamp-secret-77"
    with open(refused, "w") as settings:
        settings.write("kiosk.txt, line 7: SCREEN_ROTATION=45 cannot be used (0, 90, 180 or 270): "
                       "left as it was\n"
                       f"kiosk.txt, line 4: WIFI_PASSWORD={leaked} cannot be used (8 to 63 "
                       "characters): left out\n")
    broker_log = os.path.join(work, "broker.log")
    with open(broker_log, "w"):
        pass
    page = Page(program, work, password_file,
                more=[f"--screen-socket={screen_socket}", f"--staged={staged}",
                      f"--take-socket={take_socket}", f"--settings-applied={applied}",
                      f"--settings-refused={refused}", f"--broker-log=cat {broker_log}"])
    driver = None
    try:
        check("the card's page listens", page.listening(), page.journal_text())
        driver = browser(os.path.join(work, "card-browser"))
        driver.get(page.base + "/login")
        driver.find_element(By.ID, "password").send_keys(PASSWORD)
        click(driver, "Log in")
        check("the card's page opens", shows(driver, "The operator's files"), text_of(driver))

        body = text_of(driver)
        check("the card's settings as applied are shown",
              "HOSTNAME=kiosk-7" in body and "WIFI_SSID=Escape <b>Room</b> 7" in body and
              "WIFI_PASSWORD=(set)" in body, body)
        check("the settings not used are shown",
              "SCREEN_ROTATION=45 cannot be used (0, 90, 180 or 270): left as it was" in body, body)
        check("a password is never shown, even one among the settings",
              leaked not in driver.page_source and PASSWORD not in driver.page_source and
              "WIFI_PASSWORD=(set) cannot be used" in body, body)

        # The room's broker, as the kiosk's lines about it say.
        prefix = "Jan 04 10:00:01 kiosk-7 velkorand-kiosk[812]: "
        settings_line = (prefix + "Room settings from /boot/firmware/room.txt: broker "
                         "192.168.1.2, port 1883, topic kiosk/7")
        connected = prefix + "Connected to the room's broker 192.168.1.2:1883"
        lost = (prefix + "Lost the room's broker 192.168.1.2:1883: it gave no answer within "
                "120 s; trying again in 1 s")
        gave_up = (prefix + "Another kiosk with the topic kiosk/7 took the room's broker "
                   "192.168.1.2:1883 from this one: give each kiosk its own topic in room.txt; "
                   "this kiosk stays off the broker until it starts again")
        for what, lines, state, last in [
            ("no room settings", [], "Not set up: the kiosk has no room settings", None),
            ("settings read", [settings_line], "Connecting", settings_line),
            ("connected", [settings_line, connected], "Connected", connected),
            ("lost", [settings_line, connected, lost],
             "Not connected: the kiosk tries again by itself", lost),
            ("given up", [settings_line, connected, gave_up],
             "Not connected: the kiosk has given up until it starts again", gave_up),
        ]:
            with open(broker_log, "w") as log:
                log.write("".join(line + "\n" for line in lines))
            driver.refresh()
            shows(driver, "The room's broker")
            shown = driver.find_element(By.ID, "broker").text
            check(f"the broker's state when {what}",
                  state in shown and (last is None or last in shown), shown)
        # The kiosk's lines cannot be had: said so, and why.
        os.remove(broker_log)
        driver.refresh()
        shown = driver.find_element(By.ID, "broker").text
        check("the broker's state when the kiosk's lines cannot be had",
              "Unknown: the kiosk's lines about it cannot be had" in shown and
              "No such file or directory" in shown, shown)
        with open(broker_log, "w") as log:
            log.write(settings_line + "\n" + connected + "\n")
        driver.refresh()

        records = "".join(f"Kaart {n},Nederland,Delft,Kist {n}\n" for n in range(1, 6))
        good = os.path.join(work, "card", "in.txt")
        os.makedirs(os.path.dirname(good))
        with open(good, "w", encoding="utf-8") as data:
            data.write(records)
        upload(driver, "in.txt", good)
        check("the card's in.txt is checked", shows(driver, "5 records, read as utf-8"),
              text_of(driver))
        click(driver, "Use this in.txt")
        check("the card's service is asked to take it", shows(driver, "The new in.txt is in place.")
              and take_answer["asked"] == ["in.txt"], f"{take_answer['asked']} {text_of(driver)}")
        check("the card's service put it in place",
              read(os.path.join(files, "in.txt")) == records.encode("utf-8"))
        check("nothing is left staged", os.listdir(staged) == [], str(os.listdir(staged)))
        check("the kiosk is started again after the card's service took it",
              restarts(work) == restarts_before + 1, str(restarts(work)))
        check("the status shows the file taken", shows(driver, "5 records, read as utf-8"),
              text_of(driver))

        # The service fails: its answer is shown, the old file kept.
        take_answer["answer"] = b"in.txt: the card cannot be written: Read-only file system\n"
        other = os.path.join(work, "card", "other", "in.txt")
        os.makedirs(os.path.dirname(other))
        with open(other, "w", encoding="utf-8") as data:
            data.write("Ander,Nederland,Delft,Kist <b>9</b>\nNog een,Nederland,Delft,Kist 10\n")
        upload(driver, "in.txt", other)
        shows(driver, "2 records, read as utf-8")
        click(driver, "Use this in.txt")
        check("the card's service's failure is shown",
              shows(driver, "The kiosk keeps its in.txt: writing the new one failed "
                    "(in.txt: the card cannot be written: Read-only file system)"),
              text_of(driver))
        check("the old file is kept", read(os.path.join(files, "in.txt")) == records.encode())
        check("nothing is left staged after a failure", os.listdir(staged) == [],
              str(os.listdir(staged)))
        check("the kiosk is not started again after a failure",
              restarts(work) == restarts_before + 1, str(restarts(work)))
        take_answer["answer"] = b"taken\n"

        # For the guide: a card with the room's broker, connected, and the kiosk's first screen
        # in its picture.
        with open(os.path.join(files, "room.txt"), "w") as room:
            room.write("broker = 192.168.1.2\ntopic = kiosk/7\n")
        screen_answer["next"] = 0
        driver.refresh()
        shows(driver, "broker 192.168.1.2, port 1883")
        wait_for(lambda: picture_width(driver) == png_width(pictures[0]))
        screenshot(driver, screenshots, "page-status-laptop.png", 1280, 800, whole=False)
        screenshot(driver, screenshots, "page-status-laptop-whole.png", 1280, 800)
        screenshot(driver, screenshots, "page-status-card-phone.png", 390, 844)
    finally:
        if driver:
            driver.quit()
        status = page.stop()
        check("the card's page ends with status 0 when stopped", status == 0, str(status))
        screen.close()
        service.close()


if __name__ == "__main__":
    sys.exit(main())
