#include "ui/logo_image.h"

#include "platform/input_file.h"
#include "ui/image_scaling.h"
#include "ui/png_decoder.h"

namespace kiosk {

RgbaImage read_logo_image(const std::filesystem::path& path, int width, int height) {
    return scale_lanczos3(decode_png(InputFile(path).read_all()), width, height);
}

}  // namespace kiosk
