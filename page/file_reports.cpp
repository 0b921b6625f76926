#include "page/file_reports.h"

#include <algorithm>

#include "platform/free_memory.h"
#include "platform/input_file.h"

namespace kiosk::page {

FileReports::FileReports(std::filesystem::path folder)
    : folder_(std::move(folder)),
      checker_([this](std::stop_token stop) { check_in_turn(std::move(stop)); }) {}

FileReports::~FileReports() {
    checker_.request_stop();
    wake_.notify_all();
}

FileReport FileReports::check_on_disk(const OperatorFile& file) const {
    FileReport report;
    try {
        report = check_file(file.kind, InputFile(folder_ / file.name).read_all());
    } catch (const FileError& error) {
        report = {false, "The page cannot read it: " + std::string(error.what()) + '.', {}, 0};
    }
    // A million records' check leaves over a hundred megabytes free but held.
    return_free_memory();
    return report;
}

std::optional<FileReport> FileReports::report(const OperatorFile& file, FileStamp stamp,
                                              bool& checking) {
    checking = false;
    if (file.kind == FileKind::card_settings) {
        return std::nullopt;
    }
    {
        const std::lock_guard lock(mutex_);
        const auto found = entries_.find(file.name);
        if (found != entries_.end() && found->second.stamp == stamp) {
            checking = !found->second.report;
            return found->second.report;
        }
        if (stamp.size >= large_file) {
            entries_.insert_or_assign(std::string(file.name), Entry{stamp, std::nullopt});
            if (std::find(waiting_.begin(), waiting_.end(), &file) == waiting_.end()) {
                waiting_.push_back(&file);
            }
            wake_.notify_all();
            checking = true;
            return std::nullopt;
        }
    }
    FileReport found = check_on_disk(file);
    remember(file, stamp, found);
    return found;
}

void FileReports::remember(const OperatorFile& file, FileStamp stamp, FileReport report) {
    const std::lock_guard lock(mutex_);
    entries_.insert_or_assign(std::string(file.name), Entry{stamp, std::move(report)});
}

void FileReports::check_in_turn(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (wake_.wait(lock, stop, [&] { return !waiting_.empty(); })) {
        const OperatorFile* file = waiting_.front();
        waiting_.erase(waiting_.begin());
        const auto asked = entries_.find(file->name);
        const FileStamp stamp = asked->second.stamp;
        lock.unlock();
        std::error_code error;
        const auto path = folder_ / file->name;
        const FileStamp now{std::filesystem::file_size(path, error),
                            std::filesystem::last_write_time(path, error)};
        // A file changed while it waited is checked again when a page asks for it.
        std::optional<FileReport> found;
        if (!error && now == stamp) {
            found = check_on_disk(*file);
        }
        lock.lock();
        const auto entry = entries_.find(file->name);
        if (entry != entries_.end() && entry->second.stamp == stamp) {
            if (found) {
                entry->second.report = std::move(found);
            } else {
                entries_.erase(entry);
            }
        }
    }
}

}  // namespace kiosk::page
