/*
 * Rebuilds the program's arguments and reads environment variables from the wide-character forms
 * Windows keeps, and hands both on as UTF-8. The narrow argv passed in is not read.
 */
#include "platform/program_arguments.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <memory>

namespace strevo {
namespace {

std::string utf8_from_wide(const wchar_t* wide) {
    // With -1 as the source length, the count includes the terminating zero, so an empty text
    // gives 1 and returns an empty string.
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return {};
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
    utf8.pop_back();  // the terminating zero the call wrote
    return utf8;
}

}  // namespace

std::vector<std::string> program_arguments(int, char**) {
    int count = 0;
    // The array CommandLineToArgvW allocates is released with LocalFree when this pointer goes out
    // of scope, on either return.
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> arguments(CommandLineToArgvW(GetCommandLineW(), &count),
                                                                  &LocalFree);
    std::vector<std::string> texts;
    if (arguments == nullptr) return texts;
    // Starting at 1 leaves out the program's own path, as argv[0] does.
    for (int i = 1; i < count; ++i) texts.push_back(utf8_from_wide(arguments.get()[i]));
    return texts;
}

std::optional<std::string> environment_variable(const char* name) {
    const std::string narrow(name);
    const std::wstring wide_name(narrow.begin(), narrow.end());  // names are ASCII
    const wchar_t* value = _wgetenv(wide_name.c_str());
    if (value == nullptr) return std::nullopt;
    return utf8_from_wide(value);
}

}  // namespace strevo
