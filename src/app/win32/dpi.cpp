/*
 * Sizes and metrics of Win32 windows for a given DPI. The per-DPI functions of user32.dll are
 * looked up once, when the program starts, and each entry falls back to the plain function or the
 * screen's DPI when its newer function is missing or fails.
 */
#include "app/win32/dpi.h"

namespace strevo {
namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using SystemParametersInfoForDpiFunction = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);

// A function of user32.dll, or nullptr on a Windows older than the function.
template <typename Function>
Function user32_function(const char* name) {
    // The module is only looked up, never loaded; when it is not found every per-DPI function
    // stays null.
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return nullptr;
    // Going through void* converts the generic procedure pointer to the typed one.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

const auto get_dpi_for_window = user32_function<GetDpiForWindowFunction>("GetDpiForWindow");
const auto get_system_metrics_for_dpi =
    user32_function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
const auto adjust_window_rect_ex_for_dpi =
    user32_function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
const auto system_parameters_info_for_dpi =
    user32_function<SystemParametersInfoForDpiFunction>("SystemParametersInfoForDpi");

UINT dots(Dpi dpi) { return static_cast<UINT>(dpi.dots_per_inch); }

}  // namespace

Dpi window_dpi(HWND window) {
    if (get_dpi_for_window != nullptr) {
        const UINT dpi = get_dpi_for_window(window);
        // A window without a DPI answers 0, which falls through to the screen's DPI.
        if (dpi != 0) return Dpi{static_cast<int>(dpi)};
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = screen == nullptr ? 0 : GetDeviceCaps(screen, LOGPIXELSY);
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    // When neither the window nor the screen gives a DPI, the layout's own DPI is used.
    return dpi > 0 ? Dpi{dpi} : layout_dpi;
}

// Without the ...ForDpi functions the process is aware of the system's DPI only, which is
// the DPI of every window and the one the plain functions already answer for.
int system_metric(int index, Dpi dpi) {
    if (get_system_metrics_for_dpi != nullptr) return get_system_metrics_for_dpi(index, dots(dpi));
    return GetSystemMetrics(index);
}

SIZE window_size_for_client(int width, int height, DWORD style, Dpi dpi) {
    RECT frame{0, 0, width, height};
    // The plain function is used both when the per-DPI one is missing and when it fails.
    if (adjust_window_rect_ex_for_dpi == nullptr ||
        !adjust_window_rect_ex_for_dpi(&frame, style, FALSE, 0, dots(dpi))) {
        AdjustWindowRectEx(&frame, style, FALSE, 0);
    }
    // The frame has grown outward from the client rectangle, so its width and height are the whole
    // window's.
    return {frame.right - frame.left, frame.bottom - frame.top};
}

bool nonclient_metrics(NONCLIENTMETRICSW& metrics, Dpi dpi) {
    metrics = {};
    // cbSize must be set before either call; the structure is zeroed first so a failed call leaves
    // no stale values.
    metrics.cbSize = sizeof metrics;
    if (system_parameters_info_for_dpi != nullptr &&
        system_parameters_info_for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                                       dots(dpi))) {
        return true;
    }
    // The fallback answers for the system's DPI, whatever DPI was asked for.
    return SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) != 0;
}

}  // namespace strevo
