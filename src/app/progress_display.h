// How a run's progress is shown: the window's bar and the label beside it, and the line
// strevo-cli redraws on a terminal.
#pragma once

#include <string>

#include "seams/run_view.h"

namespace strevo {

// A bar's fill: `value` of `maximum`.
struct BarPosition {
    int value = 0;
    int maximum = 1;

    bool operator==(const BarPosition&) const = default;
};

// Every entry found is one step, and saving the files one more: the bar stands at the
// entries settled of all entries and one, and is full only once the run is over, never while
// its files are still being written.
BarPosition bar_position(const RunProgress& progress);

// "已处理 123/1000 · 已保留 45 · 约剩 12 秒" (code page 936): what the bar stands for, with the
// time left while the waits under way tell it; empty until entries are found.
std::string progress_label(const RunProgress& progress);

// The same with the share kept of the entries decided so far, "已保留 45（40%）", for one
// line on a terminal.
std::string progress_line(const RunProgress& progress);

}  // namespace strevo
