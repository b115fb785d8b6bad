#include "app/progress_display.h"

#include <algorithm>

#include "output/user_texts.h"

namespace strevo {
namespace {

std::string time_text(std::chrono::seconds left) {
    constexpr std::chrono::seconds minute{60};
    if (left < minute)
        return user_text(UserText::seconds_left, {{"seconds", std::to_string(left.count())}});
    const auto minutes = (left + minute / 2) / minute;
    return user_text(UserText::minutes_left, {{"minutes", std::to_string(minutes)}});
}

std::string progress_text(const RunProgress& progress, bool with_share) {
    if (progress.total == 0) return {};
    std::string text =
        user_text(UserText::progress_counts, {{"settled", std::to_string(progress.settled)},
                                              {"total", std::to_string(progress.total)},
                                              {"kept", std::to_string(progress.kept)}});
    // Of the entries the walk has decided: probes ahead settle later entries first, but an
    // entry counts as kept only once the walk has taken its verdict in order.
    if (with_share && progress.walked > 0) {
        const int share = progress.kept * 100 / progress.walked;
        text += user_text(UserText::progress_share, {{"share", std::to_string(share)}});
    }
    // Nothing left to wait for is no time left to tell.
    if (progress.time_left && progress.time_left->count() > 0 && !progress.over) {
        text += user_text(UserText::progress_time_left, {{"time", time_text(*progress.time_left)}});
    }
    return text;
}

}  // namespace

BarPosition bar_position(const RunProgress& progress) {
    const int maximum = progress.total + 1;
    return {.value = progress.over ? maximum : std::min(progress.settled, progress.total),
            .maximum = maximum};
}

std::string progress_label(const RunProgress& progress) {
    return progress_text(progress, false);
}

std::string progress_line(const RunProgress& progress) {
    return progress_text(progress, true);
}

}  // namespace strevo
