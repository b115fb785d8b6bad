/*
 * Turns a failed write or read into words a user can act on: a folder standing at the file's path
 * is named first, then the kind that kind_of_failure gives, and otherwise a general text with the
 * error's number. unsaved_files_message puts the file and that cause into one message.
 */
#include "output/file_failures.h"

#include "output/user_texts.h"
#include "platform/file_path.h"

namespace strevo {
namespace {

bool is_folder(const std::filesystem::path& file) {
    // The non-throwing overload: when the check itself fails, the path counts as no folder and the
    // error's own cause is told.
    std::error_code ignored;
    return std::filesystem::is_directory(file, ignored);
}

}  // namespace

std::string write_failure_cause(const std::error_code& error) {
    switch (kind_of_failure(error)) {
        case WriteFailure::disk_full:
            return user_text(UserText::disk_full);
        case WriteFailure::no_permission:
            return user_text(UserText::no_write_permission);
        case WriteFailure::other:
            break;
    }
    return user_text(UserText::write_error, {{"code", std::to_string(error.value())}});
}

std::string write_failure_cause(const std::filesystem::path& file, const std::error_code& error) {
    if (is_folder(file)) return user_text(UserText::folder_in_the_way);
    return write_failure_cause(error);
}

std::string read_failure_cause(const std::filesystem::path& file, const std::error_code& error) {
    if (is_folder(file)) return user_text(UserText::folder_in_the_way);
    // kind_of_failure is asked about a read here too; its no_permission answer picks the
    // read-permission text.
    if (kind_of_failure(error) == WriteFailure::no_permission)
        return user_text(UserText::no_read_permission);
    return user_text(UserText::read_error, {{"code", std::to_string(error.value())}});
}

std::string unsaved_files_message(const FileFailure& failure) {
    return user_text(UserText::cannot_write_files,
                     {{"file", text_from_path(failure.file)},
                      {"cause", write_failure_cause(failure.file, failure.error)}});
}

}  // namespace strevo
