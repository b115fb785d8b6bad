// Owners of SQLite's handles, and a statement that binds, steps and reads by column. A
// failing call leaves its result code with the caller; nothing throws.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace strevo {

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// One prepared statement. Binding counts its places from 1, as SQLite does; step() gives
// SQLITE_ROW, SQLITE_DONE or the error.
class Statement {
  public:
    Statement(sqlite3* db, std::string_view sql) {
        sqlite3_stmt* prepared = nullptr;
        result_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &prepared, nullptr);
        handle_.reset(prepared);
    }
    int prepared() const { return result_; }

    Statement& bind(int place, std::string_view text) {
        sqlite3_bind_text(handle_.get(), place, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int place, std::int64_t number) {
        sqlite3_bind_int64(handle_.get(), place, number);
        return *this;
    }
    Statement& bind(int place, std::optional<std::int64_t> number) {
        if (number) return bind(place, *number);
        sqlite3_bind_null(handle_.get(), place);
        return *this;
    }

    int step() { return handle_ ? sqlite3_step(handle_.get()) : result_; }
    // Ready for the next row's values, with the earlier ones cleared.
    void reset() {
        sqlite3_reset(handle_.get());
        sqlite3_clear_bindings(handle_.get());
    }

    std::int64_t number(int column) const { return sqlite3_column_int64(handle_.get(), column); }
    std::string text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(handle_.get(), column));
        return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(handle_.get(), column)))
                     : std::string();
    }

  private:
    StatementHandle handle_;
    int result_ = SQLITE_OK;
};

}  // namespace strevo
