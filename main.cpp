#include <exception>
#include <iostream>
#include <memory>
#include <optional>

#include "app/application_gui.h"
#include "app/data_preload.h"
#include "app/logo_preload.h"
#include "app/resource_location.h"
#include "ui/tk/errors.h"
#include "ui/tk/toolkit.h"

int main(int /*argc*/, char** argv) {
    // A large data file is read while the toolkit starts, the logo while it loads its scripts.
    const auto resources = kiosk::current_resource_base().folder;
    auto data_preload = kiosk::DataPreload::start_if_large(resources / "in.txt");
    std::unique_ptr<kiosk::LogoPreload> logo_preload;
    std::optional<kiosk::tk::Toolkit> toolkit;
    try {
        toolkit.emplace(argv[0], [&] {
            logo_preload = std::make_unique<kiosk::LogoPreload>(resources / "brevolt.png");
        });
    } catch (const kiosk::tk::StartError& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    try {
        kiosk::ApplicationGUI app(kiosk::tk::Window(*toolkit, "."), std::move(data_preload),
                                  std::move(logo_preload));
        toolkit->run_main_loop();
    } catch (const std::exception& error) {
        // Only a fault of the program itself gets here: the loaders absorb their own failures.
        std::cerr << error.what() << std::endl;
        return 1;
    }
    return 0;
}
