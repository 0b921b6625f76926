#include "app/resource_location.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace kiosk {
namespace {

using testing::TempFolder;

#ifdef _WIN32

TEST(ResourceLocation, UsesTheProgramsFolderWhenItCarriesTheToolkitsLibrary) {
    TempFolder package;
    std::filesystem::create_directories(package.path() / "lib/tcl8.6");
    const ResourceBase base =
        choose_resource_base(package.path() / "velkorand-kiosk.exe", "C:/somewhere/else");
    EXPECT_TRUE(base.from_package);
    EXPECT_EQ(base.folder, package.path());
}

TEST(ResourceLocation, UsesTheWorkingDirectoryOutsideAPackage) {
    TempFolder tree;
    std::filesystem::create_directories(tree.path() / "build/lib");
    const std::optional<std::filesystem::path> executables[] = {
        std::nullopt,
        tree.path() / "build/velkorand-kiosk.exe",  // lib/ without the toolkit's library
    };
    for (const auto& executable : executables) {
        const ResourceBase base = choose_resource_base(executable, "C:/Escaperoom");
        EXPECT_FALSE(base.from_package) << executable.value_or("none");
        EXPECT_EQ(base.folder, "C:/Escaperoom") << executable.value_or("none");
    }
}

#else

TEST(ResourceLocation, UsesThePackageFolderWhenTheProgramStandsInAPackage) {
    TempFolder package;
    std::filesystem::create_directories(package.path() / "bin");
    std::filesystem::create_directories(package.path() / "share/velkorand-kiosk");
    const ResourceBase base =
        choose_resource_base(package.path() / "bin/velkorand-kiosk", "/somewhere/else");
    EXPECT_TRUE(base.from_package);
    EXPECT_EQ(base.folder, package.path() / "share/velkorand-kiosk");
}

TEST(ResourceLocation, UsesTheWorkingDirectoryOutsideAPackage) {
    TempFolder tree;
    std::filesystem::create_directories(tree.path() / "bin");
    std::filesystem::create_directories(tree.path() / "build/share/velkorand-kiosk");
    const std::optional<std::filesystem::path> executables[] = {
        std::nullopt,
        tree.path() / "bin/velkorand-kiosk",    // bin/ without the resource folder
        tree.path() / "build/velkorand-kiosk",  // resource folder, but not in bin/
    };
    for (const auto& executable : executables) {
        const ResourceBase base = choose_resource_base(executable, "/home/player/kiosk");
        EXPECT_FALSE(base.from_package) << executable.value_or("none");
        EXPECT_EQ(base.folder, "/home/player/kiosk") << executable.value_or("none");
    }
}

#endif

}  // namespace
}  // namespace kiosk
