/*
 * Turns the answer of a screen service into a PNG or a sentence saying why there is none, and lets
 * callers close together share one result. take() holds taking_ during the whole exchange but
 * last_mutex_ just to copy last_, so last_problem() can answer meanwhile. Where both are held,
 * taking_ is locked first.
 */
#include "page/screen_picture.h"

#include <algorithm>
#include <string_view>

namespace kiosk::page {

namespace {

constexpr std::string_view png_signature = "\x89PNG\r\n\x1a\n";

// The start of an answer that is no picture, as plain ASCII text (whatever its bytes were): a
// service's message says what failed.
std::string first_line(const std::string& bytes) {
    // Without a newline find gives npos, so the minimum is 200 and substr stops at the end of
    // shorter text.
    std::string line = bytes.substr(0, std::min<std::size_t>(bytes.find('\n'), 200));
    for (char& character : line) {
        const auto code = static_cast<unsigned char>(character);
        if (code < 0x20 || code >= 0x7f) {
            character = ' ';
        }
    }
    return line;
}

}  // namespace

ScreenPicture screen_picture_from(const SocketAnswer& answer) {
    ScreenPicture picture;
    picture.taken = std::chrono::steady_clock::now();
    if (!answer.answered) {
        picture.problem = answer.problem;
    } else if (answer.bytes.empty()) {
        picture.problem = "the screen's service gave no picture (is the kiosk's session running?)";
    } else if (!answer.bytes.starts_with(png_signature)) {
        picture.problem = "the screen's service gave no PNG picture: " + first_line(answer.bytes);
    } else {
        picture.png = answer.bytes;
    }
    return picture;
}

ScreenPictures::ScreenPictures(std::filesystem::path socket) : socket_(std::move(socket)) {}

ScreenPicture ScreenPictures::take() {
    const std::lock_guard taking(taking_);
    {
        const std::lock_guard lock(last_mutex_);
        // A caller that waited on taking_ finds the result just stored, a failure included.
        // Without taken_once_ the default time could pass for a recent picture.
        if (taken_once_ && std::chrono::steady_clock::now() - last_.taken < shared_for) {
            return last_;
        }
    }
    ScreenPicture picture = screen_picture_from(exchange_over_socket(socket_, "", cap, time_limit));
    const std::lock_guard lock(last_mutex_);
    last_ = picture;
    taken_once_ = true;
    return picture;
}

std::string ScreenPictures::last_problem() {
    const std::lock_guard lock(last_mutex_);
    return last_.problem;
}

}  // namespace kiosk::page
