#include "page/html.h"

namespace kiosk::page {

std::string escaped(std::string_view text) {
    std::string safe;
    safe.reserve(text.size());
    for (const char character : text) {
        switch (character) {
            case '&':
                safe += "&amp;";
                break;
            case '<':
                safe += "&lt;";
                break;
            case '>':
                safe += "&gt;";
                break;
            case '"':
                safe += "&quot;";
                break;
            case '\'':
                safe += "&#39;";
                break;
            default:
                safe += character;
        }
    }
    return safe;
}

std::string whole_page(std::string_view title, std::string_view body, bool with_script, bool wide) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>" +
           escaped(title) + "</title>\n<link rel=\"stylesheet\" href=\"/style.css\">\n" +
           (with_script ? "<script src=\"/page.js\" defer></script>\n" : "") + "</head>\n" +
           (wide ? "<body class=\"wide\">\n" : "<body>\n") + std::string(body) +
           "\n</body>\n</html>\n";
}

const char* const style_sheet = R"(* { box-sizing: border-box; }
body { margin: 0 auto; max-width: 52rem; padding: 0.5rem 1rem 2rem;
       font: 16px/1.45 system-ui, "Segoe UI", Roboto, Helvetica, Arial, sans-serif;
       color: #1d1d1f; background: #f4f4f6; }
header { display: flex; flex-wrap: wrap; align-items: center; justify-content: space-between;
         gap: 0.5rem; padding: 0.5rem 0; }
h1 { font-size: 1.4rem; margin: 0; }
h2 { font-size: 1.15rem; margin: 0 0 0.5rem; }
section > p:first-child { margin-top: 0; }
section { background: #fff; border-radius: 0.5rem; padding: 0.75rem 1rem; margin: 0.75rem 0;
          box-shadow: 0 1px 2px rgba(0,0,0,0.12); }
dl { display: grid; grid-template-columns: max-content 1fr; gap: 0.2rem 1rem; margin: 0; }
dt { color: #555; }
dd { margin: 0; overflow-wrap: anywhere; }
dd p { margin: 0 0 0.3rem; }
@media (max-width: 30rem) { dl { grid-template-columns: 1fr; } dd { margin-bottom: 0.4rem; } }
p.state { font-size: 1.15rem; font-weight: 600; margin: 0 0 0.5rem; }
/* A laptop's screen: the picture of the screen beside the kiosk, the broker and the machine. */
@media (min-width: 64rem) {
  body.wide { max-width: 84rem; }
  .overview { display: grid; grid-template-columns: minmax(0, 1fr) minmax(0, 1fr);
              grid-template-areas: "kiosk screen" "broker screen" "machine screen";
              grid-template-rows: auto auto 1fr; column-gap: 0.75rem; align-items: start; }
  .overview > #kiosk { grid-area: kiosk; }
  .overview > #screen { grid-area: screen; position: sticky; top: 0.5rem; }
  .overview > #broker { grid-area: broker; }
  .overview > #machine { grid-area: machine; }
  .overview > section { margin: 0.375rem 0; }
}
pre { background: #1d1d1f; color: #e8e8e8; padding: 0.5rem; border-radius: 0.3rem;
      overflow: auto; max-height: 24rem; font-size: 0.8rem; white-space: pre-wrap;
      overflow-wrap: anywhere; }
ul.findings { margin: 0.3rem 0; padding-left: 1.2rem; }
ul.settings { margin: 0; padding: 0; list-style: none; font-family: ui-monospace, Consolas, monospace;
              font-size: 0.85rem; }
pre.line { max-height: none; margin: 0.2rem 0 0; }
.notice { background: #e6f4ea; border-left: 4px solid #1e8e3e; padding: 0.5rem 0.75rem; }
.problem { background: #fdecea; border-left: 4px solid #c5221f; padding: 0.5rem 0.75rem; }
.fine { color: #1e8e3e; }
.bad { color: #c5221f; }
.warn { color: #b06000; }
.file { border-top: 1px solid #ddd; padding: 0.6rem 0; }
.file:first-of-type { border-top: none; }
.file h3 { font-size: 1rem; margin: 0; }
.small { color: #555; font-size: 0.9rem; }
form { display: inline; }
form.upload { display: flex; flex-wrap: wrap; gap: 0.4rem; align-items: center;
              margin-top: 0.4rem; }
.buttons { display: flex; flex-wrap: wrap; gap: 0.5rem; margin-top: 0.5rem; }
button, .button { font: inherit; padding: 0.45rem 0.9rem; border-radius: 0.3rem;
                  border: 1px solid #888; background: #fff; color: #1d1d1f;
                  text-decoration: none; cursor: pointer; display: inline-block; }
button.main { background: #1a73e8; border-color: #1a73e8; color: #fff; }
.danger { border-color: #c5221f; color: #c5221f; }
input[type=password] { font: inherit; padding: 0.45rem; width: 100%; max-width: 20rem;
                       border: 1px solid #888; border-radius: 0.3rem; }
input[type=file] { font: inherit; max-width: 100%; }
img.logo { max-width: min(100%, 12rem); height: auto; background: #fff; border: 1px solid #ddd; }
img.screen { display: block; width: 100%; height: auto; min-height: 3rem; background: #000;
             border-radius: 0.3rem; }
)";

const char* const page_script =
    R"(// The logs' newest lines in view; a new picture of the screen every few seconds while the page
// is in view, and one at once when asked; the answer's own words when there is none.
"use strict";
(function () {
    var picture = document.getElementById("screen-picture");
    var caption = document.getElementById("screen-caption");
    var now = document.getElementById("screen-now");
    // The logs newest last, as a terminal shows them: their ends in view.
    Array.prototype.forEach.call(document.querySelectorAll("pre.log"), function (log) {
        log.scrollTop = log.scrollHeight;
    });
    if (!picture || !caption || !window.fetch || !window.URL) {
        return;
    }
    var seconds = Number(picture.getAttribute("data-every")) || 5;
    var shown = null;
    var busy = false;
    var timer = null;
    var ended = false;

    function later() {
        clearTimeout(timer);
        if (!ended) {
            timer = setTimeout(take, seconds * 1000);
        }
    }
    function say(text, bad) {
        caption.textContent = text;
        caption.className = bad ? "small bad" : "small";
    }
    function show(blob) {
        var address = URL.createObjectURL(blob);
        picture.onload = function () {
            if (shown) {
                URL.revokeObjectURL(shown);
            }
            shown = address;
        };
        picture.src = address;
        say("Taken at " + new Date().toLocaleTimeString() + "; a new one every " +
            (seconds === 1 ? "second" : seconds + " seconds") + " while this page is open.",
            false);
    }
    function take() {
        if (busy) {
            return;
        }
        if (document.visibilityState === "hidden") {
            later();
            return;
        }
        busy = true;
        fetch("/screen.png", {cache: "no-store", credentials: "same-origin"})
            .then(function (response) {
                var type = response.headers.get("Content-Type") || "";
                if (response.ok && type.indexOf("image/png") === 0) {
                    return response.blob().then(show);
                }
                if (response.ok) {
                    ended = true;
                    say("Your session has ended: reload the page and log in again.", true);
                    return null;
                }
                return response.text().then(function (text) { say(text, true); });
            })
            .catch(function () { say("The page cannot be reached.", true); })
            .then(function () {
                busy = false;
                later();
            });
    }

    // A picture the browser could not load: the page asks again, and hears why.
    picture.addEventListener("error", function () {
        if (!shown) {
            take();
        }
    });
    if (now) {
        now.addEventListener("submit", function (event) {
            event.preventDefault();
            take();
        });
    }
    document.addEventListener("visibilitychange", function () {
        if (document.visibilityState === "visible") {
            take();
        }
    });
    later();
})();
)";

}  // namespace kiosk::page
