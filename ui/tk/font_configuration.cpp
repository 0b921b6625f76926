#include "ui/tk/font_configuration.h"

#if defined(KIOSK_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace kiosk::tk {

void load_font_configuration() {
#if defined(KIOSK_HAVE_FONTCONFIG)
    FcInit();
#endif
}

}  // namespace kiosk::tk
