// The window stays alive while the run waits for the network.
#include <QEvent>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/message_boxes.h"
#include "app/program_files.h"
#include "app/qt/qt_event_loop.h"
#include "app/qt/main_window.h"
#include "run/run_search.h"
#include "support/test_servers.h"
#include "text/code_page.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST(ResponsiveWindow, TakesClicksAndRepaintsWhileATransferWaits) {
    test::RawServer site([](const std::string&) { return std::nullopt; });
    QtEventLoop loop;
    InstalledEventLoop installed(loop);
    MainWindow window;
    window.controller().set_run([&] { run_search(window.view(), {.search_base = "http://127.0.0.1:" + std::to_string(site.port())}); });
    window.show();
    PaintCounter counter;
    window.标签_工作状态显示->installEventFilter(&counter);

    bool checked_during_wait = false;
    int paints_during_wait = 0;
    QString status_during_wait;
    QTimer::singleShot(300, [&] {
        status_during_wait = window.标签_工作状态显示->text();  // still waiting for the first page
        const int before = counter.paints;
        window.单选框_只取IPV4源->click();
        window.标签_工作状态显示->update();
        QTimer::singleShot(100, [&, before] {
            checked_during_wait = window.单选框_只取IPV4源->isChecked();
            paints_during_wait = counter.paints - before;
            site.release_held();  // the site goes away: the run ends
        });
    });
    MessageBoxContent seen;
    answer_next_box([&](const MessageBoxContent& box) { seen = box; });
    window.按钮_一键取直播源->click();

    EXPECT_EQ(status_during_wait, QString::fromUtf8("软件正在拼命提取总页数，请耐心等待···"));
    EXPECT_TRUE(checked_during_wait);
    EXPECT_GT(paints_during_wait, 0);
    EXPECT_EQ(seen.text, gbk("无法连接搜索网站，请检查网络后重试。"));
}

TEST(ResponsiveWindowDeathTest, ClosingDuringAWaitEndsTheProgramAtOnceWithItsCleanUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path run_dir = fs::temp_directory_path() / ("strevo_close_" + std::to_string(getpid()));
    fs::remove_all(run_dir);
    fs::create_directories(run_dir);
    EXPECT_EXIT(
        {
            test::RawServer site([](const std::string&) { return std::nullopt; });
            QtEventLoop loop;
            InstalledEventLoop installed(loop);
            program_files().place(run_dir);
            MainWindow window;
            window.controller().set_run([&] { run_search(window.view(), {.search_base = "http://127.0.0.1:" + std::to_string(site.port())}); });
            // Had the wait not let the window work, this would run only after the stall, once
            // the run had given up on the first page and said so.
            window.controller().set_close([&] {
                if (window.标签_工作状态显示->text() != QString::fromUtf8("软件正在拼命提取总页数，请耐心等待···"))
                    std::_Exit(4);
                end_program(0);
            });
            QTimer::singleShot(300, [&] { window.close(); });
            window.按钮_一键取直播源->click();
            std::_Exit(3);  // the run came back: the close did not end the program
        },
        testing::ExitedWithCode(0), "");
    for (int i = 0; i < 100 && !fs::is_empty(run_dir); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::is_empty(run_dir));  // the library file and the script are gone
    fs::remove_all(run_dir);
}

}  // namespace
}  // namespace strevo
