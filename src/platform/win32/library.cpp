#include "platform/library.h"

#include <windows.h>

namespace strevo {

// The library's own dependencies are searched beside it first, not in the current folder.
LoadedLibrary::LoadedLibrary(const std::filesystem::path& file)
    : handle_(LoadLibraryExW(file.c_str(), nullptr,
                             file.is_absolute() ? LOAD_WITH_ALTERED_SEARCH_PATH : 0)) {}

void* LoadedLibrary::symbol(const char* name) const {
    return loaded() ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_.get()), name))
                    : nullptr;
}

void LoadedLibrary::Closer::operator()(void* handle) const { FreeLibrary(static_cast<HMODULE>(handle)); }

}  // namespace strevo
