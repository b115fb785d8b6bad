/*
 * Loads a shared library with dlopen and looks up its symbols with dlsym; Closer hands the handle
 * to dlclose. RTLD_NOW resolves every symbol at load time, so a missing one fails the load instead
 * of a later call.
 */
#include "platform/library.h"

#include <dlfcn.h>

namespace strevo {

LoadedLibrary::LoadedLibrary(const std::filesystem::path& file)
    : handle_(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

void* LoadedLibrary::symbol(const char* name) const {
    // Null when loading failed or when name is not in the library.
    return loaded() ? dlsym(handle_.get(), name) : nullptr;
}

void LoadedLibrary::Closer::operator()(void* handle) const { dlclose(handle); }

}  // namespace strevo
