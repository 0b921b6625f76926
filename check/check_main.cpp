// velkorand-check: tells an operator, before the game, what the kiosk will make of a data file.
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "check/data_check.h"
#include "platform/command_line.h"
#include "platform/input_file.h"
#include "platform/path_text.h"

namespace {

constexpr int clean_status = 0;
constexpr int findings_status = 1;
constexpr int unreadable_status = 2;

constexpr std::string_view usage = R"(Usage: velkorand-check [FILE]

Reads FILE (default: in.txt in the working directory) the way the Velkorand kiosk reads its
data file and reports what the kiosk will make of it: the encoding, the number of records,
lines it skips, records no player can find, and texts that may not be meant as they stand.
Each finding is a line FILE:LINE: message, which editors can jump to.

Exit status: 0 no findings, 1 findings, 2 the file cannot be read.
)";

void print(std::ostream& out, const std::string& file, const kiosk::Finding& finding) {
    out << file << ':';
    if (finding.line > 0) {
        out << finding.line << ':';
    }
    if (finding.column) {
        out << *finding.column << ':';
    }
    out << ' ' << finding.message << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = kiosk::command_line_arguments(argc, argv);
    if (arguments.size() > 1) {
        std::cerr << "velkorand-check: one data file at most\n\n" << usage;
        return unreadable_status;
    }
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::cout << usage;
        return clean_status;
    }
    const std::string file = arguments.empty() ? "in.txt" : arguments[0];
    try {
        const kiosk::DataCheck check =
            kiosk::check_data_file(kiosk::InputFile(kiosk::path_from_utf8(file)).read_all());
        std::cout << file << ": encoding " << check.encoding << '\n';
        for (const auto& finding : check.findings) {
            print(std::cout, file, finding);
        }
        const auto count = check.findings.size();
        std::cout << file << ": " << check.record_count
                  << (check.record_count == 1 ? " record, " : " records, ")
                  << (count == 0 ? "no" : std::to_string(count))
                  << (count == 1 ? " finding\n" : " findings\n");
        return count == 0 ? clean_status : findings_status;
    } catch (const std::exception& error) {
        std::cerr << "velkorand-check: cannot read " << file << ": " << error.what() << '\n';
        return unreadable_status;
    }
}
