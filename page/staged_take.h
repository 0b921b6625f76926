#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/socket_exchange.h"

namespace kiosk::page {

// What the service that puts a staged file in place said: empty when its answer's last line is
// `taken`, else its answer as it gave it, or why there was none.
std::string take_problem(const SocketAnswer& answer);

// Puts `bytes` in place as the machine's file NAME through the service at `socket`, where the
// page may not write that file itself (the card's FAT partition): written whole into
// `staged`/NAME, the service sent the line `NAME`, and the staged copy removed after its answer.
// Empty when the file is in place; else the problem, the old file then kept.
std::string take_through_service(const std::filesystem::path& staged,
                                 const std::filesystem::path& socket, std::string_view name,
                                 std::string_view bytes);

// The service checks the file and writes it whole to the card, a large data file in a minute.
inline constexpr std::size_t take_answer_cap = std::size_t{64} << 10;
inline constexpr std::chrono::seconds take_time_limit{60};

}  // namespace kiosk::page
