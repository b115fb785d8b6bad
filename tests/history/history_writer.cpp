// A program that records runs into a history as fast as it can, telling each one on
// standard error, for the tests that run writers side by side or kill one mid-run.
// Usage: history_writer FOLDER RUNS SOURCES (RUNS 0: until killed)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "history/run_history.h"
#include "text/code_page.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    strevo::set_program_code_page(strevo::code_page_gbk);
    const strevo::HistoryPlace place{argv[1]};
    const int runs = std::atoi(argv[2]);
    const int sources = std::atoi(argv[3]);
    for (int run = 1; runs == 0 || run <= runs; ++run) {
        strevo::RunRecord record{.search = {.search = "CCTV", .checked = true}, .ended_how = "files_written"};
        for (int i = 1; i <= sources; ++i) {
            record.sources.push_back({.number = i,
                                      .page = 1,
                                      .entry = {"CCTV" + std::to_string(i % 17), "http://127.0.0.1/" + std::to_string(i),
                                                "2026-12-10", "1920x1080"},
                                      .result = "kept",
                                      .kept = i % 3 != 0});
        }
        if (const auto failure = strevo::record_run(place, record)) {
            std::fprintf(stderr, "failed %d\n", failure->code);
            return 1;
        }
        std::fprintf(stderr, "recorded %d\n", run);
        std::fflush(stderr);
    }
    return 0;
}
