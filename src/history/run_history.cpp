/*
 * Reads and records the run history kept in one SQLite file, with texts stored as UTF-8 and handed
 * back in code page 936. read_search_past first checks an existing file without writing
 * (refuse_unless_ours), then opens it for writing. Unless the file has no schema yet, it loads the
 * latest recent_runs runs of the search as per-address bit masks, plus every address any held run
 * kept. record_run runs the same check, switches the file to WAL and NORMAL sync, and then works
 * inside one BEGIN IMMEDIATE transaction. There it settles the schema, inserts the run, inserts
 * its sources under the new id and trims the search's old runs; the Transaction guard rolls back
 * on every early return.
 */
#include "history/run_history.h"

#include <algorithm>
#include <bit>
#include <set>

#include "history_database.h"
#include "text/code_page.h"

namespace strevo {
namespace {

// Most of what a run records is ASCII (addresses, times, sizes), the same bytes in code
// page 936 and in UTF-8: only the rest goes through the converter.
bool is_ascii(std::string_view text) {
    // Each byte is compared as unsigned, so bytes 0x80 and up count as non-ASCII; a signed char
    // would see them as negative, below 0x80.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
// stored and shown are inverses that hand ASCII back unchanged; map keys come straight from the
// file as UTF-8, which is why of() passes its address through stored before looking up.
std::string stored(std::string_view text) { return is_ascii(text) ? std::string(text) : text_to_utf8(text); }
std::string shown(std::string_view utf8) { return is_ascii(utf8) ? std::string(utf8) : utf8_to_text(utf8); }

// A mask of the lowest n bits, e.g. last(3) = 0b111 = 7. From 32 on it is all ones, because
// shifting a 32-bit value by 32 is undefined.
std::uint32_t last(int n) { return n >= 32 ? ~0u : (1u << n) - 1u; }

// The word kept in the family column; all falls out of the switch to the same "all" as the final
// return.
std::string_view family_word(FamilyRule family) {
    switch (family) {
        case FamilyRule::ipv6_only: return "ipv6";
        case FamilyRule::ipv4_only: return "ipv4";
        case FamilyRule::all: break;
    }
    return "all";
}

// Whole seconds since the epoch, which the insert turns into datetime text with 'unixepoch'.
std::int64_t unix_seconds(std::chrono::system_clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

// Places 1 to 4 of every statement that selects a search's runs. bind_search fills them, so
// statements using this text number their own places from 5 on.
constexpr const char* search_condition = "search = ?1 AND search_kind = ?2 AND family = ?3 AND checked = ?4";

// checked goes in as 0 or 1, so runs compare by plain equality on that column.
void bind_search(Statement& statement, const SearchKey& search) {
    statement.bind(1, stored(search.search))
        .bind(2, search.kind)
        .bind(3, family_word(search.family))
        .bind(4, std::int64_t{search.checked});
}

// Rolls back what the transaction did unless it was committed.
class Transaction {
  public:
    explicit Transaction(sqlite3* db) : db_(db) {}
    ~Transaction() {
        if (open_) execute(db_, "ROLLBACK");
    }
    // IMMEDIATE takes the write lock now, so a competing writer waits or fails here rather than
    // partway through the inserts. open_ is set only on success, so a failed begin rolls nothing
    // back.
    int begin() {
        const int code = execute(db_, "BEGIN IMMEDIATE");
        open_ = code == SQLITE_OK;
        return code;
    }
    int commit() {
        const int code = execute(db_, "COMMIT");
        // A failed COMMIT leaves open_ set, so the destructor still rolls back.
        if (code == SQLITE_OK) open_ = false;
        return code;
    }

  private:
    sqlite3* db_;
    bool open_ = false;
};

// The runs of the search, newest first, at most `count`.
std::vector<std::int64_t> latest_runs(sqlite3* db, const SearchKey& search, int count, int& code) {
    // Newest first by id, so index 0 is the run just before this one. ?5 caps the list at count.
    Statement query(db, std::string("SELECT id FROM runs WHERE ") + search_condition + " ORDER BY id DESC LIMIT ?5");
    std::vector<std::int64_t> runs;
    if ((code = query.prepared()) != SQLITE_OK) return runs;
    bind_search(query, search);
    query.bind(5, std::int64_t{count});
    while ((code = query.step()) == SQLITE_ROW) runs.push_back(query.number(0));
    // SQLITE_DONE after the last row means success; any other code stays in code for the caller,
    // along with the rows read so far.
    if (code == SQLITE_DONE) code = SQLITE_OK;
    return runs;
}

// back is the run's place among the latest runs, 0 being the newest. Its bit is set in listed for
// every row and also in kept for kept rows, e.g. back 2 sets 0b100.
int read_run(sqlite3* db, std::int64_t run, int back, SearchPast& past) {
    Statement query(db,
                    "SELECT address, kept, channel, checked_at, resolution FROM sources WHERE run_id = ?1 ORDER BY number");
    if (query.prepared() != SQLITE_OK) return query.prepared();
    query.bind(1, run);
    const std::uint32_t bit = 1u << back;
    std::set<std::string> kept_here;
    int code;
    while ((code = query.step()) == SQLITE_ROW) {
        std::string address = query.text(0);
        SourcePast& source = past.sources[address];
        source.listed |= bit;
        // A row that was not kept only marks the address as listed.
        if (query.number(1) == 0) continue;
        source.kept |= bit;
        // Only the newest run fills kept_last_time, in row-number order; an address listed twice
        // in it is added once.
        if (back == 0 && kept_here.insert(address).second) {
            past.kept_last_time.push_back({shown(query.text(2)), shown(address), shown(query.text(3)),
                                           shown(query.text(4))});
        }
    }
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

// Looks across every run the file still holds for the search, not just the latest recent_runs. It
// can add addresses whose masks are both zero but whose ever_kept is true.
int read_ever_kept(sqlite3* db, const SearchKey& search, SearchPast& past) {
    Statement query(db, std::string("SELECT DISTINCT address FROM sources WHERE kept = 1 AND run_id IN"
                                    " (SELECT id FROM runs WHERE ") + search_condition + ")");
    if (query.prepared() != SQLITE_OK) return query.prepared();
    bind_search(query, search);
    int code;
    while ((code = query.step()) == SQLITE_ROW) past.sources[query.text(0)].ever_kept = true;
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

int read_past(sqlite3* db, const SearchKey& search, SearchPast& past) {
    int code = SQLITE_OK;
    const std::vector<std::int64_t> runs = latest_runs(db, search, recent_runs, code);
    if (code != SQLITE_OK) return code;
    // At most recent_runs, and fewer when the search has a shorter history.
    past.earlier_runs = static_cast<int>(runs.size());
    for (size_t back = 0; back < runs.size(); ++back) {
        // The vector's order matches the bit numbering of SourcePast, so back doubles as the bit
        // index.
        if ((code = read_run(db, runs[back], static_cast<int>(back), past)) != SQLITE_OK) return code;
    }
    return read_ever_kept(db, search, past);
}

int insert_run(sqlite3* db, const RunRecord& run, std::int64_t& id) {
    Statement insert(db,
                     "INSERT INTO runs (started, ended, search, search_kind, family, checked, pages, measured, best,"
                     " sort_order, site, version, ended_how) VALUES (datetime(?5, 'unixepoch'),"
                     " datetime(?6, 'unixepoch'), ?1, ?2, ?3, ?4, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    if (insert.prepared() != SQLITE_OK) return insert.prepared();
    bind_search(insert, run.search);
    insert.bind(5, unix_seconds(run.started))
        .bind(6, unix_seconds(run.ended))
        .bind(7, stored(run.settings.pages))
        .bind(8, std::int64_t{run.settings.measured})
        .bind(9, std::int64_t{run.settings.best})
        .bind(10, run.settings.order)
        .bind(11, run.settings.site)
        .bind(12, run.settings.program_version)
        .bind(13, run.ended_how);
    const int code = insert.step();
    // The new row's id links the sources; it is read even after a failed step, but record_run uses
    // it only after SQLITE_OK.
    id = sqlite3_last_insert_rowid(db);
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

void bind_media(Statement& insert, const std::optional<MediaMeasure>& media) {
    // Width and height are bound only when a picture was measured, so media without a picture
    // still gets its speed and first-byte time.
    if (!media) return;  // the places stay NULL
    if (media->picture) insert.bind(12, std::int64_t{media->picture->width}).bind(13, std::int64_t{media->picture->height});
    insert.bind(14, media->bytes_per_second).bind(15, std::int64_t{media->first_byte.count()});
}

int insert_sources(sqlite3* db, std::int64_t run, const std::vector<RecordedSource>& sources) {
    Statement insert(db,
                     "INSERT INTO sources (run_id, number, page, channel, address, checked_at, resolution, result, kept,"
                     " reason, took_ms, width, height, speed, first_byte_ms, media)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
    if (insert.prepared() != SQLITE_OK) return insert.prepared();
    for (const RecordedSource& source : sources) {
        insert.bind(1, run)
            .bind(2, std::int64_t{source.number})
            .bind(3, std::int64_t{source.page})
            .bind(4, stored(source.entry.channel))
            .bind(5, stored(source.entry.address))
            .bind(6, stored(source.entry.checked_at))
            .bind(7, stored(source.entry.resolution))
            .bind(8, stored(source.result))
            .bind(9, std::int64_t{source.kept})
            .bind(10, stored(source.reason))
            .bind(11, source.took_ms);
        bind_media(insert, source.media);
        // media_kind is bound only when there is media, so the kind column stays NULL otherwise.
        if (source.media) insert.bind(16, source.media_kind);
        const int code = insert.step();
        if (code != SQLITE_DONE) return code;
        // Clearing the bindings matters: without it, a source with no media would keep the
        // previous source's width, speed and media kind.
        insert.reset();
    }
    return SQLITE_OK;
}

int remove_old_runs(sqlite3* db, const SearchKey& search) {
    // The subquery skips the newest runs_kept_per_search ids (LIMIT -1 means no limit) and yields
    // the rest, e.g. with 103 runs the 3 oldest. It runs after the insert, so the new run is among
    // those kept.
    const std::string old = std::string("SELECT id FROM runs WHERE ") + search_condition +
                            " ORDER BY id DESC LIMIT -1 OFFSET " + std::to_string(runs_kept_per_search);
    // Sources are deleted first, while their runs still exist for the subquery to find.
    for (const std::string& sql : {"DELETE FROM sources WHERE run_id IN (" + old + ")",
                                   "DELETE FROM runs WHERE id IN (" + old + ")"}) {
        Statement remove(db, sql);
        if (remove.prepared() != SQLITE_OK) return remove.prepared();
        bind_search(remove, search);
        if (const int code = remove.step(); code != SQLITE_DONE) return code;
    }
    return SQLITE_OK;
}

// A file that is there is looked at without writing first: another program's file is left
// exactly as it is, and a newer schema is not touched.
std::optional<HistoryFailure> refuse_unless_ours(const HistoryPlace& place) {
    std::error_code error;
    // No file yet is no objection, since record_run creates it; exists also answers false when it
    // fails.
    if (!std::filesystem::exists(place.file(), error)) return std::nullopt;
    OpenedDatabase opened = open_history(place, true);
    if (opened.failure) return opened.failure;
    int version = 0;
    const auto identity = identify(place, opened.db.get(), version);
    if (const auto* failure = std::get_if<HistoryFailure>(&identity)) return *failure;
    // A file with no schema yet (fresh) and one of ours both pass; foreign and newer files are
    // refused before anything writes to them.
    switch (std::get<FileIdentity>(identity)) {
        case FileIdentity::foreign: return HistoryFailure{HistoryProblem::not_ours, place.file()};
        case FileIdentity::newer:
            return HistoryFailure{.problem = HistoryProblem::newer_schema, .file = place.file(), .schema_version = version};
        case FileIdentity::fresh:
        case FileIdentity::ours: break;
    }
    return std::nullopt;
}

// Two runs that meet a new file both turn it to WAL, and SQLite answers the second "busy"
// at once, without its busy handler: that one waits its turn here, as a locked file would.
int use_write_ahead_log(sqlite3* db, std::chrono::milliseconds patience) {
    constexpr int pause_ms = 10;
    int code = execute(db, "PRAGMA journal_mode = WAL");
    // Masking with 0xff takes the primary code out of an extended one, so every BUSY variant
    // retries. At 10 ms a try, a patience of 10,000 ms allows about 1,000 retries.
    for (auto waited = std::chrono::milliseconds(0); (code & 0xff) == SQLITE_BUSY && waited < patience;
         waited += std::chrono::milliseconds(pause_ms)) {
        sqlite3_sleep(pause_ms);
        code = execute(db, "PRAGMA journal_mode = WAL");
    }
    return code;
}

// Within the write transaction: the schema made when the file has none yet, and the file
// still Strevo's (another program may have made it in the meantime).
std::optional<HistoryFailure> settle_schema(const HistoryPlace& place, sqlite3* db) {
    int version = 0;
    // Checked again under the write lock, because the earlier check in refuse_unless_ours ran
    // before the lock was held.
    const auto identity = identify(place, db, version);
    if (const auto* failure = std::get_if<HistoryFailure>(&identity)) return *failure;
    switch (std::get<FileIdentity>(identity)) {
        case FileIdentity::fresh:
            // The schema is made inside the transaction, so a later failure in record_run rolls it
            // back along with the run.
            if (const int code = create_schema(db); code != SQLITE_OK) return failure_of(place, code, db);
            return std::nullopt;
        case FileIdentity::ours: return std::nullopt;
        case FileIdentity::foreign: return HistoryFailure{HistoryProblem::not_ours, place.file()};
        case FileIdentity::newer:
            return HistoryFailure{.problem = HistoryProblem::newer_schema, .file = place.file(), .schema_version = version};
    }
    return std::nullopt;
}

}  // namespace

// Counts set bits among the last n runs, e.g. kept = 0b1011 with n = 3 gives popcount(0b011) = 2.
int SourcePast::kept_in_last(int n) const { return std::popcount(kept & last(n)); }
int SourcePast::listed_in_last(int n) const { return std::popcount(listed & last(n)); }

const SourcePast& SearchPast::of(std::string_view address) const {
    // A static empty SourcePast answers for an unknown address, so callers get a reference either
    // way.
    static const SourcePast never;
    const auto found = sources.find(stored(address));
    return found == sources.end() ? never : found->second;
}

HistoryRead read_search_past(const HistoryPlace& place, const SearchKey& search) {
    std::error_code error;
    // Only a clean "not there" means no history; when exists fails, the checks below run and
    // report what is wrong.
    if (!std::filesystem::exists(place.file(), error) && !error) return {};
    if (std::optional<HistoryFailure> refused = refuse_unless_ours(place)) return {.failure = refused};
    // Opened for writing too, so a file this run could not record into is told now, and the
    // report then leaves out what it could not keep up to date.
    OpenedDatabase opened = open_history(place, false);
    if (opened.failure) return {.failure = opened.failure};
    int version = 0;
    const auto identity = identify(place, opened.db.get(), version);
    if (const auto* failure = std::get_if<HistoryFailure>(&identity)) return {.failure = *failure};
    // A file with no schema yet holds no runs, so the empty read stands.
    if (std::get<FileIdentity>(identity) == FileIdentity::fresh) return {};
    HistoryRead read;
    if (const int code = read_past(opened.db.get(), search, read.past); code != SQLITE_OK) {
        return {.failure = failure_of(place, code, opened.db.get())};
    }
    return read;
}

std::optional<HistoryFailure> record_run(const HistoryPlace& place, const RunRecord& run) {
    if (std::optional<HistoryFailure> refused = refuse_unless_ours(place)) return refused;
    OpenedDatabase opened = open_history(place, false);
    if (opened.failure) return opened.failure;
    sqlite3* db = opened.db.get();
    const auto failed = [&](int code) { return failure_of(place, code, db); };
    // WAL lets runs side by side read while one writes. With NORMAL a power cut may lose the
    // last recorded run, never the file's consistency; a killed program loses nothing
    // committed. FULL would cost each run a flush of the disk.
    if (const int code = use_write_ahead_log(db, place.busy_timeout); code != SQLITE_OK) return failed(code);
    if (const int code = execute(db, "PRAGMA synchronous = NORMAL"); code != SQLITE_OK) return failed(code);
    Transaction transaction(db);
    // transaction is declared after opened, so it is destroyed first and rolls back while the
    // connection is still open.
    if (const int code = transaction.begin(); code != SQLITE_OK) return failed(code);
    // A refusal returns through the guard, so nothing written under the lock is kept.
    if (std::optional<HistoryFailure> refused = settle_schema(place, db)) return refused;
    std::int64_t id = 0;
    if (const int code = insert_run(db, run, id); code != SQLITE_OK) return failed(code);
    if (const int code = insert_sources(db, id, run.sources); code != SQLITE_OK) return failed(code);
    if (const int code = remove_old_runs(db, run.search); code != SQLITE_OK) return failed(code);
    if (const int code = transaction.commit(); code != SQLITE_OK) return failed(code);
    return std::nullopt;
}

}  // namespace strevo
