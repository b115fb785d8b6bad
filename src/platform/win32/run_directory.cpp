#include "platform/run_directory.h"

#include <windows.h>

#include <string>

namespace strevo {

std::filesystem::path run_directory() {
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
    const std::filesystem::path program(name);
    return program.has_parent_path() ? program.parent_path() : std::filesystem::path(".");
}

}  // namespace strevo
