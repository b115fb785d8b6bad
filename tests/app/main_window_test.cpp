/*
 * Tests MainWindow against the layout table from main_window_layout() and against a local demo
 * site. Small helpers read a widget's shown text, check its kind, find where its text ink ends,
 * and turn a table entry into a QRect. The checks are: the table matches the built window, the
 * texts fit with each installed CJK font, an empty keyword is refused, and a click writes the
 * run's files. Message boxes are answered by a timer that is armed before the click, because the
 * click blocks while the modal box runs.
 */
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
#include "app/qt/event_loop_pump.h"
#include "app/window_layout.h"
#include "demo_site.h"
#include "text/code_page.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

using test::answer_next_message_box;
using Seen = test::SeenMessage;

QString qt_text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), utf8.size()); }

// A group box's text is its title. Other widgets use their "text" property, which comes back as an
// empty QString for widgets that lack it.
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
    // Reached only for a value outside the listed ControlKind enumerators.
    return false;
}

TEST(MainWindow, ControlsTextsDefaultsAndPlacesComeFromTheLayout) {
    MainWindow window("https://127.0.0.1:1", "/tmp");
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
        // An empty parent in the table means the control sits directly in the window, whose object
        // name must be "MainWindow".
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

    // The defaults are keyword CCTV, 30 pages, all families, checking on and sorting by address.
    // Each click then picks the other radio in its group, and 取全部源 turning unchecked shows the
    // radios in a group exclude each other.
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
    // The keyword comes back converted by gbk(), not as the UTF-8 that was typed.
    EXPECT_EQ(view.keyword(), gbk("卫视"));
}

// The column right of a control's last inked text pixel, in the control's own coordinates;
// 0 for a control whose text may be longer than its box (an edit box).
int text_ink_end(const QWidget& widget) {
    const QFontMetrics metrics(widget.font());
    // For example, a bounding rect whose right edge is 47 gives 48. A label with a contents rect
    // starting at 2 then returns 50, which must not exceed the widget's width.
    const int ink_end = metrics.boundingRect(shown_text(widget)).right() + 1;
    if (auto* label = qobject_cast<const QLabel*>(&widget)) return label->contentsRect().left() + ink_end;
    if (auto* radio = qobject_cast<const QRadioButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        // A radio button's text starts at the contents rect, to the right of its indicator.
        return radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio).left() + ink_end;
    }
    // A push button is measured by its whole size hint, padding included.
    if (auto* button = qobject_cast<const QPushButton*>(&widget)) return button->sizeHint().width();
    if (auto* box = qobject_cast<const QGroupBox*>(&widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        // A group box title is placed by the style, so its right edge comes from the label
        // sub-control rect.
        return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box).right() + 1;
    }
    return 0;
}

QRect table_rect(const QWidget& widget) {
    const ControlLayout* control = main_window_layout().find(widget.objectName().toStdString());
    // A widget not in the table gets an empty rect, so it must not overlap its siblings at all.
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
        // The font is set before the window is built, so every control picks it up.
        QApplication::setFont(QFont(family, 9));
        MainWindow window("https://127.0.0.1:1", "/tmp");
        // Every text finds its room inside its own group box: the window keeps its size.
        EXPECT_EQ(window.size(), QSize(494, 350));
        const QList<QWidget*> controls = window.findChildren<QWidget*>();
        for (QWidget* widget : controls) {
            // Unnamed children are Qt's own internal widgets and are not in the table.
            if (widget->objectName().isEmpty()) continue;
            const std::string name = widget->objectName().toStdString();
            EXPECT_LE(text_ink_end(*widget), widget->width()) << name;
            EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry())) << name;
            for (QWidget* other : controls) {
                if (other == widget || other->parentWidget() != widget->parentWidget()) continue;
                // The table stacks some label rows two pixels into each other; no more than that.
                const QRect table_overlap = table_rect(*widget).intersected(table_rect(*other));
                // The on-screen overlap must match the table's overlap exactly. Label rows placed
                // 2 pixels into each other must overlap by exactly 2 pixels.
                EXPECT_EQ(widget->geometry().intersected(other->geometry()).height(), table_overlap.height())
                    << name << " overlaps " << other->objectName().toStdString();
            }
        }
    }
    // The font is restored before any skip, so later tests see the original font.
    QApplication::setFont(application_font);
    if (fonts_tried == 0) GTEST_SKIP() << "no CJK font is installed";
}

TEST(MainWindow, EmptyKeywordIsRefusedWithABox) {
    MainWindow window("https://127.0.0.1:1", "/tmp");
    window.show();
    window.编辑框_关键词->clear();
    Seen seen;
    // The timer is armed before the click because click() only returns after the modal box is
    // closed. The timer retries every 50 ms until a modal box is active.
    answer_next_message_box(seen);
    window.按钮_一键取直播源->click();
    EXPECT_EQ(seen.title, QString::fromUtf8("出错了！"));
    EXPECT_EQ(seen.text, QString::fromUtf8("请注意，关键词不能为空！\n请输入关键词后重试。"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    // The status label still shows the waiting text, so no run started.
    EXPECT_EQ(window.标签_工作状态显示->text(), QString::fromUtf8("等待任务···"));
}

TEST(MainWindow, AClickRunsASearchToItsFiles) {
    demo::DemoSite site;
    // Port 0 lets the system pick a free port for both the site and the streams.
    ASSERT_TRUE(site.start({.bind = "127.0.0.1", .port = 0, .stream_port = 0}));
    const fs::path run_dir = fs::temp_directory_path() / ("strevo_window_" + std::to_string(getpid()));
    fs::remove_all(run_dir);
    fs::create_directories(run_dir);
    EventLoopPump pump;
    // The pump stays installed only while the click runs. The search ends inside click(), so its
    // results can be checked right after.
    install_event_pump(&pump);

    MainWindow window(site.base(), utf8_to_text(run_dir.string()));
    window.show();
    // Two pages instead of the default 30 keep the demo search short.
    window.编辑框_欲取页数->setText("2");
    window.按钮_一键取直播源->click();
    install_event_pump(nullptr);

    EXPECT_EQ(window.标签_工作状态显示->text(),
              QString::fromUtf8("已完成，整理好的Excel、TXT及M3U文件已保存在运行目录下。"));
    for (const char* name : {"Excel直播源_CCTV_已检测.xlsx", "M3U直播源_CCTV_已检测.m3u", "TXT直播源_CCTV_已检测.txt"}) {
        // Checking is on by default, so the file names carry 已检测 along with the keyword CCTV.
        EXPECT_TRUE(fs::exists(run_dir / "整理好的直播源" / name)) << name;
    }
    fs::remove_all(run_dir);
}

}  // namespace
}  // namespace strevo
