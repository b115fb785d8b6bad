#include "app/qt/main_window.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/message_boxes.h"
#include "app/qt/qt_event_loop.h"
#include "app/window_layout.h"
#include "platform/file_path.h"
#include "platform/run_directory.h"
#include "run/run_search.h"
#include "support/child_process.h"
#include "support/read_file.h"
#include "support/records_page.h"
#include "support/search_site.h"
#include "text/code_page.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;


QString qt_text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), utf8.size()); }

QString shown_text(const QWidget& widget) {
    if (auto* box = qobject_cast<const QGroupBox*>(&widget)) return box->title();
    return widget.property("text").toString();
}

bool is_kind(const QWidget& widget, ControlKind kind) {
    switch (kind) {
        case ControlKind::label: return qobject_cast<const QLabel*>(&widget) != nullptr;
        case ControlKind::edit: return qobject_cast<const QLineEdit*>(&widget) != nullptr;
        case ControlKind::button: return qobject_cast<const QPushButton*>(&widget) != nullptr;
        case ControlKind::group_box: return qobject_cast<const QGroupBox*>(&widget) != nullptr;
        case ControlKind::radio_button: return qobject_cast<const QRadioButton*>(&widget) != nullptr;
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
        if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            EXPECT_EQ(radio->isChecked(), c.checked) << c.name;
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
        // Every text finds its room inside its own group box: the window keeps its size.
        EXPECT_EQ(window.size(), QSize(494, 350));
        const QList<QWidget*> controls = window.findChildren<QWidget*>();
        for (QWidget* widget : controls) {
            if (widget->objectName().isEmpty()) continue;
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
    window.set_run_handler([&] {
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

// The window and the unattended program run the same run: for the same settings they write
// the same files, byte for byte (the workbook part by part: its zip records its time).
TEST(MainWindow, AClickWritesWhatTheUnattendedProgramWrites) {
    test::StreamServer streams;
    std::vector<test::SiteResult> results;
    for (int i = 1; i <= 40; ++i) results.push_back({"卫视" + std::to_string(i % 7), streams.at("/live/" + std::to_string(i % 13) + ".m3u8"), "2026-12-" + std::to_string(10 + i % 9)});
    // Fields with commas and empty fields reach both programs' files alike.
    for (const test::SiteResult& odd : test::records_page_results()) results.push_back(odd);
    test::SearchSite site(results);
    const fs::path root = fs::temp_directory_path() / ("strevo_window_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "window");
    QtEventLoop loop;
    InstalledEventLoop installed(loop);

    MainWindow window;
    const RunOptions options{
        .search_base = site.base(),
        .output_folder = root / "window",
        .library = {run_directory() / XL_BUILT_RELATIVE_FOLDER / XL_BUILT_NAME, {}},
        .timings = {.page_count_pause = std::chrono::milliseconds(0)}};
    window.set_run_handler([&] { run_search(window.view(), options); });
    window.show();
    window.编辑框_关键词->setText(QString::fromUtf8("卫视"));
    window.编辑框_欲取页数->setText("2");
    window.单选框_不检测->click();
    window.单选框_按验证时间排序->click();
    window.按钮_一键取直播源->click();
    EXPECT_EQ(window.标签_工作状态显示->text(), QString::fromUtf8("已完成，整理好的Excel、TXT及M3U文件已保存在运行目录下。"));

    const test::ChildResult cli =
        test::run_child({.program = (run_directory() / STREVO_CLI_NAME).string(),
                         .arguments = {"--site", site.base(), "--keyword", "卫视", "--pages", "2",
                                       "--order", "time", "--out", (root / "cli").string()}});
    ASSERT_EQ(cli.exit_code, 0) << cli.err;
    for (const char* name : {"M3U直播源_卫视_未检测.m3u", "TXT直播源_卫视_未检测.txt", "报告_卫视_未检测.csv"}) {
        EXPECT_EQ(test::read_file(root / "window" / name), test::read_file(root / "cli" / name)) << name;
    }
    for (const char* part : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/workbook.xml"}) {
        const auto unpacked = [&](const char* folder) {
            const std::string command = "python3 -c \"import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))\" '" +
                                        (root / folder / "Excel直播源_卫视_未检测.xlsx").string() + "' " + part;
            return test::run_child({.program = "/bin/sh", .arguments = {"-c", command}}).out;
        };
        EXPECT_FALSE(unpacked("window").empty()) << part;
        EXPECT_EQ(unpacked("window"), unpacked("cli")) << part;
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace strevo
