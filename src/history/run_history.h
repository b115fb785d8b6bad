// The run history: every run that reaches its files is recorded in one SQLite file in the
// output folder, so the next run of the same search can say what changed and which
// sources keep playing. The history never costs a run: every failure comes back as a value
// that names the file and the cause, and a file that is not Strevo's history is never
// changed.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <optional>
#include <string>
#include <vector>

#include "results/entry_record.h"
#include "search/verdict.h"
#include "seams/search_settings.h"

namespace strevo {

// The file's name in the output folder.
inline constexpr std::string_view history_file_name = "strevo-history.sqlite";
// The schema this program reads and writes (PRAGMA user_version).
inline constexpr int history_schema_version = 1;
// Each search keeps its last runs; older ones are removed as a new one is recorded.
inline constexpr int runs_kept_per_search = 100;
// How many earlier runs say how steadily a source plays.
inline constexpr int recent_runs = 10;

// Why the history could not be used.
enum class HistoryProblem {
    folder_in_the_way,  // a folder has the file's name
    read_only,          // the file or its folder cannot be written
    not_a_database,     // the file is not an SQLite database
    not_ours,           // an SQLite database, but not Strevo's history
    newer_schema,       // written by a newer Strevo
    locked,             // another program held it longer than the busy time-out
    disk_full,
    other,              // SQLite's result code says which
};

struct HistoryFailure {
    HistoryProblem problem = HistoryProblem::other;
    std::filesystem::path file;
    int code = 0;            // SQLite's extended result code, where one was given
    int schema_version = 0;  // newer_schema: the file's version

    bool operator==(const HistoryFailure&) const = default;
};

// A search is its keyword (or lineup), its address family and whether it probed: runs of
// the same search are compared with each other.
struct SearchKey {
    std::string search;  // code page 936
    std::string kind = "keyword";
    FamilyRule family = FamilyRule::all;
    bool checked = false;
};

// Where the history is and how long to wait for another writer.
struct HistoryPlace {
    std::filesystem::path folder;
    std::chrono::milliseconds busy_timeout{10'000};

    std::filesystem::path file() const { return folder / history_file_name; }
};

// One source the site listed, as the run ended with it. Texts in code page 936.
struct RecordedSource {
    int number = 0;
    int page = 0;
    SourceEntry entry;
    std::string result;  // the report's 结果
    bool kept = false;
    std::string reason;                  // the report's 原因
    std::optional<std::int64_t> took_ms;  // when probed
    std::optional<MediaMeasure> media;    // when the media step read media
    std::string media_kind;               // the report's 媒体, UTF-8
};

// The settings of a run besides its search, as the user set them.
struct RunSettings {
    std::string pages;  // as typed
    bool measured = false;
    int best = 0;
    std::string order;  // address, station, time, resolution, speed; empty for none
    std::string site;
    std::string program_version;
};

struct RunRecord {
    SearchKey search;
    RunSettings settings;
    std::chrono::system_clock::time_point started;
    std::chrono::system_clock::time_point ended;
    std::string ended_how;  // files_written, nothing_kept
    std::vector<RecordedSource> sources;
};

// What one source (by its address) did in the earlier runs of a search: bit i of each mask
// is the (i+1)-th run before this one, among the last `recent_runs`.
struct SourcePast {
    std::uint32_t listed = 0;
    std::uint32_t kept = 0;
    bool ever_kept = false;  // in any run the history still holds

    bool kept_last_time() const { return (kept & 1u) != 0; }
    // Of the last n runs before this one.
    int kept_in_last(int n) const;
    int listed_in_last(int n) const;
};

// The earlier runs of a search, as far as the comparison needs them.
struct SearchPast {
    int earlier_runs = 0;  // among the last `recent_runs`
    std::unordered_map<std::string, SourcePast> sources;  // by address, in UTF-8 as stored
    // The sources the run before this one kept, in its order, with the fields they had.
    std::vector<SourceEntry> kept_last_time;

    bool has_earlier_run() const { return earlier_runs > 0; }
    // What the earlier runs did with the address (code page 936); nothing for a new one.
    const SourcePast& of(std::string_view address) const;
    // How many of the last `recent_runs` runs kept the address (code page 936).
    int steadiness(std::string_view address) const { return of(address).kept_in_last(recent_runs); }
};

struct HistoryRead {
    SearchPast past;
    std::optional<HistoryFailure> failure;
};

// The earlier runs of the search. A folder or file that is not there yet is no history,
// not a failure; nothing is created or changed.
HistoryRead read_search_past(const HistoryPlace& place, const SearchKey& search);

// Records the run and its sources in one transaction, removing the search's runs beyond
// the last `runs_kept_per_search`. Creates the file when there is none. A run killed at
// any moment leaves the file as it was or with the whole run.
std::optional<HistoryFailure> record_run(const HistoryPlace& place, const RunRecord& run);

}  // namespace strevo
