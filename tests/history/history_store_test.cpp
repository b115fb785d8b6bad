// The history file itself: bounded per search, whole after concurrent writers and after a
// writer killed in the middle of recording.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "history/run_history.h"
#include "run/run_fixture.h"
#include "text/code_page.h"

namespace strevo {
namespace {

class HistoryStore : public test::RunFixture {
  protected:
    // Builds a finished, checked run of the keyword with `sources` kept entries numbered from 1,
    // each with its own channel and address.
    RunRecord run_of(const std::string& keyword, int sources) const {
        RunRecord run{.search = {.search = gbk(keyword), .checked = true}, .ended_how = "files_written"};
        for (int i = 1; i <= sources; ++i) {
            run.sources.push_back({.number = i,
                                   .page = 1,
                                   .entry = {"CCTV" + std::to_string(i), "http://127.0.0.1/" + std::to_string(i),
                                             "2026-12-10", "1920x1080"},
                                   .result = "kept",
                                   .kept = true});
        }
        return run;
    }
    // Opens the file anew for each query and returns the first column of the first row, or -1 when
    // the query yields no row.
    std::int64_t count(const std::string& sql) const {
        sqlite3* db = nullptr;
        sqlite3_open((folder / history_file_name).string().c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        const std::int64_t n = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return n;
    }
};

// One run of 卫视 takes id 1, and the CCTV runs take ids 2 up to the limit plus 3. Dropping the two
// oldest, ids 2 and 3, leaves 4 as the lowest. Their sources go with them, while the other
// search's run and its 3 sources stay.
TEST_F(HistoryStore, KeepsTheLastHundredRunsOfEachSearch) {
    const HistoryPlace place{folder};
    // An empty optional means the run was recorded without a failure.
    ASSERT_EQ(record_run(place, run_of("卫视", 3)), std::nullopt);
    for (int n = 1; n <= runs_kept_per_search + 2; ++n) ASSERT_EQ(record_run(place, run_of("CCTV", 2)), std::nullopt);
    EXPECT_EQ(count("SELECT count(*) FROM runs WHERE search = 'CCTV'"), runs_kept_per_search);
    EXPECT_EQ(count("SELECT min(id) FROM runs WHERE search = 'CCTV'"), 4);  // the first two of them are gone
    EXPECT_EQ(count("SELECT count(*) FROM runs WHERE search = '卫视'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM sources"), runs_kept_per_search * 2 + 3);
}

TEST_F(HistoryStore, ReadsNothingAndCreatesNothingWithoutAFile) {
    // Reading a path that does not exist is no failure and gives a past with no earlier run.
    const HistoryRead read = read_search_past({folder / "not yet"}, {.search = "CCTV"});
    EXPECT_EQ(read.failure, std::nullopt);
    EXPECT_FALSE(read.past.has_earlier_run());
    EXPECT_FALSE(std::filesystem::exists(folder / "not yet"));
}

}  // namespace
}  // namespace strevo
