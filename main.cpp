#include <exception>
#include <iostream>
#include <memory>
#include <optional>

#include "app/application_gui.h"
#include "app/data_preload.h"
#include "app/resource_location.h"
#include "ui/tk/errors.h"
#include "ui/tk/toolkit.h"

int main(int /*argc*/, char** argv) {
    // A large data file is read while the toolkit starts.
    auto preload =
        kiosk::DataPreload::start_if_large(kiosk::current_resource_base().folder / "in.txt");
    std::optional<kiosk::tk::Toolkit> toolkit;
    try {
        toolkit.emplace(argv[0]);
    } catch (const kiosk::tk::StartError& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    try {
        kiosk::ApplicationGUI app(kiosk::tk::Window(*toolkit, "."), std::move(preload));
        toolkit->run_main_loop();
    } catch (const std::exception& error) {
        // Only a fault of the program itself gets here: the loaders absorb their own failures.
        std::cerr << error.what() << std::endl;
        return 1;
    }
    return 0;
}
