// Writers in processes of their own: side by side, each run is recorded whole; killed in the
// middle of recording, the file holds every run before it, whole, and nothing of the one cut
// off.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <thread>

#include "history/run_history.h"
#include "platform/run_directory.h"
#include "run/run_fixture.h"
#include "support/child_process.h"

namespace strevo {
namespace {

class HistoryWriters : public test::RunFixture {
  protected:
    test::Child writer(int runs, int sources) const {
        return {.program = (run_directory() / "history_writer").string(),
                .arguments = {folder.string(), std::to_string(runs), std::to_string(sources)},
                .time_limit = std::chrono::seconds(120)};
    }
    std::string query(const std::string& sql) const {
        sqlite3* db = nullptr;
        sqlite3_open_v2((folder / history_file_name).string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        std::string rows;
        sqlite3_exec(
            db, sql.c_str(),
            [](void* into, int columns, char** values, char**) {
                auto& text = *static_cast<std::string*>(into);
                for (int i = 0; i < columns; ++i) text += std::string(i ? "|" : "") + (values[i] ? values[i] : "NULL");
                text += "\n";
                return 0;
            },
            &rows, nullptr);
        sqlite3_close(db);
        return rows;
    }
    // Every run with all of its sources: the runs whose count of sources differs.
    std::string partial_runs(int sources) const {
        return query("SELECT id, (SELECT count(*) FROM sources WHERE run_id = runs.id) AS n FROM runs WHERE n != " +
                     std::to_string(sources));
    }
};

TEST_F(HistoryWriters, SideBySideEachRecordEveryRun) {
    test::ChildResult first, second;
    std::thread one([&] { first = test::run_child(writer(12, 400)); });
    second = test::run_child(writer(12, 400));
    one.join();
    EXPECT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(query("PRAGMA integrity_check"), "ok\n");
    EXPECT_EQ(query("SELECT count(*) FROM runs"), "24\n");
    EXPECT_EQ(partial_runs(400), "");
}

TEST_F(HistoryWriters, KilledWhileRecordingLeavesEveryFinishedRunWhole) {
    test::Child child = writer(0, 20'000);
    child.stop_when_told = "recorded 2\n";
    child.stop_signal = SIGKILL;
    const test::ChildResult killed = test::run_child(child);
    ASSERT_NE(killed.err.find("recorded 2"), std::string::npos) << killed.err;
    EXPECT_EQ(query("PRAGMA integrity_check"), "ok\n");
    EXPECT_EQ(partial_runs(20'000), "");
    const int recorded = std::stoi(query("SELECT count(*) FROM runs"));
    EXPECT_GE(recorded, 2);
    // The file takes the next run as if nothing had happened.
    EXPECT_EQ(test::run_child(writer(1, 10)).exit_code, 0);
    EXPECT_EQ(query("SELECT count(*) FROM runs"), std::to_string(recorded + 1) + "\n");
}

}  // namespace
}  // namespace strevo
