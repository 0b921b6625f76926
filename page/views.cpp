/*
 * Builds the HTML of the page's views as strings from the data handed in. Small helpers make a
 * button, a report or a section; a view joins them and gives the body to whole_page. Plain text is
 * passed through escaped() where it enters the HTML, while some helpers take parameters that are
 * HTML already, so a caller must know which kind it passes. Forms for a logged-in session carry
 * its token through token_field; the login form has none, as no session exists yet.
 */
#include "page/views.h"

#include "page/html.h"

namespace kiosk::page {

namespace {

std::string token_field(const std::string& token) {
    return "<input type=\"hidden\" name=\"token\" value=\"" + escaped(token) + "\">";
}

// A button that POSTs to `action` with the session's token.
std::string action_button(const std::string& action, const std::string& label,
                          const std::string& token, const std::string& button_class) {
    // The action and the label are escaped here, so callers pass them plain; escaping them before
    // would show the entities. The class goes in as it is and must be a fixed word.
    return "<form method=\"post\" action=\"" + escaped(action) + "\">" + token_field(token) +
           "<button type=\"submit\" class=\"" + button_class + "\">" + escaped(label) +
           "</button></form>";
}

// Seconds are dropped: 93784 gives "1 day, 2 hours, 3 minutes". Hours are written once there are
// days, even when zero, so 86400 gives "1 day, 0 hours, 0 minutes"; less than a minute gives "0
// minutes".
std::string duration_text(std::chrono::seconds time) {
    const auto total = time.count();
    const auto days = total / 86400;
    const auto hours = total / 3600 % 24;
    const auto minutes = total / 60 % 60;
    std::string text;
    if (days > 0) {
        text += std::to_string(days) + (days == 1 ? " day, " : " days, ");
    }
    if (days > 0 || hours > 0) {
        text += std::to_string(hours) + (hours == 1 ? " hour, " : " hours, ");
    }
    return text + std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

// Green for a file the kiosk uses as it is, amber for one it uses with findings, red for one it
// cannot use.
std::string summary_html(const FileReport& report) {
    // Unusable is tested first, so such a file is red whether or not it has findings.
    const char* const look = !report.usable ? "bad" : report.findings.empty() ? "fine" : "warn";
    return "<p class=\"" + std::string(look) + "\">" + escaped(report.summary) + "</p>";
}

std::string report_html(const FileReport& report) {
    std::string html = summary_html(report);
    if (!report.findings.empty()) {
        html += "<ul class=\"findings\">";
        for (const std::string& finding : report.findings) {
            html += "<li>" + escaped(finding) + "</li>";
        }
        // more_findings counts what the list leaves out; its line comes last in the same list, and
        // not at all when the list is empty.
        if (report.more_findings > 0) {
            html += "<li>and " + std::to_string(report.more_findings) + " more</li>";
        }
        html += "</ul>";
    }
    return html;
}

// The report, or what stands in its place.
std::string report_or_note(const FileOnDisk& entry, bool whole, const std::string& absent) {
    // A report wins over the checking flag. With `whole` false the findings are left out and the
    // summary stands alone, as the kiosk's section needs. `absent` is returned as HTML, unescaped.
    if (entry.report) {
        return whole ? report_html(*entry.report) : summary_html(*entry.report);
    }
    if (entry.checking) {
        return "<p class=\"small\">Being checked as the kiosk reads it: reload the page in a "
               "moment.</p>";
    }
    return absent;
}

// The term is plain text, but the second argument is HTML and goes in as it is: a caller with
// plain text must escape it first.
std::string definition(const std::string& term, const std::string& html) {
    return "<dt>" + escaped(term) + "</dt><dd>" + html + "</dd>";
}

std::string file_html(const FileOnDisk& entry, const std::string& token) {
    // The pointer is followed without a test, so each entry must have its file set before it gets
    // here.
    const OperatorFile& file = *entry.file;
    const std::string name(file.name);
    // The id is what the link "#file-in.txt" in the kiosk's section jumps to, so the two must
    // change together. The paragraph stays open until the size and date, or the note that the file
    // is absent, have been added.
    std::string html = "<div class=\"file\" id=\"file-" + escaped(name) + "\"><h3>" +
                       escaped(name) + "</h3><p class=\"small\">" + escaped(std::string(file.what));
    if (entry.present) {
        html += "; " + size_text(entry.size) + ", changed " + escaped(entry.modified) +
                " &middot; <a href=\"/files/" + escaped(name) + "\" download>Download</a>";
    } else {
        html += "; not on this machine";
    }
    html += "</p>";
    html += report_or_note(entry, true, "");
    // A cap of 0 means the page takes no upload of this file, so no form is offered. A file that
    // is absent still gets its form, which is how a first one can be sent.
    if (file.upload_cap > 0) {
        // The multipart encoding is needed for the browser to send the file's bytes; without it
        // the form would send just the file's name. The token field stands before the file field,
        // and a browser sends fields in that order.
        html += "<form class=\"upload\" method=\"post\" action=\"/files/" + escaped(name) +
                "\" enctype=\"multipart/form-data\">" + token_field(token) +
                "<input type=\"file\" name=\"file\" required aria-label=\"A new " + escaped(name) +
                "\"><button type=\"submit\">Check a new " + escaped(name) + "</button></form>";
    }
    return html + "</div>";
}

// The picture is loaded after the page, by the browser, so that the page never waits for it; the
// page's script takes a new one every few seconds, and the button takes one without the script,
// the page shown again.
std::string picture_html(const PictureState& picture) {
    // Both captions leave their paragraph open, and the return below closes it. A problem changes
    // the caption but not the image, which is still asked for.
    const std::string caption =
        picture.last_problem.empty()
            ? std::string("<p class=\"small\" id=\"screen-caption\">What the screen shows now.")
            : "<p class=\"small bad\" id=\"screen-caption\">The last picture could not be had: " +
                  escaped(picture.last_problem) + '.';
    return "<section id=\"screen\"><h2>The screen now</h2>"
           "<a href=\"/screen.png\" target=\"_blank\"><img id=\"screen-picture\" "
           "class=\"screen\" src=\"/screen.png\" alt=\"A picture of the kiosk's screen\" "
           "data-every=\"" +
           std::to_string(picture.every.count()) + "\"></a>" + caption +
           "</p><form method=\"get\" action=\"/\" id=\"screen-now\"><button type=\"submit\" "
           "name=\"picture\" value=\"now\">Take a picture now</button></form></section>";
}

std::string broker_html(const BrokerState& broker) {
    // The state's look and words; what follows them is the kiosk's line, or why there is none.
    const auto [look, words] = [&]() -> std::pair<const char*, const char*> {
        // There is no default, so a compiler that warns about switches can point out a new
        // BrokerLink value. not_set_up breaks out to the return below, whose empty look leaves the
        // paragraph with the class "state" alone.
        switch (broker.link) {
            case BrokerLink::connected:
                return {"fine", "Connected"};
            case BrokerLink::connecting:
                return {"warn", "Connecting"};
            case BrokerLink::not_connected:
                return {"bad", "Not connected: the kiosk tries again by itself"};
            case BrokerLink::off:
                return {"bad", "Not connected: the kiosk has given up until it starts again"};
            case BrokerLink::unknown:
                return {"warn", "Unknown: the kiosk's lines about it cannot be had"};
            case BrokerLink::not_set_up:
                break;
        }
        return {"",
                "Not set up: the kiosk has no room settings (room.txt), so it plays on its own"};
    }();
    std::string html = "<section id=\"broker\"><h2>The room's broker</h2><p class=\"state " +
                       std::string(look) + "\" id=\"broker-state\">" + words + "</p>";
    if (!broker.last_line.empty()) {
        // For an unknown link the line holds the reason the kiosk's lines cannot be had, so the
        // heading that calls it the kiosk's own is left out.
        if (broker.link != BrokerLink::unknown) {
            html += "<p class=\"small\">The kiosk's last line about it:</p>";
        }
        html += "<pre class=\"line\">" + escaped(broker.last_line) + "</pre>";
    }
    return html + "</section>";
}

// The signal as an operator reads it: below -75 dBm a network drops now and then.
std::string signal_text(int dbm) {
    // The first test that holds gives the word, so the limits must go from strong to weak: -60
    // fails -55 and passes -67, which is "good". The limits belong to the better word: -75 is
    // "weak", -76 "very weak".
    const char* const word = dbm >= -55   ? "strong"
                             : dbm >= -67 ? "good"
                             : dbm >= -75 ? "weak"
                                          : "very weak";
    return "signal " + std::to_string(dbm) + " dBm (" + word + ")";
}

std::string wireless_html(const WirelessLink& link) {
    // The network's name is chosen outside this machine, so it is escaped like other text; the
    // device stands in brackets after it, or alone when there is no network.
    std::string html = link.network ? escaped(*link.network) + " (" + escaped(link.device) + ")"
                                    : escaped(link.device);
    if (link.signal_dbm) {
        // The limit is the one for "good" in signal_text, so that the colour and the word agree:
        // -67 is green and "good", -68 amber and "weak". Change both together.
        const char* const look = *link.signal_dbm >= -67 ? "fine" : "warn";
        html += ", <span class=\"" + std::string(look) + "\">" + signal_text(*link.signal_dbm) +
                "</span>";
    } else if (!link.network) {
        // Reached without a signal figure: a link with a network but no figure gets no remark, and
        // one with neither is shown as on no network.
        html += ": <span class=\"bad\">on no network</span>";
    }
    return html;
}

std::string lines_html(const std::vector<std::string>& lines, const std::string& none) {
    // `none` is returned as it is, without a list around it, so it may be HTML or empty.
    if (lines.empty()) {
        return none;
    }
    std::string html = "<ul class=\"settings\">";
    for (const std::string& line : lines) {
        html += "<li>" + escaped(line) + "</li>";
    }
    return html + "</ul>";
}

}  // namespace

std::string size_text(std::uintmax_t bytes) {
    // Each unit starts at ten, so a size is not cut down to a single digit: 10239 stays "10239
    // bytes" and 10240 becomes "10 KiB". Division rounds down, so one byte less than 10 MiB is
    // "10239 KiB".
    if (bytes < 10 * 1024) {
        return std::to_string(bytes) + " bytes";
    }
    if (bytes < 10 * 1024 * 1024) {
        return std::to_string(bytes / 1024) + " KiB";
    }
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
}

std::string login_view(const std::string& machine_name, const std::string& problem) {
    std::string body = "<header><h1>Velkorand kiosk " + escaped(machine_name) +
                       "</h1></header><section><h2>Log in</h2>";
    // An empty problem is the plain first view; otherwise the reason stands above the form, which
    // is offered again either way.
    if (!problem.empty()) {
        body += "<p class=\"problem\" id=\"problem\">" + escaped(problem) + "</p>";
    }
    body +=
        "<form method=\"post\" action=\"/login\"><p><label for=\"password\">The page's "
        "password</label><br><input type=\"password\" id=\"password\" name=\"password\" "
        "autocomplete=\"current-password\" autofocus required></p><p><button type=\"submit\" "
        "class=\"main\">Log in</button></p></form></section>";
    return whole_page("Log in: Velkorand kiosk " + machine_name, body);
}

namespace {

// First what a game master asks first: is the kiosk on the screen.
std::string kiosk_html(const StatusView& view) {
    std::string body = "<section id=\"kiosk\"><h2>The kiosk</h2>";
    // When the page is not told the state, the line is left out, so that not knowing is never
    // shown as "Not on the screen".
    if (view.screen.known) {
        // An empty `since` means off the screen, and for_how_long is then not read.
        body += view.screen.since
                    ? "<p class=\"state fine\" id=\"on-screen\">On the screen since " +
                          escaped(*view.screen.since) + " (" +
                          duration_text(view.screen.for_how_long) + ")</p>"
                    : std::string(
                          "<p class=\"state bad\" id=\"on-screen\">Not on the screen: "
                          "the kiosk is starting, or cannot start (see the log "
                          "below)</p>");
    }
    body += "<dl>" + definition("Version", escaped(view.version));
    for (const FileOnDisk& entry : view.files) {
        if (entry.file->kind == FileKind::data) {
            std::string data = report_or_note(entry, false, "no in.txt");
            // This row shows the summary alone, so findings get a link to the full list under the
            // files.
            if (entry.report && !entry.report->findings.empty()) {
                data +=
                    "<p class=\"small\"><a href=\"#file-in.txt\">Its findings, line by "
                    "line</a></p>";
            }
            body += definition("Data file", data);
        }
        if (entry.file->kind == FileKind::logo) {
            std::string logo = report_or_note(entry, false, "no brevolt.png");
            // The image is put in only when a report says the logo is usable; while it is being
            // checked, or when it is absent or unusable, the note stands without a broken image.
            // The image goes before the summary, which is kept.
            if (entry.report && entry.report->usable) {
                logo =
                    "<img class=\"logo\" src=\"/logo.png\" alt=\"The kiosk's logo\" "
                    "width=\"300\" height=\"107\">" +
                    logo;
            }
            body += definition("Logo", logo);
        }
        if (entry.file->kind == FileKind::room) {
            body += definition("Room", report_or_note(entry, false, "no room.txt: no broker"));
        }
    }
    body += "</dl>";
    if (view.can_restart_kiosk || view.can_restart_machine) {
        body += "<div class=\"buttons\">";
        if (view.can_restart_kiosk) {
            body += action_button("/restart-kiosk", "Start the kiosk again", view.token, "");
        }
        // A link, not a form: it leads to the question of restart_machine_view, and the button
        // there sends the POST. Starting the kiosk again is posted at once from here.
        if (view.can_restart_machine) {
            body +=
                "<a class=\"button danger\" href=\"/restart-machine\">Restart the "
                "machine</a>";
        }
        body += "</div>";
    }
    return body + "</section>";
}

std::string machine_html(const StatusView& view) {
    const MachineFacts& machine = view.machine;
    std::string addresses;
    for (const std::string& address : machine.addresses) {
        // The break goes before each address but the first, so none trails. The addresses are
        // escaped one by one because definition() takes the joined text as HTML.
        addresses += (addresses.empty() ? "" : "<br>") + escaped(address);
    }
    std::string body = "<section id=\"machine\"><h2>The machine</h2><dl>" +
                       definition("Name", escaped(machine.name)) +
                       definition("Addresses", addresses.empty() ? "none" : addresses);
    for (const WirelessLink& link : machine.wireless) {
        body += definition("Wi-Fi", wireless_html(link));
    }
    body +=
        definition("Time", escaped(machine.local_time) + "<br>" + escaped(machine.time_zone)) +
        definition("Since power-on", machine.since_power_on ? duration_text(*machine.since_power_on)
                                                            : std::string("unknown")) +
        definition("Root file system", !machine.root_read_only   ? std::string("unknown")
                                       : *machine.root_read_only ? std::string("read-only")
                                                                 : std::string("writable"));
    // An empty list here still gets its row, with "none": the machine told the page that no
    // settings were applied. Without a list there is no row.
    if (view.settings_applied) {
        body += definition("Settings as applied", lines_html(*view.settings_applied, "none"));
    }
    // Unlike the row above, this one is left out for an empty list too, so the amber box appears
    // only when a setting was refused.
    if (view.settings_refused && !view.settings_refused->empty()) {
        body +=
            definition("Settings not used",
                       "<div class=\"warn\">" + lines_html(*view.settings_refused, "") + "</div>");
    }
    return body + "</dl></section>";
}

std::string log_html(const StatusView& view) {
    std::string body = "<section id=\"log\"><h2>The log</h2>";
    if (view.can_download_journal) {
        body +=
            "<p><a href=\"/journal.txt\" download>Download the whole log of this start</a> "
            "(of the kiosk and the machine, since power-on)</p>";
    }
    if (view.logs.empty()) {
        body += "<p>No log is set up for this page.</p>";
    }
    for (const LogExcerpt& log : view.logs) {
        // Log lines may hold angle brackets or ampersands, which unescaped would be read as
        // markup; the pre element keeps their line breaks.
        body += "<p class=\"small\">" + escaped(log.title) + "</p><pre class=\"log\">" +
                escaped(log.lines) + "</pre>";
    }
    return body + "</section>";
}

}  // namespace

// In the order a game master reads it: the kiosk on the screen or not, the screen itself, the
// room's broker, the machine; on a wide screen the picture beside them. Then the files and the
// log.
std::string status_view(const StatusView& view) {
    const MachineFacts& machine = view.machine;
    std::string body = "<header><h1>Velkorand kiosk " + escaped(machine.name) + "</h1>" +
                       action_button("/logout", "Log out", view.token, "") + "</header>";
    if (!view.notice.text.empty()) {
        body += "<p class=\"" + std::string(view.notice.problem ? "problem" : "notice") +
                "\" id=\"notice\">" + escaped(view.notice.text) + "</p>";
    }
    // Either way one div is opened, and it is closed after the machine's section. A section added
    // between the two stands in the overview.
    body += view.picture.shown ? "<div class=\"overview\">" : "<div>";
    body += kiosk_html(view);
    if (view.picture.shown) {
        body += picture_html(view.picture);
    }
    // Without a broker state the section is left out; that differs from a link that is not set up,
    // which has words of its own.
    if (view.broker) {
        body += broker_html(*view.broker);
    }
    body += machine_html(view) + "</div>";

    body += "<section id=\"files\"><h2>The operator's files</h2>";
    for (const FileOnDisk& entry : view.files) {
        body += file_html(entry, view.token);
    }
    if (view.room_certificate) {
        // Escaped once here for both the heading and the link. The block has a fixed id instead of
        // one made from the name, and no upload form.
        const std::string name = escaped(*view.room_certificate);
        body += "<div class=\"file\" id=\"file-room-certificate\"><h3>" + name +
                "</h3><p class=\"small\">The room broker's CA certificate, which room.txt names; "
                "changed on the card or the machine only &middot; <a href=\"/files/" +
                name + "\" download>Download</a></p></div>";
    }
    body += "</section>" + log_html(view);
    return whole_page("Velkorand kiosk " + machine.name, body, true, view.picture.shown);
}

std::string check_view(const OperatorFile& file, std::uintmax_t size, const FileReport& report,
                       const std::string& token) {
    const std::string name(file.name);
    std::string body = "<header><h1>A new " + escaped(name) +
                       "</h1></header><section id=\"check\">"
                       "<h2>What the kiosk will make of it</h2><p class=\"small\">" +
                       size_text(size) + "</p>" + report_html(report) + "<div class=\"buttons\">";
    // With findings, keeping the current file is the button that stands out.
    const bool doubtful = !report.usable || !report.findings.empty();
    // A clean report gives "Use this" as the main button. With findings the label gains "anyway"
    // and keeping the current file becomes the main one. An unusable file gets no button to take
    // it, just the one to keep the old.
    if (report.usable) {
        const std::string label = doubtful ? "Use this " + name + " anyway" : "Use this " + name;
        body += action_button("/files/" + name + "/take", label, token, doubtful ? "" : "main");
    } else {
        body +=
            "<p>The kiosk cannot use it, so it goes on with the " + escaped(name) + " it has.</p>";
    }
    // The name goes in plain, as action_button escapes both the path and the label. Keeping the
    // current file is a POST with the token too, not a mere link back.
    body += action_button("/files/" + name + "/cancel", "Keep the current " + name, token,
                          doubtful ? "main" : "");
    body += "</div></section>";
    return whole_page("A new " + name, body);
}

// Only the restart button posts, with the session's token; the way back is a plain link, so
// leaving this view changes nothing.
std::string restart_machine_view(const std::string& machine_name, const std::string& token) {
    return whole_page(
        "Restart " + machine_name,
        "<header><h1>Restart the machine?</h1></header><section><p>The kiosk leaves the screen "
        "while " +
            escaped(machine_name) +
            " starts again, for a minute or two; then it comes back by itself, and so does this "
            "page.</p><div class=\"buttons\">" +
            action_button("/restart-machine", "Restart now", token, "danger") +
            "<a class=\"button\" href=\"/\">Back to the page</a></div></section>");
}

std::string message_view(const std::string& title, const std::string& text) {
    // Both arguments are plain text and are escaped here, so a caller cannot put a link or other
    // markup into the message.
    return whole_page(title, "<header><h1>" + escaped(title) + "</h1></header><section><p>" +
                                 escaped(text) + "</p><p><a href=\"/\">Back to the page</a></p>" +
                                 "</section>");
}

}  // namespace kiosk::page
