#!/usr/bin/env python3
"""The machine's own page as an operator's browser uses it, over plain HTTP on the test's own
address: logs in, reads the status, takes the screen's picture into a file, uploads a file and
takes it, and restarts the machine, with the token and the Origin the page asks for on every
change. Prints the last page read; fails (status 1) when the page answers otherwise than a
browser would be shown.

Usage: page_client.py URL PASSWORD wrong-password | status | screen FILE | upload NAME FILE |
       restart-machine
"""
import http.cookiejar
import re
import sys
import urllib.error
import urllib.parse
import urllib.request
import uuid


def main():
    url, password, action = sys.argv[1].rstrip("/"), sys.argv[2], sys.argv[3]
    cookies = http.cookiejar.CookieJar()
    opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(cookies))
    # The page takes a change only from its own pages, which a browser says in Origin.
    origin = {"Origin": url}

    def post(path, body, content_type):
        request = urllib.request.Request(url + path, data=body, method="POST",
                                         headers={**origin, "Content-Type": content_type})
        with opener.open(request, timeout=30) as answer:
            return answer.read().decode()

    def form(path, fields):
        return post(path, urllib.parse.urlencode(fields).encode(),
                    "application/x-www-form-urlencoded")

    def token_of(page):
        found = re.search(r'name="token" value="([^"]+)"', page)
        if not found:
            sys.exit("no token on the page:\n" + page)
        return found.group(1)

    if action == "wrong-password":
        try:
            form("/login", {"password": password + "-wrong"})
        except urllib.error.HTTPError as refused:
            print(refused.read().decode())
            sys.exit(0 if refused.code == 403 else 1)
        sys.exit("a wrong password was let in")

    status = form("/login", {"password": password})
    if "Log out" not in status:
        sys.exit("not logged in:\n" + status)
    if action == "status":
        print(status)
        return
    if action == "screen":
        try:
            with opener.open(url + "/screen.png", timeout=30) as answer:
                picture = answer.read()
        except urllib.error.HTTPError as refused:
            sys.exit("no picture: " + refused.read().decode(errors="replace"))
        with open(sys.argv[4], "wb") as file:
            file.write(picture)
        return
    if action == "upload":
        name, path = sys.argv[4], sys.argv[5]
        with open(path, "rb") as file:
            content = file.read()
        boundary = uuid.uuid4().hex
        body = (f"--{boundary}\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\n"
                f"{token_of(status)}\r\n--{boundary}\r\nContent-Disposition: form-data; "
                f"name=\"file\"; filename=\"{name}\"\r\nContent-Type: text/plain\r\n\r\n"
                ).encode() + content + f"\r\n--{boundary}--\r\n".encode()
        checked = post("/files/" + name, body, "multipart/form-data; boundary=" + boundary)
        print(form(f"/files/{name}/take", {"token": token_of(checked)}))
        return
    if action == "restart-machine":
        # The button asks first, on a page of its own.
        with opener.open(url + "/restart-machine", timeout=30) as answer:
            asked = answer.read().decode()
        print(form("/restart-machine", {"token": token_of(asked)}))
        return
    sys.exit("unknown action " + action)


if __name__ == "__main__":
    main()
