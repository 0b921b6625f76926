#include "ui/logo_image.h"

#include "platform/input_file.h"
#include "ui/image_scaling.h"
#include "ui/png_decoder.h"

namespace kiosk {

RgbaImage read_logo_picture(const std::filesystem::path& path) {
    return decode_png(InputFile(path).read_all());
}

RgbaImage scale_logo(const RgbaImage& picture, const DisplayScale& scale) {
    return scale_lanczos3(picture, scale(logo_width), scale(logo_height));
}

}  // namespace kiosk
