// The DPI of the screen the window is on, and the system's sizes at that DPI.
//
// Per monitor where Windows knows DPIs per monitor (Windows 10 1607 on); elsewhere the
// system's DPI, which is then every window's. The functions that know about monitors are
// looked up at run time, so the program still starts on a Windows without them.
#pragma once

#include <windows.h>

#include "app/window_layout.h"

namespace strevo {

Dpi window_dpi(HWND window);

// GetSystemMetrics(index) at `dpi`.
int system_metric(int index, Dpi dpi);

// The outer size of a window of `style` whose client area is width x height, its frame and
// title bar drawn at `dpi`.
SIZE window_size_for_client(int width, int height, DWORD style, Dpi dpi);

// The system's fonts and sizes (SPI_GETNONCLIENTMETRICS) at `dpi`; false when Windows refuses.
bool nonclient_metrics(NONCLIENTMETRICSW& metrics, Dpi dpi);

}  // namespace strevo
