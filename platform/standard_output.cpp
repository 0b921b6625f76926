/*
 * On Windows a null or invalid standard handle counts as nowhere; on other platforms the answer is
 * always false.
 */
#include "platform/standard_output.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kiosk {

#ifdef _WIN32

bool standard_output_goes_nowhere() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    return output == nullptr || output == INVALID_HANDLE_VALUE;
}

#else

bool standard_output_goes_nowhere() {
    return false;
}

#endif

}  // namespace kiosk
