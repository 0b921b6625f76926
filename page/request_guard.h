#pragma once

#include <string>
#include <string_view>

namespace kiosk::page {

// Whether a POST was sent by the page itself rather than by a page of another site: its Origin,
// or without one its Referer, names the host the browser sent it to (`host`, the Host header).
// A request with neither is refused, as browsers send at least one with every form.
bool from_this_page(std::string_view host, std::string_view origin, std::string_view referer);

// Compares two secrets in a time that does not tell how much of them matched.
bool same_secret(std::string_view given, std::string_view expected);

// The value of cookie `name` in a Cookie header; empty when it has none.
std::string cookie_value(std::string_view cookie_header, std::string_view name);

}  // namespace kiosk::page
