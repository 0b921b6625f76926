/*
 * Hands a file to a service in two steps: the bytes are written to the staged folder, then the
 * name is sent over the socket. The answer comes back as an empty string for success or as text
 * for the operator.
 */
#include "page/staged_take.h"

#include <exception>

#include "platform/replace_file.h"

namespace kiosk::page {

namespace {

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    // For " taken\n" the first kept character is at 1 and the last at 5, so 5 are copied.
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

}  // namespace

std::string take_problem(const SocketAnswer& answer) {
    if (!answer.answered) {
        return "the service that puts it in place did not answer: " + answer.problem;
    }
    const std::string text = trimmed(answer.bytes);
    if (text.empty()) {
        return "the service that puts it in place gave no answer";
    }
    // The last line alone decides: "checked\ntaken" is a success, "taken\nfailed" is returned
    // whole as the problem.
    const auto last_line_start = text.find_last_of("\n");
    return trimmed(text.substr(last_line_start == std::string::npos ? 0 : last_line_start + 1)) ==
                   "taken"
               ? std::string()
               : text;
}

std::string take_through_service(const std::filesystem::path& staged,
                                 const std::filesystem::path& socket, std::string_view name,
                                 std::string_view bytes) {
    try {
        replace_file(staged, name, bytes);
    } catch (const std::exception& error) {
        return std::string("it could not be put aside for the service: ") + error.what();
    }
    const std::string problem = take_problem(
        exchange_over_socket(socket, std::string(name) + '\n', take_answer_cap, take_time_limit));
    // The staged folder is in memory (under /run): a large data file left there would hold it.
    std::error_code ignored;
    // With an error_code a failed removal does not throw, so the service's answer is still
    // returned.
    std::filesystem::remove(staged / name, ignored);
    return problem;
}

}  // namespace kiosk::page
