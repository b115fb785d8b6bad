#include "platform/run_directory.h"

#include <windows.h>

#include <filesystem>

#include "platform/file_path.h"

namespace strevo {

std::string run_directory() {
    // A path may be longer than MAX_PATH; grow until the whole name fits.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return ".";
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);
    }
    return text_from_path(std::filesystem::path(name).parent_path());
}

}  // namespace strevo
