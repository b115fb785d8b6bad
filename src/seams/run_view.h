// The search run's view of the window: each setting read at the moment it is used, the
// status line, and message boxes. The window implements it; tests use a fake.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "seams/search_settings.h"

namespace strevo {

// How far a run has come, for a bar or a line: the entries settled of all entries found,
// those kept so far, and the time left as the waits under way suggest. Saving the files is
// one step more, so a bar reaches its end exactly when the run does.
struct RunProgress {
    int settled = 0;
    int total = 0;   // entries found; 0 before the pages are read
    int walked = 0;  // entries the walk has decided, in order: the kept are among them
    int kept = 0;
    std::optional<std::chrono::seconds> time_left;
    bool over = false;  // the run has ended

    bool operator==(const RunProgress&) const = default;
};

class RunView {
  public:
    virtual ~RunView() = default;

    virtual std::string keyword() = 0;
    virtual std::string pages_text() = 0;
    virtual FamilyRule family_rule() = 0;
    virtual bool check_validity() = 0;
    // The first checked of the order buttons; none when none is checked.
    virtual std::optional<SortRule> sort_rule() = 0;
    // 实测播放: each address its probe let through is followed to its media too. It counts only
    // with checking on, and is read once, when the walk over the entries starts, so every
    // check of a run is the same.
    virtual bool measure_media() { return false; }
    // 每台最多: at most this many sources of one channel are kept, the best measured first;
    // 0 keeps all.
    virtual int best_per_channel() { return 0; }
    // The lineup file (频道清单) the run searches instead of the keyword; none for a keyword run.
    virtual std::optional<std::filesystem::path> lineup_file() { return std::nullopt; }

    virtual void set_status(const std::string& text) = 0;
    // A modal message box with one OK button; returns when it is closed.
    virtual void show_message(const std::string& title, const std::string& text,
                              MessageIcon icon) = 0;
    // The progress, each time it changes; a view without a bar or a line passes it over.
    virtual void show_progress(const RunProgress&) {}
};

}  // namespace strevo
