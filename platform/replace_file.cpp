#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace kiosk {

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// A descriptor closed with its owner.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    int get() const { return descriptor_; }
    // Closes now, so that a failing close (a full disk on some file systems) is seen.
    void close(const std::string& what) {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        if (::close(descriptor) != 0) {
            fail(what);
        }
    }

private:
    int descriptor_;
};

}  // namespace

void replace_file(const std::filesystem::path& folder, std::string_view name,
                  std::string_view bytes) {
    const Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0) {
        fail("opening " + folder.string());
    }
    const std::string target(name);
    const std::string beside = target + ".new";
    mode_t mode = 0644;
    struct stat old {};
    if (::fstatat(directory.get(), target.c_str(), &old, 0) == 0) {
        mode = old.st_mode & 07777;
    }
    Descriptor file(::openat(directory.get(), beside.c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode));
    if (file.get() < 0) {
        fail("creating " + beside);
    }
    try {
        // The umask must not narrow the old file's mode.
        if (::fchmod(file.get(), mode) != 0) {
            fail("setting the mode of " + beside);
        }
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t step =
                ::write(file.get(), bytes.data() + written, bytes.size() - written);
            if (step < 0) {
                if (errno == EINTR) {
                    continue;
                }
                fail("writing " + beside);
            }
            written += static_cast<std::size_t>(step);
        }
        if (::fsync(file.get()) != 0) {
            fail("flushing " + beside);
        }
        file.close("closing " + beside);
        if (::renameat(directory.get(), beside.c_str(), directory.get(), target.c_str()) != 0) {
            fail("renaming " + beside + " to " + target);
        }
    } catch (...) {
        ::unlinkat(directory.get(), beside.c_str(), 0);
        throw;
    }
    if (::fsync(directory.get()) != 0) {
        fail("flushing the folder of " + target);
    }
}

}  // namespace kiosk
