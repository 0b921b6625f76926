#pragma once

struct Tcl_Interp;

namespace kiosk::tk {

// Tk's image type "picture": fixed straight RGBA pixels. On a true-colour window with 8-bit
// channels they are turned into pixel values straight from the visual's masks; a photo image
// would first ask the X server for 256 colours, one round trip each, before it is first shown.
// Partly transparent pixels are blended over what the widget drew beneath them, as a photo
// image does. On any other visual the pixels are shown through a photo image of their own.
// `image create picture` makes one without pixels; put_picture_pixels gives it its pixels.

// Makes the type known to Tk; does so once however often it is called.
void register_picture_type();

// Copies `width` x `height` straight RGBA pixels, rows from the top, into the picture image
// `name`. A standard Tcl result: TCL_ERROR with the reason in the interpreter's result when
// there is no picture image of that name, the size is negative or Tk cannot take the pixels.
int put_picture_pixels(Tcl_Interp* interp, const char* name, int width, int height,
                       const unsigned char* rgba);

}  // namespace kiosk::tk
