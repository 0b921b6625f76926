#include "page/page_server.h"

#include <httplib.h>

#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

#include "page/html.h"
#include "page/machine_settings.h"
#include "page/request_guard.h"
#include "page/room_certificate.h"
#include "page/staged_take.h"
#include "platform/child_process.h"
#include "platform/free_memory.h"
#include "platform/listening_socket.h"
#include "platform/replace_file.h"

namespace kiosk::page {

namespace {

constexpr const char* cookie_name = "velkorand_page";
// Room for the form's other fields and the multipart framing around the file.
constexpr std::size_t form_overhead = std::size_t{64} << 10;
// Every other form is a button or a password.
constexpr std::size_t small_form_cap = std::size_t{16} << 10;
constexpr std::size_t log_bytes = std::size_t{512} << 10;
constexpr std::size_t log_lines = 300;
// The whole log of a start, for a download: a day's is a few megabytes.
constexpr std::size_t journal_bytes = std::size_t{64} << 20;
constexpr std::chrono::seconds command_time_limit{60};

std::mutex log_mutex;

// A line in the journal (standard error); never a password.
void log_line(const std::string& line) {
    const std::lock_guard lock(log_mutex);
    std::cerr << "velkorand-page: " << line << std::endl;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

std::string last_lines(const std::string& text, std::size_t count) {
    std::size_t start = text.size();
    if (start > 0 && text[start - 1] == '\n') {
        --start;
    }
    for (std::size_t found = 0; start > 0; --start) {
        if (text[start - 1] == '\n' && ++found == count) {
            break;
        }
    }
    return text.substr(start);
}

std::string last_line(const std::string& text) {
    std::string line = last_lines(text, 1);
    while (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    return line;
}

void send_html(httplib::Response& response, int status, const std::string& html) {
    response.status = status;
    response.set_content(html, "text/html; charset=utf-8");
}

void refuse(httplib::Response& response, int status, const std::string& title,
            const std::string& text) {
    send_html(response, status, message_view(title, text));
}

void see_other(httplib::Response& response, const std::string& where) {
    response.set_redirect(where, 303);
}

// A field of a form of buttons (urlencoded; an upload's fields are read as they arrive).
std::string form_value(const httplib::Request& request, const std::string& name) {
    return request.has_param(name) ? request.get_param_value(name) : std::string();
}

std::optional<std::string> read_whole(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return std::move(bytes).str();
}

std::string seconds_text(std::chrono::seconds time) {
    return std::to_string(time.count()) + (time.count() == 1 ? " second" : " seconds");
}

std::string too_large_text(const OperatorFile& file) {
    const std::string name(file.name);
    return "This " + name + " is larger than the " + size_text(file.upload_cap) +
           " the page takes; the kiosk keeps the " + name + " it has.";
}

// The body's length as its Content-Length gives it; nothing when that is no number.
std::optional<std::uint64_t> declared_length(const httplib::Request& request) {
    const std::string text = request.get_header_value("Content-Length");
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return length;
}

// The upload route's file: "/files/NAME" for one of the files the page writes.
const OperatorFile* upload_target(const std::string& path) {
    constexpr std::string_view prefix = "/files/";
    if (!path.starts_with(prefix)) {
        return nullptr;
    }
    const OperatorFile* file = operator_file_named(std::string_view(path).substr(prefix.size()));
    return file != nullptr && file->upload_cap > 0 ? file : nullptr;
}

}  // namespace

PageServer::PageServer(PageOptions options)
    : options_(std::move(options)),
      server_(std::make_unique<httplib::Server>()),
      sessions_(options_.idle_limit),
      reports_(options_.files),
      screen_pictures_(options_.screen_socket.empty()
                           ? nullptr
                           : std::make_unique<ScreenPictures>(options_.screen_socket)) {
    httplib::Server& server = *server_;
    // The largest body read at all; each route's own cap is checked before the body is read.
    server.set_payload_max_length(largest_upload_cap() + form_overhead);
    // One request a connection: after a refusal made before the body was read, the connection
    // ends rather than reading what follows as another request.
    server.set_keep_alive_max_count(1);
    // Not the library's own, which lets another process listen on the page's port beside it.
    server.set_socket_options(set_listening_socket_options);
    server.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            // Nothing of the page is shown inside another site's, cached, or taken for another
            // type.
            response.set_header("Cache-Control", "no-store");
            response.set_header("X-Content-Type-Options", "nosniff");
            response.set_header("X-Frame-Options", "DENY");
            response.set_header("Referrer-Policy", "same-origin");
            response.set_header("Content-Security-Policy",
                                "default-src 'none'; style-src 'self'; script-src 'self'; "
                                "img-src 'self' blob:; connect-src 'self'; form-action 'self'; "
                                "frame-ancestors 'none'; base-uri 'none'");
            return refused_before_reading(request, response)
                       ? httplib::Server::HandlerResponse::Handled
                       : httplib::Server::HandlerResponse::Unhandled;
        });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty()) {
            send_html(response, response.status,
                      message_view("Not here", "The page has nothing at this address (HTTP " +
                                                   std::to_string(response.status) + ")."));
        }
    });

    server.Get("/style.css", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(style_sheet, "text/css; charset=utf-8");
    });
    server.Get("/page.js", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(page_script, "text/javascript; charset=utf-8");
    });
    server.Get("/screen.png", [this](const httplib::Request& request, httplib::Response& response) {
        if (!caller(request)) {
            see_other(response, "/login");
        } else if (!screen_pictures_) {
            response.status = 404;
            response.set_content("This page was not given a way to take a picture of the screen.",
                                 "text/plain; charset=utf-8");
        } else {
            send_screen_picture(response);
        }
    });
    server.Get("/", [this](const httplib::Request& request, httplib::Response& response) {
        if (const auto who = caller(request)) {
            show_status(*who, response);
        } else {
            see_other(response, "/login");
        }
    });
    server.Get("/login", [this](const httplib::Request& request, httplib::Response& response) {
        if (caller(request)) {
            see_other(response, "/");
        } else {
            send_html(response, 200, login_view(read_machine_facts().name, ""));
        }
    });
    server.Post("/login", [this](const httplib::Request& request, httplib::Response& response) {
        log_in(request, response);
    });
    server.Post("/logout", [this](const httplib::Request& request, httplib::Response& response) {
        if (const auto who = authorised(request, response, form_value(request, "token"))) {
            sessions_.close(who->id);
            response.set_header("Set-Cookie", std::string(cookie_name) +
                                                  "=; Path=/; Max-Age=0; HttpOnly; "
                                                  "SameSite=Strict");
            log_line("logged out from " + request.remote_addr);
            see_other(response, "/login");
        }
    });
    server.Get("/logo.png", [this](const httplib::Request& request, httplib::Response& response) {
        if (!caller(request)) {
            see_other(response, "/login");
            return;
        }
        send_file(*operator_file_named("brevolt.png"), response, false);
    });
    server.Get(R"(/files/([^/]+))",
               [this](const httplib::Request& request, httplib::Response& response) {
                   if (!caller(request)) {
                       see_other(response, "/login");
                       return;
                   }
                   // The request only chooses among the list's names; its text goes no further.
                   const std::string name = request.matches[1].str();
                   if (const OperatorFile* file = operator_file_named(name)) {
                       send_file(*file, response, true);
                   } else if (name == room_certificate_name(options_.files)) {
                       send_download(name, "application/x-pem-file", response);
                   } else {
                       refuse(response, 404, "Not one of the operator's files",
                              "The page gives only in.txt, brevolt.png, room.txt, kiosk.txt and "
                              "the CA certificate room.txt names.");
                   }
               });
    server.Post(R"(/files/([^/]+))",
                [this](const httplib::Request& request, httplib::Response& response,
                       const httplib::ContentReader& content_reader) {
                    check_upload(request, response, content_reader);
                });
    server.Post(R"(/files/([^/]+)/take)",
                [this](const httplib::Request& request, httplib::Response& response) {
                    take_upload(request, response);
                });
    server.Post(R"(/files/([^/]+)/cancel)", [this](const httplib::Request& request,
                                                   httplib::Response& response) {
        if (const auto who = authorised(request, response, form_value(request, "token"))) {
            sessions_.drop_held(who->id);
            const OperatorFile* file = operator_file_named(request.matches[1].str());
            if (file != nullptr) {
                sessions_.set_notice(who->id,
                                     "The kiosk keeps the " + std::string(file->name) + " it has.");
            }
            see_other(response, "/");
        }
    });
    server.Post(
        "/restart-kiosk", [this](const httplib::Request& request, httplib::Response& response) {
            if (const auto who = authorised(request, response, form_value(request, "token"))) {
                restart_kiosk(*who, request.remote_addr, "asked for on the page");
                see_other(response, "/");
            }
        });
    server.Get("/restart-machine", [this](const httplib::Request& request,
                                          httplib::Response& response) {
        const auto who = caller(request);
        if (!who) {
            see_other(response, "/login");
        } else if (options_.restart_machine.empty()) {
            see_other(response, "/");
        } else {
            send_html(response, 200, restart_machine_view(read_machine_facts().name, who->token));
        }
    });
    server.Get("/journal.txt", [this](const httplib::Request& request,
                                      httplib::Response& response) {
        if (!caller(request)) {
            see_other(response, "/login");
            return;
        }
        if (options_.journal.empty()) {
            refuse(response, 404, "No log here", "This page was not given the machine's log.");
            return;
        }
        const ChildResult result = run_program(options_.journal, journal_bytes, command_time_limit);
        std::string name = read_machine_facts().name;
        std::erase_if(name, [](char character) {
            return !std::isalnum(static_cast<unsigned char>(character)) && character != '-';
        });
        response.set_header("Content-Disposition",
                            "attachment; filename=\"journal-" + name + ".txt\"");
        response.set_content(result.output, "text/plain; charset=utf-8");
    });
    server.Post(
        "/restart-machine", [this](const httplib::Request& request, httplib::Response& response) {
            const auto who = authorised(request, response, form_value(request, "token"));
            if (!who) {
                return;
            }
            if (options_.restart_machine.empty()) {
                refuse(response, 404, "No restart here",
                       "This page was not given a way to restart the machine.");
                return;
            }
            log_line("restarting the machine, asked for from " + request.remote_addr);
            const ChildResult result =
                run_program(options_.restart_machine, log_bytes, command_time_limit);
            if (result.status != 0) {
                refuse(response, 500, "The machine did not restart", last_line(result.output));
                return;
            }
            send_html(response, 200,
                      message_view("The machine restarts",
                                   "The page comes back once the machine has started, "
                                   "in a minute or two."));
        });

    // The files' checks start before any page asks, so that the first finds the large ones done
    // too; but only once the kiosk is on the screen, as a million records' check would slow the
    // kiosk's own start beside it.
    first_checks_ = std::jthread([this](const std::stop_token& stop) {
        wait_for_kiosk_shown(stop);
        for (const OperatorFile& file : operator_files()) {
            if (stop.stop_requested()) {
                return;
            }
            file_on_disk(file);
        }
    });
}

PageServer::~PageServer() = default;

void PageServer::wait_for_kiosk_shown(const std::stop_token& stop) const {
    if (options_.shown_file.empty()) {
        return;
    }
    // A kiosk that never shows must not keep the files unchecked: the page then shows why.
    constexpr auto longest = std::chrono::minutes(2);
    const auto given_up = std::chrono::steady_clock::now() + longest;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    std::error_code error;
    while (!std::filesystem::exists(options_.shown_file, error) &&
           std::chrono::steady_clock::now() < given_up) {
        wake.wait_for(lock, stop, std::chrono::seconds(1), [] { return false; });
        if (stop.stop_requested()) {
            return;
        }
    }
}

bool PageServer::bind() {
    return server_->bind_to_port(options_.listen_address, options_.port);
}

void PageServer::run() {
    server_->listen_after_bind();
}

void PageServer::stop() {
    server_->stop();
}

std::optional<PageServer::Caller> PageServer::caller(const httplib::Request& request) {
    const std::string id = cookie_value(request.get_header_value("Cookie"), cookie_name);
    if (id.empty()) {
        return std::nullopt;
    }
    const auto token = sessions_.token(id, Clock::now());
    if (!token) {
        return std::nullopt;
    }
    return Caller{id, *token};
}

std::optional<PageServer::Caller> PageServer::authorised(const httplib::Request& request,
                                                         httplib::Response& response,
                                                         const std::string& given_token) {
    auto who = caller(request);
    if (!who) {
        refuse(response, 403, "Logged out",
               "Your session has ended: log in again, then do it once more.");
        return std::nullopt;
    }
    if (!same_secret(given_token, who->token)) {
        log_line("refused " + request.path + " from " + request.remote_addr +
                 ": the form's token is not the session's");
        refuse(response, 403, "Refused",
               "This form is not from the page as it stands: go back to the page and try "
               "again.");
        return std::nullopt;
    }
    return who;
}

// Refusals made on the request's headers alone, before its body is read: a method the page has
// no use for, a POST from another site, and a body larger than its route takes, which then is
// never read whole.
bool PageServer::refused_before_reading(const httplib::Request& request,
                                        httplib::Response& response) {
    if (request.method == "GET" || request.method == "HEAD") {
        return false;
    }
    // Any other method would have its body read before the page found it has no such route.
    if (request.method != "POST") {
        response.set_header("Connection", "close");
        response.set_header("Allow", "GET, HEAD, POST");
        refuse(response, 405, "Refused", "The page answers only its own pages and forms.");
        return true;
    }
    if (!from_this_page(request.get_header_value("Host"), request.get_header_value("Origin"),
                        request.get_header_value("Referer"))) {
        log_line("refused " + request.path + " from " + request.remote_addr +
                 ": sent from another site");
        response.set_header("Connection", "close");
        refuse(response, 403, "Refused", "The page takes its forms only from itself.");
        return true;
    }
    if (!request.has_header("Content-Length")) {
        response.set_header("Connection", "close");
        refuse(response, 411, "Refused", "A form must say its length.");
        return true;
    }
    const auto declared = declared_length(request);
    if (!declared) {
        response.set_header("Connection", "close");
        refuse(response, 400, "Refused", "A form must say its length.");
        return true;
    }
    const std::uint64_t length = *declared;
    const OperatorFile* upload = upload_target(request.path);
    if (upload != nullptr && !caller(request)) {
        response.set_header("Connection", "close");
        refuse(response, 403, "Logged out", "Your session has ended: log in again.");
        return true;
    }
    const std::size_t cap = upload != nullptr ? upload->upload_cap + form_overhead : small_form_cap;
    if (length > cap) {
        log_line("refused " + request.path + " from " + request.remote_addr + ": " +
                 std::to_string(length) + " bytes, more than the " + std::to_string(cap) +
                 " it takes");
        response.set_header("Connection", "close");
        refuse(response, 413, "Too large",
               upload != nullptr ? too_large_text(*upload)
                                 : std::string("That form is larger than any of the page's."));
        return true;
    }
    return false;
}

void PageServer::log_in(const httplib::Request& request, httplib::Response& response) {
    const std::string& address = request.remote_addr;
    const std::string machine = read_machine_facts().name;
    const auto wait = throttle_.wait_left(address, Clock::now());
    if (wait.count() > 0) {
        log_line("refused a login from " + address + ": it must wait after wrong passwords");
        send_html(response, 429,
                  login_view(machine, "Too many wrong passwords from your address: try again in " +
                                          seconds_text(wait) + "."));
        return;
    }
    if (same_secret(form_value(request, "password"), options_.password)) {
        throttle_.succeeded(address);
        const Sessions::Opened session = sessions_.open(Clock::now());
        response.set_header("Set-Cookie", std::string(cookie_name) + '=' + session.id +
                                              "; Path=/; HttpOnly; SameSite=Strict");
        log_line("logged in from " + address);
        see_other(response, "/");
        return;
    }
    const auto next_try = throttle_.failed(address, Clock::now());
    log_line("wrong password from " + address);
    // The answer itself is slowed by the first second of the wait, so that a person who typed
    // wrong once may type again at once.
    const auto held = std::min<std::chrono::seconds>(next_try, std::chrono::seconds(1));
    std::this_thread::sleep_for(held);
    const auto left = next_try - held;
    send_html(response, 403,
              login_view(machine, left.count() > 0 ? "Wrong password. Wait " + seconds_text(left) +
                                                         " before the next try."
                                                   : std::string("Wrong password.")));
}

FileOnDisk PageServer::file_on_disk(const OperatorFile& file) {
    FileOnDisk entry;
    entry.file = &file;
    const auto path = options_.files / file.name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return entry;
    }
    entry.present = true;
    entry.size = std::filesystem::file_size(path, error);
    const auto modified = std::filesystem::last_write_time(path, error);
    entry.modified = local_time_text(std::chrono::file_clock::to_sys(modified));
    entry.report = reports_.report(file, FileStamp{entry.size, modified}, entry.checking);
    return entry;
}

void PageServer::show_status(const Caller& caller, httplib::Response& response) {
    StatusView view;
    view.version = KIOSK_VERSION_TEXT;
    view.machine = read_machine_facts();
    if (!options_.shown_file.empty()) {
        view.screen.known = true;
        std::error_code error;
        const auto shown = std::filesystem::last_write_time(options_.shown_file, error);
        if (!error) {
            const auto since = std::chrono::file_clock::to_sys(shown);
            view.screen.since = local_time_text(since);
            view.screen.for_how_long = std::max(std::chrono::duration_cast<std::chrono::seconds>(
                                                    std::chrono::system_clock::now() - since),
                                                std::chrono::seconds(0));
        }
    }
    for (const OperatorFile& file : operator_files()) {
        view.files.push_back(file_on_disk(file));
    }
    view.room_certificate = room_certificate_name(options_.files);
    // The commands at once, each on a thread of its own: the page waits for the slowest alone.
    const auto started = [](const std::vector<std::string>& command) {
        return std::async(std::launch::async, [&command] {
            return run_program(command, log_bytes, command_time_limit);
        });
    };
    std::optional<std::future<ChildResult>> broker_lines;
    if (!options_.broker_log.empty()) {
        broker_lines = started(options_.broker_log);
    }
    std::vector<std::future<ChildResult>> logs;
    for (const auto& command : options_.logs) {
        logs.push_back(started(command));
    }
    view.settings_applied = settings_lines(options_.settings_applied);
    view.settings_refused = settings_lines(options_.settings_refused);
    if (broker_lines) {
        const ChildResult result = broker_lines->get();
        view.broker = result.status == 0
                          ? broker_state(result.output)
                          : BrokerState{BrokerLink::unknown, last_line(result.output)};
    }
    for (std::size_t index = 0; index < logs.size(); ++index) {
        view.logs.push_back(
            {joined(options_.logs[index]), last_lines(logs[index].get().output, log_lines)});
    }
    if (screen_pictures_) {
        view.picture.shown = true;
        view.picture.every = options_.picture_every;
        view.picture.last_problem = screen_pictures_->last_problem();
    }
    view.can_restart_kiosk = !options_.restart_kiosk.empty();
    view.can_restart_machine = !options_.restart_machine.empty();
    view.can_download_journal = !options_.journal.empty();
    view.notice = sessions_.take_notice(caller.id);
    view.token = caller.token;
    send_html(response, 200, status_view(view));
}

void PageServer::send_screen_picture(httplib::Response& response) {
    const ScreenPicture picture = screen_pictures_->take();
    if (picture.png.empty()) {
        response.status = 503;
        response.set_content("The picture cannot be had: " + picture.problem + '.',
                             "text/plain; charset=utf-8");
        return;
    }
    response.set_content(picture.png, "image/png");
}

void PageServer::send_file(const OperatorFile& file, httplib::Response& response,
                           bool as_download) {
    if (as_download) {
        send_download(std::string(file.name), std::string(file.content_type), response);
        return;
    }
    const auto bytes = read_whole(options_.files / file.name);
    if (!bytes) {
        refuse(response, 404, "Not on this machine",
               "There is no " + std::string(file.name) + " on this machine.");
        return;
    }
    response.set_content(*bytes, std::string(file.content_type));
}

void PageServer::send_download(const std::string& name, const std::string& content_type,
                               httplib::Response& response) {
    const auto bytes = read_whole(options_.files / name);
    if (!bytes) {
        refuse(response, 404, "Not on this machine", "There is no " + name + " on this machine.");
        return;
    }
    response.set_header("Content-Disposition", "attachment; filename=\"" + name + '"');
    response.set_content(*bytes, content_type);
}

// The file is received straight into the memory it is held in, not first into the request: a
// data file of a million records is 85 MB.
void PageServer::check_upload(const httplib::Request& request, httplib::Response& response,
                              const httplib::ContentReader& content_reader) {
    const OperatorFile* file = upload_target(request.path);
    if (file == nullptr) {
        refuse(response, 404, "Not one of the operator's files",
               "The page takes only in.txt, brevolt.png and room.txt.");
        return;
    }
    if (!request.is_multipart_form_data()) {
        refuse(response, 400, "No file", "A file is sent with the page's own form.");
        return;
    }
    // A file sent again takes the place of the one held before: both at once would be twice the
    // memory.
    if (const auto sender = caller(request)) {
        sessions_.drop_held(sender->id);
    }
    constexpr std::size_t token_length = 64;
    std::string token;
    BulkString bytes;
    // Room for the whole file at once: grown step by step, a large one would briefly take
    // twice its size.
    bytes.reserve(static_cast<std::size_t>(declared_length(request).value_or(0)));
    std::string part;
    int files = 0;
    bool too_large = false;
    const bool read = content_reader(
        [&](const httplib::MultipartFormData& header) {
            part = header.name;
            files += part == "file" ? 1 : 0;
            return files <= 1;
        },
        [&](const char* data, std::size_t length) {
            if (part == "token" && token.size() <= token_length) {
                // One more than a token holds: a longer one never matches.
                token.append(data, std::min(length, token_length + 1 - token.size()));
            } else if (part == "file") {
                // The length said only that the form fits; the file itself is held to its cap.
                if (bytes.size() + length > file->upload_cap) {
                    too_large = true;
                    return false;
                }
                bytes.append(data, length);
            }
            return true;
        });
    const auto who = authorised(request, response, token);
    if (!who) {
        return;
    }
    if (too_large) {
        log_line("refused a " + std::string(file->name) + " from " + request.remote_addr +
                 ": more than the " + std::to_string(file->upload_cap) + " bytes it takes");
        response.set_header("Connection", "close");
        refuse(response, 413, "Too large", too_large_text(*file));
        return;
    }
    if (!read || files != 1) {
        refuse(response, 400, "No file", "Choose one file, then press the button.");
        return;
    }
    const FileReport report = check_file(file->kind, bytes);
    return_free_memory();
    log_line("checked a " + std::string(file->name) + " of " + std::to_string(bytes.size()) +
             " bytes from " + request.remote_addr + ": " + report.summary);
    const std::uintmax_t size = bytes.size();
    if (report.usable) {
        sessions_.hold(who->id, HeldUpload{std::string(file->name), std::move(bytes), report});
    } else {
        sessions_.drop_held(who->id);
    }
    send_html(response, 200, check_view(*file, size, report, who->token));
}

void PageServer::take_upload(const httplib::Request& request, httplib::Response& response) {
    const auto who = authorised(request, response, form_value(request, "token"));
    if (!who) {
        return;
    }
    const OperatorFile* file = operator_file_named(request.matches[1].str());
    const auto held = file != nullptr ? sessions_.take_held(who->id, file->name) : std::nullopt;
    if (!held) {
        sessions_.set_notice(who->id, "Nothing was taken: send the file again.");
        see_other(response, "/");
        return;
    }
    const std::string name(file->name);
    const std::string_view bytes(held->bytes.data(), held->bytes.size());
    std::string problem;
    {
        const std::lock_guard lock(write_mutex_);
        if (!options_.take_socket.empty()) {
            problem = take_through_service(options_.staged, options_.take_socket, name, bytes);
        } else {
            try {
                replace_file(options_.files, name, bytes);
            } catch (const std::exception& error) {
                problem = error.what();
            }
        }
    }
    if (!problem.empty()) {
        log_line("could not write " + name + ": " + problem);
        sessions_.set_notice(
            who->id,
            "The kiosk keeps its " + name + ": writing the new one failed (" + problem + ").",
            true);
        see_other(response, "/");
        return;
    }
    log_line("wrote a new " + name + " of " + std::to_string(held->bytes.size()) +
             " bytes, sent from " + request.remote_addr);
    // What was found in it stands for the file now in place, which need not be read again.
    const auto path = options_.files / name;
    std::error_code error;
    const FileStamp stamp{std::filesystem::file_size(path, error),
                          std::filesystem::last_write_time(path, error)};
    if (!error) {
        reports_.remember(*file, stamp, held->report);
    }
    sessions_.set_notice(who->id, "The new " + name + " is in place.");
    restart_kiosk(*who, request.remote_addr, "for the new " + name);
    see_other(response, "/");
}

void PageServer::restart_kiosk(const Caller& who, const std::string& address,
                               const std::string& why) {
    const std::string done = sessions_.take_notice(who.id).text;
    const std::string before = done.empty() ? "" : done + ' ';
    if (options_.restart_kiosk.empty()) {
        sessions_.set_notice(who.id, before + "The kiosk reads it when it starts again.");
        return;
    }
    log_line("starting the kiosk again " + why + ", from " + address);
    const ChildResult result = run_program(options_.restart_kiosk, log_bytes, command_time_limit);
    if (result.status == 0) {
        sessions_.set_notice(who.id, before + "The kiosk starts again.");
    } else {
        sessions_.set_notice(
            who.id, before + "Starting the kiosk again failed: " + last_line(result.output), true);
    }
}

}  // namespace kiosk::page
