#include "ui/tk/picture_type.h"

#include <X11/Xutil.h>
#include <tcl.h>
#include <tk.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/tk/evaluate_words.h"
#include "ui/tk/value.h"

namespace kiosk::tk {
namespace {

constexpr const char* type_name = "picture";

// Where a true-colour visual with 8-bit channels keeps red, green and blue in a pixel value.
struct ChannelShifts {
    int red;
    int green;
    int blue;
};

std::optional<int> byte_channel_shift(unsigned long mask) {
    if (mask == 0) {
        return std::nullopt;
    }
    const int shift = std::countr_zero(mask);
    return (mask >> shift) == 0xff ? std::optional(shift) : std::nullopt;
}

std::optional<ChannelShifts> channel_shifts(const Visual* visual) {
    if (visual->c_class != TrueColor) {
        return std::nullopt;
    }
    const auto red = byte_channel_shift(visual->red_mask);
    const auto green = byte_channel_shift(visual->green_mask);
    const auto blue = byte_channel_shift(visual->blue_mask);
    if (!red || !green || !blue) {
        return std::nullopt;
    }
    return ChannelShifts{*red, *green, *blue};
}

struct PictureInstance;

struct PictureModel {
    PictureModel(Tcl_Interp* owner, Tk_ImageMaster tk_master) : interp(owner), master(tk_master) {}

    Tcl_Interp* interp;
    Tk_ImageMaster master;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    bool opaque = true;
    // Those shown through a photo image, which gets the pixels too.
    std::vector<PictureInstance*> photo_instances;
};

// The picture in one window.
struct PictureInstance {
    PictureInstance(PictureModel* picture, Tk_Window shown_in)
        : model(picture), window(shown_in), shifts(channel_shifts(Tk_Visual(shown_in))) {}

    PictureModel* model;
    Tk_Window window;
    std::optional<ChannelShifts> shifts;
    GC gc = nullptr;
    // Other visuals: a photo image of the instance's own.
    std::string photo_name;
    Tk_Image photo = nullptr;
};

void set_result(Tcl_Interp* interp, const std::string& message) {
    Tcl_SetObjResult(interp, Value(message).get());
}

int put_photo_block(Tcl_Interp* interp, const std::string& photo_name, const PictureModel& model) {
    Tk_PhotoHandle photo = Tk_FindPhoto(interp, photo_name.c_str());
    if (photo == nullptr) {
        set_result(interp, "no photo image named \"" + photo_name + "\"");
        return TCL_ERROR;
    }
    if (model.width == 0 || model.height == 0) {
        return TCL_OK;
    }
    Tk_PhotoImageBlock block{};
    block.pixelPtr = const_cast<unsigned char*>(model.rgba.data());  // Tk only reads from it
    block.width = model.width;
    block.height = model.height;
    block.pitch = model.width * 4;
    block.pixelSize = 4;
    block.offset[0] = 0;
    block.offset[1] = 1;
    block.offset[2] = 2;
    block.offset[3] = 3;
    return Tk_PhotoPutBlock(interp, photo, &block, 0, 0, model.width, model.height,
                            TK_PHOTO_COMPOSITE_SET);
}

// The photo image repaints through the picture's own change notice.
void ignore_photo_change(ClientData, int, int, int, int, int, int) {}

void show_through_photo(PictureInstance& instance) {
    Tcl_Interp* interp = instance.model->interp;
    // Tk asks for the picture in the middle of a widget's command, whose result this keeps.
    Tcl_InterpState widget_result = Tcl_SaveInterpState(interp, TCL_OK);
    if (evaluate_words(interp, {"image", "create", "photo"}) == TCL_OK) {
        instance.photo_name = Value::adopt(Tcl_GetObjResult(interp)).text();
    }
    Tcl_RestoreInterpState(interp, widget_result);
    if (instance.photo_name.empty()) {
        return;  // the picture then stays empty in this window
    }
    widget_result = Tcl_SaveInterpState(interp, TCL_OK);
    if (put_photo_block(interp, instance.photo_name, *instance.model) == TCL_OK) {
        instance.photo = Tk_GetImage(interp, instance.window, instance.photo_name.c_str(),
                                     ignore_photo_change, nullptr);
    }
    Tcl_RestoreInterpState(interp, widget_result);
    if (instance.photo == nullptr) {
        Tk_DeleteImage(interp, instance.photo_name.c_str());
        return;
    }
    instance.model->photo_instances.push_back(&instance);
}

int create_picture(Tcl_Interp* interp, const char*, int objc, Tcl_Obj* const*, const Tk_ImageType*,
                   Tk_ImageMaster master, ClientData* model_data) {
    if (objc != 0) {
        set_result(interp, "picture images take no options");
        return TCL_ERROR;
    }
    *model_data = new PictureModel(interp, master);
    return TCL_OK;
}

ClientData get_picture(Tk_Window window, ClientData model_data) {
    auto* model = static_cast<PictureModel*>(model_data);
    auto* instance = new PictureInstance(model, window);
    if (instance->shifts) {
        XGCValues values{};
        instance->gc = Tk_GetGC(window, 0, &values);
    } else {
        show_through_photo(*instance);
    }
    return instance;
}

struct XImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using XImagePointer = std::unique_ptr<XImage, XImageDeleter>;

// What the widget has drawn so far, which partly transparent pixels are blended over.
XImagePointer read_back(Display* display, Drawable drawable, int x, int y, int width, int height) {
    // A region reaching past the drawable is an X error; the handler keeps it from Tk's report.
    Tk_ErrorHandler handler = Tk_CreateErrorHandler(display, -1, -1, -1, nullptr, nullptr);
    XImagePointer image(XGetImage(display, drawable, x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap));
    Tk_DeleteErrorHandler(handler);
    return image;
}

XImagePointer blank_image(Display* display, Tk_Window window, int width, int height) {
    XImagePointer image(XCreateImage(
        display, Tk_Visual(window), static_cast<unsigned>(Tk_Depth(window)), ZPixmap, 0, nullptr,
        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0));
    if (image) {
        // XDestroyImage frees the pixels with free().
        image->data = static_cast<char*>(std::calloc(
            static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height), 1));
        if (image->data == nullptr) {
            image.reset();
        }
    }
    return image;
}

unsigned long blend(unsigned long below, unsigned long above, unsigned long alpha) {
    return (below * (255 - alpha) + above * alpha) / 255;
}

void draw_true_colour(const PictureInstance& instance, Display* display, Drawable drawable,
                      int image_x, int image_y, int width, int height, int drawable_x,
                      int drawable_y) {
    const PictureModel& model = *instance.model;
    const ChannelShifts& shifts = *instance.shifts;
    XImagePointer target;
    if (!model.opaque) {
        target = read_back(display, drawable, drawable_x, drawable_y, width, height);
    }
    if (!target) {
        target = blank_image(display, instance.window, width, height);
    }
    if (!target) {
        return;
    }
    for (int row = 0; row < height; ++row) {
        const unsigned char* pixel =
            model.rgba.data() +
            (static_cast<std::size_t>(image_y + row) * static_cast<std::size_t>(model.width) +
             static_cast<std::size_t>(image_x)) *
                4;
        for (int column = 0; column < width; ++column, pixel += 4) {
            const unsigned alpha = pixel[3];
            if (alpha == 0) {
                continue;
            }
            unsigned long red = pixel[0];
            unsigned long green = pixel[1];
            unsigned long blue = pixel[2];
            if (alpha != 255) {
                const unsigned long below = XGetPixel(target.get(), column, row);
                red = blend((below >> shifts.red) & 0xff, pixel[0], alpha);
                green = blend((below >> shifts.green) & 0xff, pixel[1], alpha);
                blue = blend((below >> shifts.blue) & 0xff, pixel[2], alpha);
            }
            XPutPixel(target.get(), column, row,
                      red << shifts.red | green << shifts.green | blue << shifts.blue);
        }
    }
    XPutImage(display, drawable, instance.gc, target.get(), 0, 0, drawable_x, drawable_y,
              static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void display_picture(ClientData instance_data, Display* display, Drawable drawable, int image_x,
                     int image_y, int width, int height, int drawable_x, int drawable_y) {
    const auto* instance = static_cast<PictureInstance*>(instance_data);
    if (instance->photo != nullptr) {
        Tk_RedrawImage(instance->photo, image_x, image_y, width, height, drawable, drawable_x,
                       drawable_y);
    } else if (instance->gc != nullptr) {
        draw_true_colour(*instance, display, drawable, image_x, image_y, width, height, drawable_x,
                         drawable_y);
    }
}

void free_picture(ClientData instance_data, Display* display) {
    auto* instance = static_cast<PictureInstance*>(instance_data);
    if (instance->gc != nullptr) {
        Tk_FreeGC(display, instance->gc);
    }
    if (instance->photo != nullptr) {
        auto& shown = instance->model->photo_instances;
        shown.erase(std::remove(shown.begin(), shown.end(), instance), shown.end());
        Tk_FreeImage(instance->photo);
        Tk_DeleteImage(instance->model->interp, instance->photo_name.c_str());
    }
    delete instance;
}

void delete_picture(ClientData model_data) {
    delete static_cast<PictureModel*>(model_data);
}

const Tk_ImageType picture_type = {
    type_name,      create_picture, get_picture, display_picture, free_picture,
    delete_picture, nullptr,        nullptr,     nullptr,
};

}  // namespace

void register_picture_type() {
    // Tk keeps its image types per thread.
    thread_local bool registered = false;
    if (!registered) {
        Tk_CreateImageType(&picture_type);
        registered = true;
    }
}

int put_picture_pixels(Tcl_Interp* interp, const char* name, int width, int height,
                       const unsigned char* rgba) {
    const Tk_ImageType* type = nullptr;
    auto* model = static_cast<PictureModel*>(Tk_GetImageMasterData(interp, name, &type));
    if (model == nullptr || type == nullptr || std::strcmp(type->name, type_name) != 0) {
        set_result(interp, std::string("no picture image named \"") + name + "\"");
        return TCL_ERROR;
    }
    if (width < 0 || height < 0) {
        set_result(interp, "a picture cannot be " + std::to_string(width) + "x" +
                               std::to_string(height) + " pixels");
        return TCL_ERROR;
    }
    const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    model->rgba.assign(rgba, rgba + size);
    model->width = width;
    model->height = height;
    model->opaque = true;
    for (std::size_t alpha = 3; alpha < size; alpha += 4) {
        model->opaque = model->opaque && model->rgba[alpha] == 255;
    }
    for (const PictureInstance* instance : model->photo_instances) {
        if (put_photo_block(interp, instance->photo_name, *model) != TCL_OK) {
            return TCL_ERROR;
        }
    }
    Tk_ImageChanged(model->master, 0, 0, width, height, width, height);
    return TCL_OK;
}

}  // namespace kiosk::tk
