#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "page/broker_state.h"
#include "page/file_check.h"
#include "page/operator_files.h"
#include "page/sessions.h"
#include "platform/machine_facts.h"

namespace kiosk::page {

// One of the operator's files as it stands in the folder.
struct FileOnDisk {
    const OperatorFile* file = nullptr;
    bool present = false;
    std::uintmax_t size = 0;
    std::string modified;              // local time
    std::optional<FileReport> report;  // for the files the kiosk reads
    bool checking = false;             // the report is still being made
};

struct LogExcerpt {
    std::string title;
    std::string lines;
};

// Whether the kiosk is on the screen, and since when, where the page is told.
struct ScreenState {
    bool known = false;
    std::optional<std::string> since;  // local time; nothing: not on the screen now
    std::chrono::seconds for_how_long{0};
};

// The picture of the screen, where the page can take one: itself its own request.
struct PictureState {
    bool shown = false;
    std::chrono::seconds every{5};  // a new one while the page is open
    std::string last_problem;       // why the last picture could not be had
};

struct StatusView {
    std::string version;
    ScreenState screen;
    PictureState picture;
    std::optional<BrokerState> broker;  // where the page is given the kiosk's lines about it
    MachineFacts machine;
    // The machine's settings as applied and those it could not use, where the page is told.
    std::optional<std::vector<std::string>> settings_applied;
    std::optional<std::vector<std::string>> settings_refused;
    std::vector<FileOnDisk> files;                // in the order of operator_files()
    std::optional<std::string> room_certificate;  // its name in the operator's folder
    std::vector<LogExcerpt> logs;
    bool can_restart_kiosk = false;
    bool can_restart_machine = false;
    bool can_download_journal = false;
    Notice notice;
    std::string token;
};

// A size as an operator reads it: bytes, KiB or MiB.
std::string size_text(std::uintmax_t bytes);

std::string login_view(const std::string& machine_name, const std::string& problem);
std::string status_view(const StatusView& view);
// What the page found in a file the operator sent, and the choice to take it or keep the old.
std::string check_view(const OperatorFile& file, std::uintmax_t size, const FileReport& report,
                       const std::string& token);
// The question before the machine is restarted, which takes the kiosk off the screen.
std::string restart_machine_view(const std::string& machine_name, const std::string& token);
std::string message_view(const std::string& title, const std::string& text);

}  // namespace kiosk::page
