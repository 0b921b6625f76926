#include "page/request_guard.h"

#include <algorithm>
#include <cctype>

namespace kiosk::page {

namespace {

bool same_text_ignoring_case(std::string_view left, std::string_view right) {
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

bool from_this_page(std::string_view host, std::string_view origin, std::string_view referer) {
    if (host.empty()) {
        return false;
    }
    constexpr std::string_view scheme = "http://";
    if (!origin.empty()) {
        return origin.starts_with(scheme) &&
               same_text_ignoring_case(origin.substr(scheme.size()), host);
    }
    if (!referer.starts_with(scheme)) {
        return false;
    }
    const std::string_view rest = referer.substr(scheme.size());
    const std::string_view referer_host = rest.substr(0, rest.find('/'));
    // Only a path may follow the host: "http://kiosk.local.other.example/" is another site.
    return rest.size() > referer_host.size() && same_text_ignoring_case(referer_host, host);
}

bool same_secret(std::string_view given, std::string_view expected) {
    if (given.size() != expected.size() || expected.empty()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t at = 0; at < expected.size(); ++at) {
        difference |= static_cast<unsigned char>(given[at] ^ expected[at]);
    }
    return difference == 0;
}

std::string cookie_value(std::string_view cookie_header, std::string_view name) {
    while (!cookie_header.empty()) {
        const auto end = cookie_header.find(';');
        const std::string_view pair = trimmed(cookie_header.substr(0, end));
        const auto equals = pair.find('=');
        if (equals != std::string_view::npos && trimmed(pair.substr(0, equals)) == name) {
            return std::string(trimmed(pair.substr(equals + 1)));
        }
        if (end == std::string_view::npos) {
            break;
        }
        cookie_header.remove_prefix(end + 1);
    }
    return {};
}

}  // namespace kiosk::page
