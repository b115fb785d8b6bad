// A shared library loaded at run time (a .so or a .dll), unloaded with its owner.
#pragma once

#include <filesystem>
#include <memory>

namespace strevo {

class LoadedLibrary {
public:
    LoadedLibrary() = default;
    // A path with a folder loads exactly that file; a bare file name is looked for by the
    // system's search (which on Linux leaves out the program's own folder).
    explicit LoadedLibrary(const std::filesystem::path& file);

    bool loaded() const { return handle_ != nullptr; }
    // The address of an exported function or object; nullptr when there is none.
    void* symbol(const char* name) const;

private:
    struct Closer {
        void operator()(void* handle) const;
    };
    std::unique_ptr<void, Closer> handle_;
};

}  // namespace strevo
