#include "platform/atomic_file.h"

#include <algorithm>
#include <random>
#include <string>
#include <type_traits>

namespace strevo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view part_mark = ".part";

// "<digits>" or "<digits>-<digits>", the process's and a random number (older saves wrote
// digits only), possibly followed by the temporary file's own temporary file, as the
// spreadsheet library writes one: "<name>.part1-2.part1-3".
bool is_temporary_tail(std::string_view tail) {
    while (true) {
        const size_t next = tail.find(part_mark);
        const std::string_view number = tail.substr(0, next);
        const bool numbers_only = std::all_of(number.begin(), number.end(), [](char c) {
            return (c >= '0' && c <= '9') || c == '-';
        });
        if (number.empty() || !numbers_only || number.front() == '-' || number.back() == '-')
            return false;
        if (next == std::string_view::npos) return true;
        tail.remove_prefix(next + part_mark.size());
    }
}

bool is_part_of(const fs::path& candidate, const fs::path& target) {
    const fs::path::string_type name = candidate.filename().native();
    fs::path::string_type prefix = target.filename().native();
    prefix += fs::path(part_mark).native();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    // The tail is made of ASCII characters only, on either system.
    std::string tail;
    for (auto it = name.begin() + static_cast<std::ptrdiff_t>(prefix.size()); it != name.end();
         ++it) {
        const auto unit = static_cast<std::make_unsigned_t<fs::path::value_type>>(*it);
        if (unit > 0x7F) return false;
        tail += static_cast<char>(unit);
    }
    return is_temporary_tail(tail);
}

void remove_quietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

}  // namespace

std::mutex& files_being_replaced() {
    static std::mutex saving;
    return saving;
}

fs::path temporary_name(const fs::path& target) {
    static std::mt19937_64 random{std::random_device{}()};
    static std::mutex taking;
    const std::lock_guard hold(taking);
    fs::path temporary = target;
    temporary +=
        std::string(part_mark) + std::to_string(process_number()) + "-" + std::to_string(random());
    return temporary;
}

void remove_interrupted_saves(const fs::path& target) {
    std::error_code error;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : ".";
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (is_part_of(it->path(), target)) remove_quietly(it->path());
    }
}

std::error_code replace_file(const fs::path& target, const FileWriter& write) {
    const fs::path temporary = temporary_name(target);
    std::error_code error = write(temporary);
    if (!error) error = flush_to_disk(temporary);
    if (!error) error = move_into_place(temporary, target);
    if (!error) return {};
    remove_quietly(temporary);
    return error;
}

std::error_code replace_file(const fs::path& target, std::string_view bytes) {
    return replace_file(
        target, [bytes](const fs::path& temporary) { return write_new_file(temporary, bytes); });
}

FileSet::FileSet() : saving_(files_being_replaced()) {}

FileSet::~FileSet() {
    for (const Staged& file : staged_) remove_quietly(file.temporary);
}

void FileSet::add(const fs::path& target, const FileWriter& write) {
    if (failure_) return;
    Staged file{target, temporary_name(target)};
    std::error_code error = write(file.temporary);
    if (!error) error = flush_to_disk(file.temporary);
    if (error) {
        remove_quietly(file.temporary);
        failure_ = FileFailure{target, error};
        return;
    }
    staged_.push_back(std::move(file));
}

void FileSet::add(const fs::path& target, std::string_view bytes) {
    add(target, [bytes](const fs::path& temporary) { return write_new_file(temporary, bytes); });
}

// A rename within one folder needs no room on the disk, and what else would keep one from
// going through (a folder in a file's place, a file another program holds) is looked for
// before the first: so once every file is written the set goes in whole. Should a rename
// fail all the same, the files not yet renamed stay as they were and the failure is told.
std::optional<FileFailure> FileSet::commit() {
    if (failure_) return failure_;
    for (const Staged& file : staged_) {
        if (const std::error_code error = can_be_replaced(file.target)) {
            failure_ = FileFailure{file.target, error};
            return failure_;
        }
    }
    while (!staged_.empty()) {
        const Staged& file = staged_.front();
        if (const std::error_code error = move_into_place(file.temporary, file.target)) {
            failure_ = FileFailure{file.target, error};
            return failure_;
        }
        staged_.erase(staged_.begin());
    }
    return std::nullopt;
}

}  // namespace strevo
