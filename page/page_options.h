#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace kiosk::page {

// How the page is run, from its command line; the password from a file or the environment,
// never the command line, which every account on the machine can read.
struct PageOptions {
    std::string listen_address = "0.0.0.0";
    int port = 80;
    std::string password;                    // empty: the page stays off
    std::filesystem::path files;             // the folder of the operator's files
    std::vector<std::string> restart_kiosk;  // a program and its arguments; none: no button
    std::vector<std::string> restart_machine;
    std::vector<std::vector<std::string>> logs;  // each prints log lines, the newest last
    std::vector<std::string> journal;            // prints the whole log of this start
    std::filesystem::path shown_file;            // made by the kiosk once it is on the screen
    std::filesystem::path screen_socket;         // answers each connection with a PNG of the screen
    std::chrono::seconds picture_every{5};       // a new picture while the page is open
    // Where the machine's own files are not the page's to write: a confirmed upload is put in
    // `staged`, and the service at `take_socket` puts it in place.
    std::filesystem::path staged;
    std::filesystem::path take_socket;
    // The machine's settings as it applied them, and the lines of them it could not use.
    std::filesystem::path settings_applied;
    std::filesystem::path settings_refused;
    std::vector<std::string> broker_log;  // prints the kiosk's lines about the room's broker
    std::chrono::seconds idle_limit{30 * 60};
};

class OptionsError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The environment variable that may hold the password.
inline constexpr const char* password_variable = "VELKORAND_PAGE_PASSWORD";

// Reads the arguments after the program's name. `password_from_environment` is the value of
// password_variable, or nullptr. Throws OptionsError saying what is wrong.
PageOptions parse_page_options(const std::vector<std::string>& arguments,
                               const char* password_from_environment);

extern const char* const page_usage;

}  // namespace kiosk::page
