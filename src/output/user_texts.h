// Every text the program shows the user: status lines, message box titles and messages,
// and what it prints when started from a terminal. Each is written once, here, in UTF-8
// and turned into a code-page-936 text once, at its first use.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace strevo {

enum class UserText {
    // Message box titles.
    error_title,
    info_title,
    // The status line.
    idle,
    counting_pages,
    pages_by_site,  // slots {site_pages}
    pages_by_user,  // slots {site_pages} {wanted_pages}
    fetching_page,  // slots {page} {pages}
    probing_entry,  // slots {entry} {entries}
    taking_entry,   // slots {entry} {entries}
    done,
    save_failed,
    // The progress of a run: the window's label beside its bar, strevo-cli's line.
    progress_counts,     // slots {settled} {total} {kept}
    progress_share,      // slots {share}
    progress_time_left,  // slots {time}
    seconds_left,        // slots {seconds}
    minutes_left,        // slots {minutes}
    // Message box texts.
    empty_keyword,
    site_unreachable,
    site_too_slow,
    site_redirect_loop,
    site_http_status,  // slots {status}
    site_page_cut_short,
    site_page_too_large,  // slots {limit}
    site_headers_too_large,
    site_page_encoding,
    site_not_set,
    no_results,
    nothing_kept,
    cannot_write_files,        // slots {file} {cause}
    missing_library_function,  // slots {library} {function}
    run_folder_unwritable,     // slots {folder}
    program_file_unwritten,    // slots {file} {cause}
    disk_full,
    no_write_permission,
    write_error,  // slots {code}
    folder_in_the_way,
    program_file_unreadable,  // slots {file} {cause}
    no_read_permission,
    read_error,  // slots {code}
    // Starting from a terminal.
    usage,             // slots {built_in_site}
    usage_unattended,  // slots {built_in_site}
    built_in_site,     // slots {site}
    no_built_in_site,
    version,                // slots {version}
    site_refused,           // slots {address} {origin} {reason}
    settings_site_refused,  // slots {file} {line_number} {line} {reason}
    site_not_https,
    site_user_info,
    site_path,
    site_bad_host,
    site_bad_port,
    site_control_character,
    settings_not_text,     // slots {file}
    settings_site_twice,   // slots {file} {first} {second}
    pages_refused,         // slots {value}
    option_value_missing,  // slots {option}
    bad_choice,            // slots {option} {value} {choices}
    best_refused,          // slots {value}
    measure_without_check,
    unknown_argument,  // slots {argument}
    // The run history beside the files.
    history_changes,       // slots {fresh} {dropped} {vanished}
    history_not_recorded,  // slots {file} {cause}
    history_not_a_database,
    history_not_ours,
    history_newer,  // slots {version}
    history_locked,
    history_error,  // slots {code}
    // A lineup run.
    lineup_missing,            // slots {file}
    lineup_folder,             // slots {file}
    lineup_unreadable,         // slots {file} {cause}
    lineup_empty,              // slots {file}
    lineup_not_text,           // slots {file}
    lineup_control_character,  // slots {file} {line}
    lineup_line_too_long,      // slots {file} {line} {limit}
    lineup_too_many_channels,  // slots {file} {line} {limit}
    lineup_no_channel,         // slots {file}
    lineup_counting,           // slots {channel} {channels} {term}
    lineup_fetching,           // slots {channel} {channels} {term} {page} {pages}
    lineup_nothing_kept,
    lineup_done,               // slots {served} {channels}
    lineup_done_unserved,      // slots {served} {channels} {names}
    lineup_more_unserved,      // slots {names} {more}
    lineup_with_keyword,
    lineup_dialog_title,
    lineup_dialog_files,  // the kind of file the dialog lists: *.txt
    count
};

// The text in code page 936.
const std::string& user_text(UserText which);

// A slot's name and the value that takes its place.
using TextSlot = std::pair<std::string_view, std::string_view>;

// The text with each "{name}" slot replaced by its value (a slot without a value becomes
// empty). Values are inserted as they are: one that itself holds "{name}" is never filled.
std::string user_text(UserText which, std::initializer_list<TextSlot> slots);

// The same for any code-page-936 pattern.
std::string fill_slots(std::string_view pattern, std::span<const TextSlot> slots);

// Whether `text` is the text `which` with a whole number in each of its slots.
bool is_filled_with_numbers(std::string_view text, UserText which);

// The UTF-8 source of a text, as written in the table.
std::string_view user_text_source(UserText which);

// A shown text for a terminal: UTF-8 with plain line feeds.
std::string terminal_text(std::string_view text);

}  // namespace strevo
