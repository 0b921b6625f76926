#include <exception>
#include <iostream>
#include <optional>

#include "app/application_gui.h"
#include "app/data_preload.h"
#include "app/log.h"
#include "app/log_file.h"
#include "app/options.h"
#include "platform/command_line.h"
#include "ui/tk/errors.h"
#include "ui/tk/toolkit.h"

int main(int argc, char** argv) {
    // Without standard output, as on Windows when the kiosk is started from the Start menu, the
    // log goes into a file the operator can find.
    const auto log_file = kiosk::log_file_if_no_output();
    // A mistyped option is said, and the kiosk starts as without it.
    const kiosk::CommandLine command_line =
        kiosk::read_command_line(kiosk::command_line_arguments(argc, argv));
    for (const std::string& argument : command_line.unknown) {
        kiosk::log_line(kiosk::unknown_option_line(argument));
    }
    // The data file is looked up first, so that a large one is read while the toolkit starts.
    kiosk::DataPreload data_file(kiosk::ApplicationGUI::resource_path("in.txt"));
    std::optional<kiosk::tk::Toolkit> toolkit;
    try {
        toolkit.emplace(argv[0]);
    } catch (const kiosk::tk::StartError& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    try {
        kiosk::ApplicationGUI app(kiosk::tk::Window(*toolkit, "."), std::move(data_file),
                                  command_line.options);
        toolkit->run_main_loop();
    } catch (const std::exception& error) {
        // Only a fault of the program itself gets here: the loaders absorb their own failures.
        std::cerr << error.what() << std::endl;
        return 1;
    }
    return 0;
}
