/*
 * Builds small PNG files in memory and damages them in controlled ways. encode_png lets libspng
 * write a valid file from a description; the other two functions then edit the finished bytes in
 * place, relying on the PNG layout of an 8-byte signature followed by chunks of length, type, data
 * and checksum. Errors come out as std::runtime_error.
 */
#include "test_png.h"

#include <spng.h>
#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace kiosk::testing {
namespace {

void check(int status) {
    if (status != 0) {
        throw std::runtime_error(spng_strerror(status));
    }
}

// Writes the most significant byte first, as PNG numbers are stored: 300 becomes 00 00 01 2C. The
// four bytes must already exist in the string.
void put_u32(std::string& png, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        png[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
    }
}

}  // namespace

std::string encode_png(const PngDescription& png) {
    const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context(spng_ctx_new(SPNG_CTX_ENCODER),
                                                                 spng_ctx_free);
    check(spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1));
    spng_ihdr header{static_cast<std::uint32_t>(png.width),
                     static_cast<std::uint32_t>(png.height),
                     static_cast<std::uint8_t>(png.bit_depth),
                     static_cast<std::uint8_t>(png.color_type),
                     0,
                     0,
                     static_cast<std::uint8_t>(png.interlaced ? 1 : 0)};
    check(spng_set_ihdr(context.get(), &header));
    if (!png.palette_rgb.empty()) {
        spng_plte palette{};
        // Three bytes make one colour, so 6 bytes give 2 entries.
        palette.n_entries = static_cast<std::uint32_t>(png.palette_rgb.size() / 3);
        for (std::uint32_t i = 0; i < palette.n_entries; ++i) {
            palette.entries[i] = {png.palette_rgb[3 * i], png.palette_rgb[3 * i + 1],
                                  png.palette_rgb[3 * i + 2], 0};
        }
        check(spng_set_plte(context.get(), &palette));
    }
    if (!png.palette_alpha.empty()) {
        spng_trns transparency{};
        transparency.n_type3_entries = static_cast<std::uint32_t>(png.palette_alpha.size());
        for (std::size_t i = 0; i < png.palette_alpha.size(); ++i) {
            transparency.type3_alpha[i] = png.palette_alpha[i];
        }
        check(spng_set_trns(context.get(), &transparency));
    }
    // SPNG_FMT_PNG takes the pixels in the layout the header describes, so their size must fit
    // width, height, colour type and depth. Finalizing adds the closing chunk.
    check(spng_encode_image(context.get(), png.pixels.data(), png.pixels.size(), SPNG_FMT_PNG,
                            SPNG_ENCODE_FINALIZE));
    std::size_t size = 0;
    int error = 0;
    // The caller owns the buffer libspng hands over and releases it with free.
    const std::unique_ptr<void, void (*)(void*)> buffer(
        spng_get_png_buffer(context.get(), &size, &error), std::free);
    check(error);
    return std::string(static_cast<const char*>(buffer.get()), size);
}

void corrupt_checksum(std::string& png, const std::string& chunk_type, int which) {
    std::size_t found = std::string::npos;
    std::size_t at = 8;
    int index = 0;
    while (at + 8 <= png.size()) {
        const auto length =
            (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at])) << 24) |
            (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16) |
            (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8) |
            static_cast<unsigned char>(png[at + 3]);
        // A negative which lets each match replace the one before, so the last chunk of the type
        // wins. Otherwise index counts matches only: 1 picks the second.
        if (png.compare(at + 4, 4, chunk_type) == 0 && (which < 0 || index++ == which)) {
            found = at + 8 + length;
        }
        // Length, type and checksum take 4 bytes each on top of the data.
        at += 12 + length;
    }
    if (found == std::string::npos) {
        throw std::runtime_error("no chunk " + chunk_type);
    }
    // Flipping bits guarantees a different value, whatever the byte was.
    png[found] = static_cast<char>(png[found] ^ 0x5A);
}

void set_header_size(std::string& png, std::uint32_t width, std::uint32_t height) {
    put_u32(png, 16, width);
    put_u32(png, 20, height);
    // The checksum covers the type at 12 and the 13 header bytes after it, 17 in all, and is
    // stored at 29. It is computed after both sizes are in place.
    const auto* header = reinterpret_cast<const Bytef*>(png.data() + 12);
    put_u32(png, 29, static_cast<std::uint32_t>(crc32(0, header, 17)));
}

}  // namespace kiosk::testing
