#include "page/file_check.h"

#include <exception>

#include "check/data_check.h"
#include "data/data_file.h"
#include "room/room_settings.h"
#include "ui/logo_image.h"
#include "ui/png_decoder.h"

namespace kiosk::page {

namespace {

void add_finding(FileReport& report, std::string line) {
    if (report.findings.size() < listed_findings) {
        report.findings.push_back(std::move(line));
    } else {
        ++report.more_findings;
    }
}

std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

FileReport check_data(BulkString bytes) {
    const DataCheck check = check_data_file(std::move(bytes));
    FileReport report;
    report.usable = check.record_count > 0;
    for (const Finding& finding : check.findings) {
        std::string place;
        if (finding.line > 0) {
            place = "line " + std::to_string(finding.line);
            if (finding.column) {
                place += ", column " + std::to_string(*finding.column);
            }
            place += ": ";
        }
        add_finding(report, place + finding.message);
    }
    report.summary =
        counted(check.record_count, "record", "records") + ", read as " + check.encoding + ", " +
        (check.findings.empty() ? std::string("no findings")
                                : counted(check.findings.size(), "finding", "findings")) +
        (report.usable ? "." : ": no player can find anything in it.");
    return report;
}

FileReport check_logo(std::string_view bytes) {
    FileReport report;
    try {
        const RgbaImage picture = decode_png(bytes);
        report.usable = true;
        report.summary = "A PNG picture of " + std::to_string(picture.width) + " by " +
                         std::to_string(picture.height) + " pixels, which the kiosk scales to " +
                         std::to_string(logo_width) + " by " + std::to_string(logo_height) +
                         " on a screen of 96 DPI.";
    } catch (const std::exception& error) {
        report.summary = "The kiosk cannot show it: " + std::string(error.what()) + '.';
    }
    return report;
}

FileReport check_room(BulkString bytes) {
    const DecodedDataFile decoded = decode_data_file(std::move(bytes));
    const room::RoomSettingsRead read =
        room::parse_room_settings(std::string_view(decoded.text.data(), decoded.text.size()));
    FileReport report;
    for (const std::string& problem : read.problems) {
        add_finding(report, problem);
    }
    report.usable = read.problems.empty();
    if (!report.usable) {
        report.summary =
            "The kiosk will not use it: " + counted(read.problems.size(), "problem", "problems") +
            '.';
    } else if (read.settings) {
        report.summary = "The kiosk connects to the room's " + room::describe(*read.settings) + '.';
    } else {
        report.summary = "No broker: every setting is left out, so the kiosk plays on its own.";
    }
    return report;
}

}  // namespace

FileReport check_file(FileKind kind, BulkString bytes) {
    switch (kind) {
        case FileKind::data:
            return check_data(std::move(bytes));
        case FileKind::logo:
            return check_logo(std::string_view(bytes.data(), bytes.size()));
        case FileKind::room:
            return check_room(std::move(bytes));
        case FileKind::card_settings:
            break;
    }
    return {};
}

}  // namespace kiosk::page
