#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "page/file_check.h"
#include "page/operator_files.h"

namespace kiosk::page {

// Which version of a file on disk a report is of.
struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;

    bool operator==(const FileStamp&) const = default;
};

// What each of the operator's files in the folder was found to hold, kept while the file is
// unchanged. A large file is checked on a thread of its own, so that no page waits the seconds
// a data file of a million records takes (half a minute on a Raspberry Pi under emulation); a
// small one at once. Safe to use from several threads.
class FileReports {
public:
    explicit FileReports(std::filesystem::path folder);
    FileReports(const FileReports&) = delete;
    FileReports& operator=(const FileReports&) = delete;
    ~FileReports();

    // The report of the file as it is now (nothing when it is not there or not checked by the
    // page); `checking` is set instead when a large file's check is still under way.
    std::optional<FileReport> report(const OperatorFile& file, FileStamp stamp, bool& checking);
    // A report found before the file was written, for the file as it stands now.
    void remember(const OperatorFile& file, FileStamp stamp, FileReport report);

    // Files from this size on are checked on the thread.
    static constexpr std::uintmax_t large_file = std::uintmax_t{1} << 20;

private:
    struct Entry {
        FileStamp stamp;
        std::optional<FileReport> report;  // nothing while its check is under way
    };
    FileReport check_on_disk(const OperatorFile& file) const;
    void check_in_turn(std::stop_token stop);

    std::filesystem::path folder_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::map<std::string, Entry, std::less<>> entries_;
    std::vector<const OperatorFile*> waiting_;
    std::jthread checker_;  // last: it ends before what it uses
};

}  // namespace kiosk::page
