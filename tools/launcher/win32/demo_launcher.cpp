// strevo-demo.exe: a first run without internet on Windows. Starts the demo search site that
// sits beside it, hidden, on a free port, then Strevo pointed at it with this program's own
// arguments; stops the site when Strevo ends and ends with Strevo's exit code. The site is in
// a job that ends it when this program's handle to the job closes, so it also goes when this
// program is killed.
#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "launch_texts.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace launcher = strevo::launcher;

// The site prints its address once it listens; it makes its certificate and binds its ports
// first, which takes well under a second.
constexpr auto site_start_limit = 20s;
// After its input closes the site ends its open answers; a stream that is being played ends
// within a fraction of a second.
constexpr DWORD site_stop_limit_ms = 5000;
constexpr int launcher_failed = 1;

struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct AttributeListDeleter {
    void operator()(LPPROC_THREAD_ATTRIBUTE_LIST list) const {
        DeleteProcThreadAttributeList(list);
        delete[] reinterpret_cast<char*>(list);
    }
};

const wchar_t* const error_title = L"出错了！";

void tell(const std::wstring& text) {
    MessageBoxW(nullptr, text.c_str(), error_title, MB_OK | MB_ICONERROR);
}

// With its closing backslash.
std::wstring program_folder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length < name.size()) {
            name.resize(length);
            return name.substr(0, name.rfind(L'\\') + 1);
        }
        name.resize(name.size() * 2);
    }
}

// The site's output, for a box that says why it did not start; the site writes ASCII.
std::wstring wide_of_output(const std::string& output) {
    std::wstring wide;
    for (const char c : output) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

Handle job_that_ends_its_processes() {
    Handle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) return {};
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits)) {
        return {};
    }
    return job;
}

struct Site {
    Handle process;
    Handle input;   // closing it asks the site to stop
    Handle output;  // its standard output and error
};

// Only the two pipe ends meant for it reach the site, whatever else this program holds.
std::unique_ptr<_PROC_THREAD_ATTRIBUTE_LIST, AttributeListDeleter> inherit_only(HANDLE* handles,
                                                                                size_t count) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::unique_ptr<_PROC_THREAD_ATTRIBUTE_LIST, AttributeListDeleter> list(
        reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(new char[size]));
    if (!InitializeProcThreadAttributeList(list.get(), 1, 0, &size)) {
        delete[] reinterpret_cast<char*>(list.release());
        return nullptr;
    }
    if (!UpdateProcThreadAttribute(list.get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                   count * sizeof(HANDLE), nullptr, nullptr)) {
        return nullptr;
    }
    return list;
}

// Started suspended and put in the job before it runs, so no moment exists in which this
// program could die and leave the site behind.
std::optional<Site> start_site(const std::wstring& program, HANDLE job) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE input_read = nullptr, input_write = nullptr, output_read = nullptr,
           output_write = nullptr;
    if (!CreatePipe(&input_read, &input_write, &inheritable, 0)) return std::nullopt;
    Handle site_input(input_read), our_input(input_write);
    if (!CreatePipe(&output_read, &output_write, &inheritable, 0)) return std::nullopt;
    Handle site_output(output_write), our_output(output_read);
    SetHandleInformation(our_input.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(our_output.get(), HANDLE_FLAG_INHERIT, 0);

    HANDLE inherited[] = {site_input.get(), site_output.get()};
    const auto attributes = inherit_only(inherited, std::size(inherited));
    if (!attributes) return std::nullopt;
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdInput = site_input.get();
    startup.StartupInfo.hStdOutput = site_output.get();
    startup.StartupInfo.hStdError = site_output.get();
    startup.lpAttributeList = attributes.get();

    std::wstring line = L"\"" + program + L"\" --port 0";
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                        nullptr, &startup.StartupInfo, &started)) {
        return std::nullopt;
    }
    Handle process(started.hProcess);
    const Handle thread(started.hThread);
    if (!AssignProcessToJobObject(job, process.get())) {
        TerminateProcess(process.get(), launcher_failed);
        return std::nullopt;
    }
    ResumeThread(thread.get());
    return Site{std::move(process), std::move(our_input), std::move(our_output)};
}

// Reads the site's output until its address appears; the output so far when the site ends
// first or the time is up.
struct AddressWait {
    std::optional<std::string> address;
    std::string output;
    bool site_ended = false;
};

AddressWait wait_for_address(const Site& site) {
    AddressWait wait;
    const auto until = Clock::now() + site_start_limit;
    while (Clock::now() < until) {
        DWORD available = 0;
        if (!PeekNamedPipe(site.output.get(), nullptr, 0, nullptr, &available, nullptr)) {
            wait.site_ended = true;  // every writer is gone
            return wait;
        }
        if (available == 0) {
            Sleep(50);
            continue;
        }
        std::string bytes(available, '\0');
        DWORD read = 0;
        if (!ReadFile(site.output.get(), bytes.data(), available, &read, nullptr)) continue;
        wait.output.append(bytes.data(), read);
        wait.address = launcher::site_address_in(wait.output);
        if (wait.address) return wait;
    }
    return wait;
}

// Asks the site to stop by closing its input, and ends it through the job if it has not
// stopped after a while.
void stop_site(Site& site, HANDLE job) {
    site.input.reset();
    site.output.reset();  // nobody reads it any more: a write fails rather than blocks
    if (WaitForSingleObject(site.process.get(), site_stop_limit_ms) != WAIT_OBJECT_0) {
        TerminateJobObject(job, launcher_failed);
    }
}

std::optional<Handle> start_program(const std::wstring& program, const std::string& address,
                                    int show_command) {
    std::wstring line = launcher::program_command_line(
        program, address, launcher::arguments_after_program(GetCommandLineW()));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show_command);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
        return std::nullopt;
    }
    const Handle thread(started.hThread);
    return Handle(started.hProcess);
}

DWORD wait_for_exit(HANDLE process) {
    WaitForSingleObject(process, INFINITE);
    DWORD code = launcher_failed;
    GetExitCodeProcess(process, &code);
    return code;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show_command) {
    const std::wstring folder = program_folder();
    const std::wstring site_program = folder + L"strevo-demo-site.exe";
    const std::wstring strevo_program = folder + L"strevo.exe";

    const Handle job = job_that_ends_its_processes();
    std::optional<Site> site = job ? start_site(site_program, job.get()) : std::nullopt;
    if (!site) {
        tell(L"无法启动演示搜索网站：" + site_program);
        return launcher_failed;
    }
    const AddressWait started = wait_for_address(*site);
    if (!started.address) {
        tell(started.site_ended ? L"演示搜索网站没有启动：\r\n" + wide_of_output(started.output)
                                : L"演示搜索网站没有在 " +
                                      std::to_wstring(site_start_limit.count()) + L" 秒内启动。");
        return launcher_failed;  // closing the job ends the site
    }

    const std::optional<Handle> strevo =
        start_program(strevo_program, *started.address, show_command);
    if (!strevo) {
        stop_site(*site, job.get());
        tell(L"无法启动 Strevo：" + strevo_program);
        return launcher_failed;
    }
    const DWORD exit_code = wait_for_exit(strevo->get());
    stop_site(*site, job.get());
    return static_cast<int>(exit_code);
}
