#include "platform/atomic_file.h"

#include <algorithm>
#include <random>
#include <string>

namespace strevo {
namespace {

constexpr std::string_view part_mark = ".part";

bool is_part_of(const std::filesystem::path& candidate, const std::filesystem::path& target) {
    const std::filesystem::path::string_type name = candidate.filename().native();
    std::filesystem::path::string_type prefix = target.filename().native();
    prefix += std::filesystem::path(part_mark).native();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](auto c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void remove_interrupted_saves(const std::filesystem::path& target) {
    std::error_code error;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (is_part_of(it->path(), target)) std::filesystem::remove(it->path(), ignored);
    }
}

std::error_code replace_file(const std::filesystem::path& target, const FileWriter& write) {
    // A name beside the target that no other writer picks: a random part of its own.
    static std::mt19937_64 random{std::random_device{}()};
    remove_interrupted_saves(target);
    std::filesystem::path temporary = target;
    temporary += std::string(part_mark) + std::to_string(random());
    std::error_code error = write(temporary);
    if (!error) error = flush_to_disk(temporary);
    if (!error) error = move_into_place(temporary, target);
    if (!error) return {};
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return error;
}

std::error_code replace_file(const std::filesystem::path& target, std::string_view bytes) {
    return replace_file(target, [bytes](const std::filesystem::path& temporary) { return write_new_file(temporary, bytes); });
}

}  // namespace strevo
