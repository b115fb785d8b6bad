#include "app/qt/main_window.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "app/message_boxes.h"
#include "growing_pool.h"
#include "app/qt/qt_event_loop.h"
#include "app/window_layout.h"
#include "platform/file_path.h"
#include "platform/run_directory.h"
#include "run/run_search.h"
#include "support/child_process.h"
#include "support/read_file.h"
#include "support/records_page.h"
#include "support/search_site.h"
#include "support/workbook_cells.h"
#include "text/code_page.h"
#include "media.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;


QString qt_text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), utf8.size()); }

QString shown_text(const QWidget& widget) {
    if (auto* box = qobject_cast<const QGroupBox*>(&widget)) return box->title();
    if (qobject_cast<const QProgressBar*>(&widget) != nullptr) return {};  // its label tells
    return widget.property("text").toString();
}

bool is_kind(const QWidget& widget, ControlKind kind) {
    switch (kind) {
        case ControlKind::label: return qobject_cast<const QLabel*>(&widget) != nullptr;
        case ControlKind::edit: return qobject_cast<const QLineEdit*>(&widget) != nullptr;
        case ControlKind::button: return qobject_cast<const QPushButton*>(&widget) != nullptr;
        case ControlKind::group_box: return qobject_cast<const QGroupBox*>(&widget) != nullptr;
        case ControlKind::radio_button: return qobject_cast<const QRadioButton*>(&widget) != nullptr;
        case ControlKind::check_box: return qobject_cast<const QCheckBox*>(&widget) != nullptr;
        case ControlKind::number_box: return qobject_cast<const QSpinBox*>(&widget) != nullptr;
        case ControlKind::progress_bar: return qobject_cast<const QProgressBar*>(&widget) != nullptr;
    }
    return false;
}

TEST(MainWindow, ControlsTextsDefaultsAndPlacesComeFromTheLayout) {
    MainWindow window;
    const WindowLayout& layout = main_window_layout();
    EXPECT_EQ(window.windowTitle(), "Strevo1.6");
    EXPECT_GE(window.width(), layout.client_width);
    EXPECT_EQ(window.height(), layout.client_height);
    for (const ControlLayout& c : layout.controls) {
        const QString name = qt_text(c.name);
        auto* widget = window.findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_TRUE(is_kind(*widget, c.kind)) << c.name;
        EXPECT_EQ(shown_text(*widget), qt_text(c.text)) << c.name;
        EXPECT_EQ(widget->parentWidget()->objectName(), c.parent.empty() ? "MainWindow" : qt_text(c.parent)) << c.name;
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (button != nullptr && button->isCheckable()) {
            EXPECT_EQ(button->isChecked(), c.checked) << c.name;
        }
        // Labels and radio buttons may have grown to fit their texts, nothing moved up or left.
        const QRect place = widget->geometry();
        EXPECT_EQ(place.top(), c.place.top) << c.name;
        EXPECT_EQ(place.height(), c.place.height) << c.name;
        EXPECT_GE(place.left(), c.place.left) << c.name;
        EXPECT_GE(place.width(), c.place.width) << c.name;
    }

    RunView& view = window.view();
    EXPECT_EQ(view.keyword(), "CCTV");
    EXPECT_EQ(view.pages_text(), "30");
    EXPECT_EQ(view.family_rule(), FamilyRule::all);
    EXPECT_TRUE(view.check_validity());
    EXPECT_EQ(view.sort_rule(), SortRule::by_address);
    window.单选框_只取IPV4源->click();
    window.单选框_不检测->click();
    window.单选框_按清晰度排序->click();
    EXPECT_FALSE(window.单选框_取全部源->isChecked());
    EXPECT_EQ(view.family_rule(), FamilyRule::ipv4_only);
    EXPECT_FALSE(view.check_validity());
    EXPECT_EQ(view.sort_rule(), SortRule::by_resolution);
    window.编辑框_关键词->setText(QString::fromUtf8("卫视"));
    EXPECT_EQ(view.keyword(), gbk("卫视"));
}

// The column right of a control's last inked text pixel, in the control's own coordinates;
// 0 for a control whose text may be longer than its box (an edit box).
int text_ink_end(const QWidget& widget) {
    const QFontMetrics metrics(widget.font());
    const int ink_end = metrics.boundingRect(shown_text(widget)).right() + 1;
    if (auto* label = qobject_cast<const QLabel*>(&widget)) return label->contentsRect().left() + ink_end;
    if (auto* radio = qobject_cast<const QRadioButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        return radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio).left() + ink_end;
    }
    if (auto* check = qobject_cast<const QCheckBox*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        return check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check).left() +
               ink_end;
    }
    if (auto* button = qobject_cast<const QPushButton*>(&widget)) return button->sizeHint().width();
    if (auto* box = qobject_cast<const QGroupBox*>(&widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box).right() + 1;
    }
    return 0;
}

QRect table_rect(const QWidget& widget) {
    const ControlLayout* control = main_window_layout().find(widget.objectName().toStdString());
    if (control == nullptr) return {};
    return {control->place.left, control->place.top, control->place.width, control->place.height};
}

TEST(MainWindow, EveryTextShowsWholeWithEachInstalledCjkFont) {
    const QFont application_font = QApplication::font();
    int fonts_tried = 0;
    for (const char* family : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "AR PL UMing CN"}) {
        if (!QFontDatabase::hasFamily(family)) continue;
        ++fonts_tried;
        SCOPED_TRACE(family);
        QApplication::setFont(QFont(family, 9));
        MainWindow window;
        // The progress as long as it gets in a run of a thousand sources.
        window.view().show_progress(
            {.settled = 999, .total = 1000, .kept = 999, .time_left = std::chrono::seconds(59)});
        // Every text finds its room inside its own group box: the window keeps its size.
        EXPECT_EQ(window.size(), QSize(494, 443));
        const QList<QWidget*> controls = window.findChildren<QWidget*>();
        for (QWidget* widget : controls) {
            // The controls of the layout; not the parts a widget is made of.
            if (main_window_layout().find(widget->objectName().toStdString()) == nullptr) continue;
            const std::string name = widget->objectName().toStdString();
            EXPECT_LE(text_ink_end(*widget), widget->width()) << name;
            EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry())) << name;
            for (QWidget* other : controls) {
                if (other == widget || other->parentWidget() != widget->parentWidget()) continue;
                // The table stacks some label rows two pixels into each other; no more than that.
                const QRect table_overlap = table_rect(*widget).intersected(table_rect(*other));
                EXPECT_EQ(widget->geometry().intersected(other->geometry()).height(), table_overlap.height())
                    << name << " overlaps " << other->objectName().toStdString();
            }
        }
    }
    QApplication::setFont(application_font);
    if (fonts_tried == 0) GTEST_SKIP() << "no CJK font is installed";
}

TEST(MainWindow, TheButtonStartsWhatItIsGivenAndBoxesPassTheSeam) {
    MainWindow window;
    window.show();
    window.编辑框_关键词->clear();
    int runs = 0;
    window.controller().set_run([&] {
        ++runs;
        window.view().show_message(gbk("出错了！"), gbk("请注意"), MessageIcon::error);
    });
    MessageBoxContent seen;
    answer_next_box([&](const MessageBoxContent& box) { seen = box; });
    window.按钮_一键取直播源->click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, (MessageBoxContent{gbk("出错了！"), gbk("请注意"), MessageIcon::error}));
    EXPECT_EQ(window.view().keyword(), "");
}

// The row below the others: 实测播放 only with checking (the choice kept for when checking
// is chosen again), 每台最多 within its range, and 按速度排序 one more of the four orders.
TEST(MainWindow, TheMediaRowIsReadThroughTheController) {
    MainWindow window;
    RunView& view = window.view();
    EXPECT_FALSE(view.measure_media());
    EXPECT_EQ(view.best_per_channel(), 0);
    EXPECT_TRUE(window.复选框_实测播放->isEnabled());

    window.复选框_实测播放->click();
    window.数值框_每台最多->setValue(2);
    window.单选框_按速度排序->click();
    EXPECT_TRUE(view.measure_media());
    EXPECT_EQ(view.best_per_channel(), 2);
    EXPECT_EQ(view.sort_rule(), SortRule::by_speed);
    EXPECT_FALSE(window.单选框_按直播源排序->isChecked());
    window.单选框_按电视台排序->click();
    EXPECT_FALSE(window.单选框_按速度排序->isChecked());
    EXPECT_EQ(view.sort_rule(), SortRule::by_station);
    // The arrow keys lead from the orders above to the fifth, below them.
    window.单选框_按清晰度排序->click();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.单选框_按清晰度排序->setFocus();
    QTest::keyClick(window.单选框_按清晰度排序, Qt::Key_Down);
    EXPECT_EQ(view.sort_rule(), SortRule::by_speed);

    window.单选框_不检测->click();
    EXPECT_FALSE(window.复选框_实测播放->isEnabled());
    window.单选框_检测->click();
    EXPECT_TRUE(window.复选框_实测播放->isEnabled());
    EXPECT_TRUE(view.measure_media());

    window.数值框_每台最多->setValue(500);
    EXPECT_EQ(view.best_per_channel(), 99);
}

fs::path test_folder(const std::string& name) {
    const fs::path folder =
        fs::temp_directory_path() / ("strevo_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

RunOptions options_for(const test::SearchSite& site, const fs::path& folder) {
    return {.search_base = site.base(),
            .output_folder = folder,
            .library = {run_directory() / XL_BUILT_RELATIVE_FOLDER / XL_BUILT_NAME, {}},
            .timings = {.page_count_pause = std::chrono::milliseconds(0)}};
}

// The window shown on the Qt event loop, its click running a search with `options` as the
// program's start joins them.
struct SearchingWindow {
    explicit SearchingWindow(RunOptions run_options) : options(std::move(run_options)) {
        window.controller().set_run([this] { run_search(window.view(), options); });
        window.show();
    }
    QtEventLoop loop;
    InstalledEventLoop installed{loop};
    RunOptions options;
    MainWindow window;
};

// Saving the files is the last step of a run: the bar stays short of its end while the
// entries settle and the files are written, and is full once the run is over. A run that
// finds nothing leaves it empty.
TEST(MainWindow, TheBarReachesItsEndExactlyWhenTheRunDoes) {
    test::StreamServer streams;
    std::vector<test::SiteResult> results;
    for (int i = 1; i <= 8; ++i) {
        results.push_back({"CCTV" + std::to_string(i), streams.at("/live/" + std::to_string(i) + ".m3u8")});
    }
    test::SearchSite site(results);
    const fs::path folder = test_folder("bar");
    QtEventLoop loop;
    InstalledEventLoop installed(loop);
    MainWindow window;
    QProgressBar& bar = *window.进度条_工作进度;
    struct Seen {
        int value;
        int maximum;
        bool files_written;
    };
    std::vector<Seen> seen;
    const fs::path list = folder / fs::path("TXT直播源_CCTV_已检测.txt");
    QObject::connect(&bar, &QProgressBar::valueChanged,
                     [&](int value) { seen.push_back({value, bar.maximum(), fs::exists(list)}); });
    RunOptions options = options_for(site, folder);
    window.controller().set_run([&] { run_search(window.view(), options); });
    window.show();
    window.按钮_一键取直播源->click();

    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(bar.maximum(), 9);  // eight entries, and the files
    EXPECT_EQ(bar.value(), 9);
    EXPECT_EQ(window.标签_进度显示->text(), QString::fromUtf8("已处理 8/8 · 已保留 8"));
    const Seen last = seen.back();
    EXPECT_EQ(last.value, last.maximum);
    EXPECT_TRUE(last.files_written);
    seen.pop_back();
    for (const Seen& s : seen) EXPECT_LT(s.value, s.maximum);
    EXPECT_EQ(seen.back().value, 8);  // every entry settled, the files still to come

    test::SearchSite empty({});
    options = options_for(empty, folder);
    answer_next_box([](const MessageBoxContent&) {});
    window.按钮_一键取直播源->click();
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(bar.maximum(), 1);
    EXPECT_EQ(window.标签_进度显示->text(), "");
    fs::remove_all(folder);
}

// The files of both programs, byte for byte (the workbook cell by cell, as its zip records
// when it was made). `apart`: the report's and the workbook's columns that measure time,
// which no two runs share.
void expect_same_files(const fs::path& window, const fs::path& cli, const std::string& keyword,
                       const std::string& checked, const std::set<size_t>& report_apart,
                       const std::set<size_t>& workbook_apart) {
    const std::string named = keyword + "_" + checked;
    for (const std::string& file : {"M3U直播源_" + named + ".m3u", "TXT直播源_" + named + ".txt"}) {
        EXPECT_EQ(test::read_file(window / file), test::read_file(cli / file)) << file;
    }
    const auto report = [&](const fs::path& folder) {
        std::string kept;
        std::istringstream lines(test::read_file(folder / ("报告_" + named + ".csv")));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            size_t column = 0;
            for (std::string field; std::getline(fields, field, ','); ++column) {
                kept += (report_apart.contains(column) ? std::string() : field) + ",";
            }
            kept += "\n";
        }
        return kept;
    };
    EXPECT_NE(report(window), "");
    EXPECT_EQ(report(window), report(cli));
    const auto cells = [&](const fs::path& folder) {
        std::optional<test::SheetRows> rows = test::workbook_cells(folder / ("Excel直播源_" + named + ".xlsx"));
        if (!rows) return test::SheetRows{};
        for (auto& row : *rows) {
            for (const size_t column : workbook_apart) {
                if (column < row.size()) row[column].clear();
            }
        }
        return *rows;
    };
    EXPECT_FALSE(cells(window).empty());
    EXPECT_EQ(cells(window), cells(cli));
}

test::ChildResult run_cli(const test::SearchSite& site, std::vector<std::string> settings,
                          const fs::path& out) {
    std::vector<std::string> arguments = {"--site", site.base(), "--out", out.string()};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    return test::run_child(
        {.program = (run_directory() / STREVO_CLI_NAME).string(), .arguments = arguments});
}

// The unattended program's run, started beside the window's: the two take as long as the
// longer of them, not as long as both.
std::future<test::ChildResult> run_cli_meanwhile(const test::SearchSite& site, std::vector<std::string> settings,
                                                 const fs::path& out) {
    return std::async(std::launch::async, [&site, settings = std::move(settings), out] { return run_cli(site, settings, out); });
}

// The window and the unattended program run the same run: for the same settings they write
// the same files.
TEST(MainWindow, AClickWritesWhatTheUnattendedProgramWrites) {
    test::StreamServer streams;
    std::vector<test::SiteResult> results;
    for (int i = 1; i <= 40; ++i) results.push_back({"卫视" + std::to_string(i % 7), streams.at("/live/" + std::to_string(i % 13) + ".m3u8"), "2026-12-" + std::to_string(10 + i % 9)});
    // Fields with commas and empty fields reach both programs' files alike.
    for (const test::SiteResult& odd : test::records_page_results()) results.push_back(odd);
    test::SearchSite site(results);
    const fs::path root = test_folder("window");
    SearchingWindow searching(options_for(site, root / "window"));
    MainWindow& window = searching.window;
    window.编辑框_关键词->setText(QString::fromUtf8("卫视"));
    window.编辑框_欲取页数->setText("2");
    window.单选框_不检测->click();
    window.单选框_按验证时间排序->click();
    auto cli_run = run_cli_meanwhile(site, {"--keyword", "卫视", "--pages", "2", "--order", "time"}, root / "cli");
    window.按钮_一键取直播源->click();
    EXPECT_EQ(window.标签_工作状态显示->text(), QString::fromUtf8("已完成，整理好的Excel、TXT及M3U文件已保存在运行目录下。"));

    const test::ChildResult cli = cli_run.get();
    ASSERT_EQ(cli.exit_code, 0) << cli.err;
    expect_same_files(root / "window", root / "cli", "卫视", "未检测", {}, {});
    fs::remove_all(root);
}

// A lineup chosen in the window (as the file dialog or a dropped file chooses it) greys the
// keyword, and the window's run of it writes what strevo-cli --lineup writes.
TEST(MainWindow, ALineupClickWritesWhatTheUnattendedProgramWrites) {
    test::StreamServer streams;
    test::SearchSite site(test::SearchSite::ByKeyword({
        {"CCTV1", {{"CCTV1", streams.at("/live/1.m3u8")}, {"CCTV10", streams.at("/live/2.m3u8")},
                   {"CCTV-1 高清", streams.at("/bad/3.m3u8")}}},
        {"CCTV-1", {{"cctv-1", streams.at("/live/4.m3u8")}, {"CCTV1", streams.at("/live/1.m3u8")}}},
        {"CCTV5+", {{"CCTV5+", streams.at("/flv/5.flv")}, {"CCTV5", streams.at("/live/6.m3u8")}}},
        {"湖南卫视", {{"湖南卫视", streams.at("/ts/7")}, {"湖南衛視", streams.at("/gone/8.flv")}}},
    }));
    const fs::path root = test_folder("lineup");
    const fs::path lineup = root / test::utf8_path("频道清单.txt");
    std::ofstream(lineup, std::ios::binary) << "央视,#genre#\nCCTV1|CCTV-1\nCCTV5+\n卫视,#genre#\n湖南卫视\n无此台\n";
    SearchingWindow searching(options_for(site, root / "window"));
    MainWindow& window = searching.window;
    window.controller().choose_lineup(lineup);
    EXPECT_FALSE(window.编辑框_关键词->isEnabled());
    EXPECT_EQ(window.标签_频道清单->text(), QString::fromUtf8("频道清单.txt"));
    window.编辑框_欲取页数->setText("1");
    auto cli_run = run_cli_meanwhile(site, {"--lineup", lineup.string(), "--pages", "1", "--check"}, root / "cli");
    window.按钮_一键取直播源->click();
    EXPECT_EQ(window.标签_工作状态显示->text(),
              QString::fromUtf8("已完成：清单 4 台中 3 台有源，无源的是 无此台。文件已保存在运行目录下。"));

    const test::ChildResult cli = cli_run.get();
    ASSERT_EQ(cli.exit_code, 0) << cli.err;
    EXPECT_EQ(test::read_file(root / "window" / test::utf8_path("TXT直播源_频道清单_已检测.txt")),
              "央视,#genre#\r\nCCTV1," + streams.at("/live/1.m3u8") + "\r\nCCTV1," + streams.at("/live/4.m3u8") +
                  "\r\nCCTV5+," + streams.at("/flv/5.flv") + "\r\n\r\n卫视,#genre#\r\n湖南卫视," + streams.at("/ts/7") +
                  "\r\n");
    // 用时 in the report.
    expect_same_files(root / "window", root / "cli", "频道清单", "已检测", {10}, {});
    fs::remove_all(root);
}

// Transport streams of the demo's largest picture, each address at a pace of its own,
// /paced/<KB a second>/<n> (0: as fast as loopback carries it); /gone/<n> answers 404.
// Paces far apart order the sources by speed the same way in every run.
class PacedStreams {
  public:
    PacedStreams() {
        for (std::int64_t segment = 0; segment < 4; ++segment) {
            media_ += demo::ts_segment(demo::Programme::p720, segment);
        }
        httplib::Server& server = server_.server();
        // One request a connection: no thread of the server waits on a connection kept open.
        server.set_keep_alive_max_count(1);
        // Threads enough for the window's run and the unattended program's at once: a request
        // that waited for a thread would start its pace late.
        server.new_task_queue = [] { return new demo::GrowingPool(32); };
        server.Get(R"(/paced/(\d+)/\d+)", [this](const httplib::Request& request, httplib::Response& response) {
            const long bytes_a_second = std::stol(request.matches[1]) * 1024;
            auto started = std::make_shared<std::optional<Clock::time_point>>();
            const auto pace = [this, bytes_a_second, started](size_t offset, size_t length,
                                                              httplib::DataSink& sink) {
                // Each piece at its time from the first: late pieces do not slow those after them.
                if (!*started) *started = Clock::now();
                if (bytes_a_second > 0) {
                    std::this_thread::sleep_until(
                        **started + std::chrono::microseconds(static_cast<long>(offset) * 1'000'000 / bytes_a_second));
                }
                return sink.write(media_.data() + offset, std::min<size_t>(length, 16 * 1024));
            };
            response.set_content_provider(media_.size(), "video/mp2t", pace);
        });
        server.Get(R"(/gone/\d+)", [](const auto&, httplib::Response& response) { response.status = 404; });
        server_.start();
    }
    std::string at(int kilobytes_a_second, int n) const {
        return server_.base() + "/paced/" + std::to_string(kilobytes_a_second) + "/" + std::to_string(n);
    }
    std::string gone(int n) const { return server_.base() + "/gone/" + std::to_string(n); }

  private:
    using Clock = std::chrono::steady_clock;
    std::string media_;
    test::HttpFixture server_;  // last: it stops before what its handlers use goes away
};

// With the media step, two at most of each channel, the fastest first: the same files again,
// but for the times each run measured.
TEST(MainWindow, AMeasuredClickWritesWhatTheUnattendedProgramWrites) {
    PacedStreams streams;
    // Three times apart, and the slowest still reads its half megabyte in under two seconds:
    // no read runs to its end.
    test::SearchSite site({{"卫视甲", streams.at(0, 1)},
                           {"卫视甲", streams.at(900, 2)},
                           {"卫视乙", streams.at(2700, 3)},
                           {"卫视甲", streams.at(300, 4)},
                           {"卫视乙", streams.at(300, 5)},
                           {"卫视乙", streams.gone(6)},
                           {"卫视甲", streams.at(0, 1)}});
    const fs::path root = test_folder("measured");
    SearchingWindow searching(options_for(site, root / "window"));
    MainWindow& window = searching.window;
    window.编辑框_关键词->setText(QString::fromUtf8("卫视"));
    window.复选框_实测播放->click();
    window.数值框_每台最多->setValue(2);
    window.单选框_按速度排序->click();
    auto cli_run = run_cli_meanwhile(
        site, {"--keyword", "卫视", "--check", "--measure", "--best", "2", "--order", "speed"}, root / "cli");
    window.按钮_一键取直播源->click();

    const test::ChildResult cli = cli_run.get();
    ASSERT_EQ(cli.exit_code, 0) << cli.err;
    EXPECT_EQ(test::read_file(root / "window" / fs::path("TXT直播源_卫视_已检测.txt")),
              "卫视甲," + streams.at(0, 1) + "\r\n卫视乙," + streams.at(2700, 3) + "\r\n卫视甲," + streams.at(900, 2) +
                  "\r\n卫视乙," + streams.at(300, 5) + "\r\n");
    // 用时, 速度, 播放倍速 and 首包用时 in the report; 速度 and 播放倍速 in the workbook.
    expect_same_files(root / "window", root / "cli", "卫视", "已检测", {8, 10, 11, 12}, {5, 6});
    fs::remove_all(root);
}

}  // namespace
}  // namespace strevo
