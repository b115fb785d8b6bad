// Opening the history file: whose file it is, its schema, and SQLite's result codes as the
// causes a user is told. Used by the reading and the recording of runs.
#pragma once

#include <optional>
#include <variant>

#include "history/run_history.h"
#include "sqlite_handles.h"

namespace strevo {

// What a file turns out to be before anything is written to it.
enum class FileIdentity {
    fresh,    // no schema yet: a file this program may make its history
    ours,     // Strevo's history, of this schema or an older one
    newer,    // Strevo's history of a newer schema
    foreign,  // another program's database
};

// The failure an SQLite result code on this file stands for.
HistoryFailure failure_of(const HistoryPlace& place, int code, sqlite3* db = nullptr);

// A connection, or why there is none. read_only: never writes, never creates.
struct OpenedDatabase {
    DatabaseHandle db;
    std::optional<HistoryFailure> failure;
};
OpenedDatabase open_history(const HistoryPlace& place, bool read_only);

// Whose file it is, read without changing it; its schema version through `version`.
std::variant<FileIdentity, HistoryFailure> identify(const HistoryPlace& place, sqlite3* db, int& version);

// The tables of an empty file, inside the caller's transaction.
int create_schema(sqlite3* db);

// Runs SQL without results; SQLite's result code.
int execute(sqlite3* db, const char* sql);

}  // namespace strevo
