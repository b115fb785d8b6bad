/*
 * Opens the history file with SQLite, tells apart a fresh, own, newer or foreign file from its
 * application id, user version and object count, and creates the schema. Every SQLite result code
 * is turned into a HistoryProblem by failure_of, using the system errno to split unclear codes.
 * Open first, then identify, and create_schema only for a file found fresh, inside the caller's
 * transaction.
 */
#include "history_database.h"

#include <cerrno>
#include <string>

namespace strevo {
namespace {

// Marks a database as Strevo's history (PRAGMA application_id), "STRV".
constexpr std::int64_t strevo_application_id = 0x53545256;

std::string utf8_path(const std::filesystem::path& path) {
    // sqlite3_open_v2 takes a UTF-8 name; u8string gives it on every platform, copied byte for
    // byte into a std::string.
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

bool is_permission_error(int system_error) {
    return system_error == EACCES || system_error == EPERM || system_error == EROFS;
}

}  // namespace

HistoryFailure failure_of(const HistoryPlace& place, int code, sqlite3* db) {
    // The system errno can only be asked of a connection; without one it counts as 0.
    const int system_error = db ? sqlite3_system_errno(db) : 0;
    const auto failure = [&](HistoryProblem problem) { return HistoryFailure{problem, place.file(), code}; };
    // Masking keeps the primary code: extended codes are turned on after opening, so, for example,
    // SQLITE_IOERR_WRITE masks to SQLITE_IOERR.
    switch (code & 0xff) {
        case SQLITE_NOTADB: return failure(HistoryProblem::not_a_database);
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return failure(HistoryProblem::locked);
        case SQLITE_FULL: return failure(HistoryProblem::disk_full);
        case SQLITE_READONLY: return failure(HistoryProblem::read_only);
        case SQLITE_PERM: return failure(HistoryProblem::read_only);
        case SQLITE_CANTOPEN:
            // A file that cannot be opened is only called read-only when the system refused
            // access; other causes fall to other.
            return failure(is_permission_error(system_error) ? HistoryProblem::read_only : HistoryProblem::other);
        case SQLITE_IOERR:
            // An I/O error caused by a full disk is reported as disk_full; any other I/O error
            // falls through to other.
            if (system_error == ENOSPC) return failure(HistoryProblem::disk_full);
            break;
        default: break;
    }
    return failure(HistoryProblem::other);
}

OpenedDatabase open_history(const HistoryPlace& place, bool read_only) {
    std::error_code error;
    // Checked before opening, since SQLite would only give an unclear can't-open code for a
    // folder.
    if (std::filesystem::is_directory(place.file(), error)) {
        return {.failure = HistoryFailure{HistoryProblem::folder_in_the_way, place.file()}};
    }
    // Read-only opening never creates the file, so a missing history is not made by a read.
    const int flags = read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3* opened = nullptr;
    const int code = sqlite3_open_v2(utf8_path(place.file()).c_str(), &opened, flags, nullptr);
    // Wrapped before the result is checked, so failure_of can read the system error from a
    // connection that failed to open.
    DatabaseHandle db(opened);
    if (code != SQLITE_OK) return {.failure = failure_of(place, code, db.get())};
    sqlite3_extended_result_codes(db.get(), 1);
    // Waits up to the place's timeout on a locked file before returning busy.
    sqlite3_busy_timeout(db.get(), static_cast<int>(place.busy_timeout.count()));
    // A file the system lets us read but not write opens read-only without a word.
    if (!read_only && sqlite3_db_readonly(db.get(), "main") == 1) {
        // Reported as read_only with SQLITE_READONLY, just as if SQLite had refused the write.
        return {.failure = HistoryFailure{HistoryProblem::read_only, place.file(), SQLITE_READONLY}};
    }
    return {.db = std::move(db)};
}

std::variant<FileIdentity, HistoryFailure> identify(const HistoryPlace& place, sqlite3* db, int& version) {
    // One row holds the number of schema objects, the application id and the user version, read
    // without writing.
    Statement query(db,
                    "SELECT (SELECT count(*) FROM sqlite_master), (SELECT application_id FROM pragma_application_id),"
                    " (SELECT user_version FROM pragma_user_version)");
    if (query.prepared() != SQLITE_OK) return failure_of(place, query.prepared(), db);
    const int code = query.step();
    if (code != SQLITE_ROW) return failure_of(place, code, db);
    const std::int64_t objects = query.number(0);
    const std::int64_t application = query.number(1);
    version = static_cast<int>(query.number(2));
    // Fresh only when all three are zero, so an empty database of another program that set none of
    // them is also taken as fresh.
    if (application == 0 && version == 0 && objects == 0) return FileIdentity::fresh;
    if (application != strevo_application_id) return FileIdentity::foreign;
    // An own file of a newer schema is reported apart, so it is not written with this program's
    // older schema.
    return version > history_schema_version ? FileIdentity::newer : FileIdentity::ours;
}

int execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

int create_schema(sqlite3* db) {
    // A source's texts are UTF-8, as the report writes them; times are UTC, in SQLite's own
    // "YYYY-MM-DD HH:MM:SS", so datetime() and date() compare them.
    static const std::string schema =
        "CREATE TABLE runs ("
        " id INTEGER PRIMARY KEY,"
        " started TEXT NOT NULL, ended TEXT NOT NULL,"
        " search TEXT NOT NULL, search_kind TEXT NOT NULL, family TEXT NOT NULL, checked INTEGER NOT NULL,"
        " pages TEXT NOT NULL, measured INTEGER NOT NULL, best INTEGER NOT NULL, sort_order TEXT NOT NULL,"
        " site TEXT NOT NULL, version TEXT NOT NULL, ended_how TEXT NOT NULL);"
        "CREATE INDEX runs_of_search ON runs (search, search_kind, family, checked, id);"
        "CREATE TABLE sources ("
        " run_id INTEGER NOT NULL REFERENCES runs (id), number INTEGER NOT NULL, page INTEGER NOT NULL,"
        " channel TEXT NOT NULL, address TEXT NOT NULL, checked_at TEXT NOT NULL, resolution TEXT NOT NULL,"
        " result TEXT NOT NULL, kept INTEGER NOT NULL, reason TEXT NOT NULL, took_ms INTEGER,"
        " width INTEGER, height INTEGER, speed INTEGER, first_byte_ms INTEGER, media TEXT,"
        " PRIMARY KEY (run_id, number)) WITHOUT ROWID;"
        "PRAGMA application_id = " + std::to_string(strevo_application_id) + ";"
        "PRAGMA user_version = " + std::to_string(history_schema_version) + ";";
    // sqlite3_exec runs the statements in order and stops at the first failure; its code is
    // returned as is.
    return execute(db, schema.c_str());
}

}  // namespace strevo
