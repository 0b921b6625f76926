#include "app/resource_location.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/package_folder.h"
#include "temp_folder.h"

namespace kiosk {
namespace {

using testing::TempFolder;

void write_file(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "# a script\n";
}

#ifdef _WIN32

TEST(ResourceLocation, UsesTheProgramsFolderWhenItCarriesTheToolkitsLibrary) {
    TempFolder package;
    write_file(package.path() / "lib/tcl8.6/init.tcl");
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

TEST(ResourceLocation, FindsTheToolkitsScriptsOnlyWhereThePackageCarriesThem) {
    TempFolder package;
    EXPECT_EQ(package_library_folder(package.path() / "velkorand-kiosk.exe"), std::nullopt);
    std::filesystem::create_directories(package.path() / "lib/tcl8.6");
    EXPECT_EQ(package_library_folder(package.path() / "velkorand-kiosk.exe"), std::nullopt);
    write_file(package.path() / "lib/tcl8.6/init.tcl");
    EXPECT_EQ(package_library_folder(package.path() / "velkorand-kiosk.exe"),
              package.path() / "lib");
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

// A portable package carries the toolkit's scripts in lib/ beside bin/; a system's lib/tcl8.6,
// as Debian's /usr/lib/tcl8.6, may hold only the toolkit's build settings.
TEST(ResourceLocation, FindsTheToolkitsScriptsOnlyWhereThePackageCarriesThem) {
    TempFolder package;
    const auto program = package.path() / "bin/velkorand-kiosk";
    write_file(package.path() / "lib/tcl8.6/tclConfig.sh");
    EXPECT_EQ(package_library_folder(program), std::nullopt);
    write_file(package.path() / "lib/tcl8.6/init.tcl");
    EXPECT_EQ(package_library_folder(program), package.path() / "lib");
    EXPECT_EQ(package_library_folder(package.path() / "build/velkorand-kiosk"), std::nullopt);
}

#endif

}  // namespace
}  // namespace kiosk
