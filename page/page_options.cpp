#include "page/page_options.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>

namespace kiosk::page {

const char* const page_usage = R"(Usage: velkorand-page --files=FOLDER [OPTION]...

Serves the kiosk machine's own page: its status, its log, and the operator's files, which it
checks as the kiosk reads them before it takes them. Without a password it stays off.

  --files=FOLDER            the folder of in.txt, brevolt.png, room.txt (and kiosk.txt)
  --password-file=FILE      the password, the file's first line; or in the environment
                            variable VELKORAND_PAGE_PASSWORD
  --listen=ADDRESS          the address to listen on (default 0.0.0.0: every one)
  --port=PORT               the port (default 80)
  --idle-minutes=N          a session ends after N minutes without a request (default 30)
  --restart-kiosk=COMMAND   starts the kiosk again, e.g. after a file is taken
  --restart-machine=COMMAND restarts the machine
  --log=COMMAND             prints log lines, the newest last; may be given more than once
  --journal=COMMAND         prints the whole log of this start, offered as a download
  --shown-file=FILE         the file the kiosk makes once it is on the screen (the session's
                            VELKORAND_KIOSK_SHOWN_FILE), for the time it has been there
  --screen-socket=PATH      a Unix socket whose every connection answers with a PNG picture of
                            the screen, shown on the status
  --picture-every=SECONDS   a new picture while the status is open, every SECONDS (default 5)
  --staged=FOLDER           with --take-socket: where the machine's files are not the page's to
  --take-socket=PATH        write, a confirmed upload is put in FOLDER, and the service at the
                            Unix socket PATH, sent its name, puts it in place
  --settings-applied=FILE   the machine's settings as applied, a NAME=value line each
  --settings-refused=FILE   the lines of the machine's settings that could not be used
  --broker-log=COMMAND      prints the kiosk's lines about the room's broker, the newest last,
                            for whether the kiosk is connected to it

A COMMAND is a program and its arguments separated by spaces, run without a shell.
)";

namespace {

std::vector<std::string> words(std::string_view command) {
    std::vector<std::string> found;
    std::istringstream stream{std::string(command)};
    std::string word;
    while (stream >> word) {
        found.push_back(word);
    }
    if (found.empty()) {
        throw OptionsError("an empty command");
    }
    return found;
}

long number(std::string_view text, long least, long most, std::string_view option) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least || value > most) {
        throw OptionsError(std::string(option) + " must be a number from " + std::to_string(least) +
                           " to " + std::to_string(most));
    }
    return value;
}

std::string first_line_of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw OptionsError("cannot read the password file " + path);
    }
    std::string line;
    std::getline(file, line);
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

}  // namespace

PageOptions parse_page_options(const std::vector<std::string>& arguments,
                               const char* password_from_environment) {
    PageOptions options;
    bool password_file_given = false;
    for (const std::string& argument : arguments) {
        const auto equals = argument.find('=');
        const std::string_view key = std::string_view(argument).substr(0, equals);
        if (equals == std::string::npos) {
            throw OptionsError("unknown option " + argument);
        }
        const std::string value = argument.substr(equals + 1);
        if (key == "--files") {
            options.files = value;
        } else if (key == "--password-file") {
            options.password = first_line_of(value);
            password_file_given = true;
        } else if (key == "--listen") {
            options.listen_address = value;
        } else if (key == "--port") {
            options.port = static_cast<int>(number(value, 1, 65535, key));
        } else if (key == "--idle-minutes") {
            options.idle_limit = std::chrono::minutes(number(value, 1, 24 * 60, key));
        } else if (key == "--restart-kiosk") {
            options.restart_kiosk = words(value);
        } else if (key == "--restart-machine") {
            options.restart_machine = words(value);
        } else if (key == "--log") {
            options.logs.push_back(words(value));
        } else if (key == "--journal") {
            options.journal = words(value);
        } else if (key == "--shown-file") {
            options.shown_file = value;
        } else if (key == "--screen-socket") {
            options.screen_socket = value;
        } else if (key == "--picture-every") {
            options.picture_every = std::chrono::seconds(number(value, 1, 3600, key));
        } else if (key == "--staged") {
            options.staged = value;
        } else if (key == "--take-socket") {
            options.take_socket = value;
        } else if (key == "--settings-applied") {
            options.settings_applied = value;
        } else if (key == "--settings-refused") {
            options.settings_refused = value;
        } else if (key == "--broker-log") {
            options.broker_log = words(value);
        } else {
            throw OptionsError("unknown option " + argument);
        }
    }
    if (!password_file_given && password_from_environment != nullptr) {
        options.password = password_from_environment;
    }
    if (options.files.empty()) {
        throw OptionsError("--files=FOLDER is needed");
    }
    if (options.staged.empty() != options.take_socket.empty()) {
        throw OptionsError("--staged=FOLDER and --take-socket=PATH go together");
    }
    return options;
}

}  // namespace kiosk::page
