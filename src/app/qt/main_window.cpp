/*
 * Builds the window's controls from the layout table, measures each text's ink with the font the
 * control got, and moves the controls to the places the fitted layout gives. The constructor then
 * puts the radio buttons into one button group per radio group, looks up the named control
 * pointers, and connects the buttons and toggles to the controller. Afterwards the controller
 * reads and writes controls by name through the WindowControls methods. Each of these looks the
 * name up in the layout and casts the widget, and does nothing or returns an empty value when the
 * name or the widget type does not match. Texts pass between QString and code page 936 in to_qt
 * and from_qt.
 */
#include "app/qt/main_window.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMimeData>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <map>

#include "output/user_texts.h"
#include "platform/file_path.h"
#include "text/code_page.h"

namespace strevo {
namespace {

// Reads the bytes with their length, so the view need not end in a null byte.
QString qt_text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A label, radio button or check box shows its text whole when its right-most ink (plus a
// pixel for anti-aliasing) lies inside it. Ink, not the advance: a full-width colon or full
// stop sits in the left half of its cell, so its blank right half may be cut off.
int width_to_show(const QWidget& widget, const QString& text) {
    const QFontMetrics metrics(widget.font());
    // boundingRect's right() is the last inked column, so +1 makes it a width, and max with 0
    // keeps it from going negative; the last +1 is the anti-aliasing pixel. For example, ink
    // ending at column 40 gives 42.
    const int ink = std::max(metrics.boundingRect(text).right() + 1, 0) + 1;
    const auto* button = qobject_cast<const QAbstractButton*>(&widget);
    // A label has no indicator, so the ink alone is its width.
    if (button == nullptr) return ink;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    // The style's contents rectangle starts after the box or circle and its spacing. For example,
    // a contents left edge of 20 and ink of 42 need a width of 62.
    const QStyle::SubElement contents = qobject_cast<const QCheckBox*>(button) != nullptr
                                            ? QStyle::SE_CheckBoxContents
                                            : QStyle::SE_RadioButtonContents;
    return button->style()->subElementRect(contents, &option, button).left() + ink;
}

// The widget is made for the control's kind and owned by the parent. Radio buttons and check boxes
// also get their starting check.
QWidget* new_widget(const ControlLayout& control, QWidget* parent) {
    const QString text = qt_text(control.text);
    switch (control.kind) {
        case ControlKind::label: return new QLabel(text, parent);
        case ControlKind::edit: return new QLineEdit(text, parent);
        case ControlKind::button: return new QPushButton(text, parent);
        case ControlKind::group_box: return new QGroupBox(text, parent);
        case ControlKind::radio_button: {
            auto* radio = new QRadioButton(text, parent);
            radio->setChecked(control.checked);
            return radio;
        }
        case ControlKind::check_box: {
            auto* box = new QCheckBox(text, parent);
            box->setChecked(control.checked);
            return box;
        }
        case ControlKind::number_box: {
            auto* box = new QSpinBox(parent);
            box->setRange(0, control.maximum);
            // toInt gives 0 for a text that is no number, and QSpinBox keeps the value within 0 to
            // the control's maximum.
            box->setValue(text.toInt());
            return box;
        }
        case ControlKind::progress_bar: {
            // The label beside it says how far the run has come, in words.
            auto* bar = new QProgressBar(parent);
            bar->setTextVisible(false);
            // With a range of 0 to 1 and a value of 0, the bar stays empty until set_bar gives it
            // the run's range.
            bar->setRange(0, 1);
            bar->setValue(0);
            return bar;
        }
    }
    // A kind the switch does not name still gets a plain widget, so controls_ keeps one widget per
    // layout entry.
    return new QWidget(parent);
}

QWidget* create_control(const ControlLayout& control, QWidget* parent) {
    QWidget* widget = new_widget(control, parent);
    // The object name is the layout's name. The geometry is the table's place until build_from
    // replaces it.
    widget->setObjectName(qt_text(control.name));
    const Place& p = control.place;
    widget->setGeometry(p.left, p.top, p.width, p.height);
    return widget;
}

}  // namespace

// The program's code page 936 text is turned into UTF-8 before QString reads it; from_qt goes the
// other way.
QString to_qt(const std::string& text) { return QString::fromStdString(text_to_utf8(text)); }

std::string from_qt(const QString& text) { return utf8_to_text(text.toStdString()); }

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setObjectName("MainWindow");
    const WindowLayout& layout = main_window_layout();
    // build_from must fill controls_ first, because the grouping and the control lookups index it.
    // tell_controller comes last so that its first choice_changed sees every control in place.
    build_from(layout);
    group_radio_buttons(layout);

    // A pointer is null when the layout has no control of that name or its widget is of another
    // type.
    透明标签_工作状态 = control<QLabel>("透明标签_工作状态");
    标签_工作状态显示 = control<QLabel>("标签_工作状态显示");
    透明标签_关键词 = control<QLabel>("透明标签_关键词");
    编辑框_关键词 = control<QLineEdit>("编辑框_关键词");
    透明标签_搜索页数 = control<QLabel>("透明标签_搜索页数");
    编辑框_欲取页数 = control<QLineEdit>("编辑框_欲取页数");
    按钮_一键取直播源 = control<QPushButton>("按钮_一键取直播源");
    分组框_搜索规则 = control<QGroupBox>("分组框_搜索规则");
    单选框_取全部源 = control<QRadioButton>("单选框_取全部源");
    单选框_只取IPV6源 = control<QRadioButton>("单选框_只取IPV6源");
    单选框_只取IPV4源 = control<QRadioButton>("单选框_只取IPV4源");
    分组框_是否检测有效性 = control<QGroupBox>("分组框_是否检测有效性");
    单选框_检测 = control<QRadioButton>("单选框_检测");
    单选框_不检测 = control<QRadioButton>("单选框_不检测");
    分组框_排序规则 = control<QGroupBox>("分组框_排序规则");
    单选框_按直播源排序 = control<QRadioButton>("单选框_按直播源排序");
    单选框_按电视台排序 = control<QRadioButton>("单选框_按电视台排序");
    单选框_按验证时间排序 = control<QRadioButton>("单选框_按验证时间排序");
    单选框_按清晰度排序 = control<QRadioButton>("单选框_按清晰度排序");
    单选框_按速度排序 = control<QRadioButton>("单选框_按速度排序");
    分组框_小技巧 = control<QGroupBox>("分组框_小技巧");
    透明标签 = control<QLabel>("透明标签");
    透明标签2 = control<QLabel>("透明标签2");
    透明标签3 = control<QLabel>("透明标签3");
    分组框_免责声明 = control<QGroupBox>("分组框_免责声明");
    透明标签5 = control<QLabel>("透明标签5");
    透明标签4 = control<QLabel>("透明标签4");
    透明标签1 = control<QLabel>("透明标签1");
    复选框_实测播放 = control<QCheckBox>("复选框_实测播放");
    透明标签_每台最多 = control<QLabel>("透明标签_每台最多");
    数值框_每台最多 = control<QSpinBox>("数值框_每台最多");
    进度条_工作进度 = control<QProgressBar>("进度条_工作进度");
    标签_进度显示 = control<QLabel>("标签_进度显示");
    按钮_频道清单 = control<QPushButton>("按钮_频道清单");
    标签_频道清单 = control<QLabel>("标签_频道清单");
    按钮_清除清单 = control<QPushButton>("按钮_清除清单");
    // Without this, dragEnterEvent and dropEvent are never called.
    setAcceptDrops(true);

    tell_controller(layout);
}

MainWindow::~MainWindow() = default;

// Controls are made at the table's places first, then measured with the font they got, then
// placed where their texts fit.
void MainWindow::build_from(const WindowLayout& layout) {
    setWindowTitle(qt_text(layout.title));
    for (const ControlLayout& c : layout.controls) {
        // index_of gives the parent's slot in controls_, so a parent must be made before its
        // children. A negative index puts the control on the window itself.
        const int box = layout.index_of(c.parent);
        controls_.push_back(create_control(c, box < 0 ? static_cast<QWidget*>(this) : controls_[box]));
    }
    // Each width is measured on the widget just made, so its own font and style count.
    const FittedLayout fitted = fit_texts(layout, [&](const ControlLayout& c) {
        return width_to_show(*controls_[layout.index_of(c.name)], qt_text(c.text));
    });
    for (size_t i = 0; i < controls_.size(); ++i) {
        // fitted.places is read in the layout's order, the same order as controls_.
        const Place& p = fitted.places[i];
        controls_[i]->setGeometry(p.left, p.top, p.width, p.height);
    }
    // The window is fixed at the fitted client size, so the fitted places stay right.
    setGeometry(50, 50, fitted.client_width, fitted.client_height);
    setFixedSize(fitted.client_width, fitted.client_height);
}

// One button group for each radio group: a radio button outside its group box is still
// one of its choices.
void MainWindow::group_radio_buttons(const WindowLayout& layout) {
    std::map<std::string_view, QButtonGroup*> groups;
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        auto* radio = qobject_cast<QRadioButton*>(controls_[i]);
        if (radio == nullptr) continue;
        // The first radio button of a group makes its QButtonGroup, owned by the window, and later
        // ones join it. The group keeps the buttons exclusive whatever their parent widgets are.
        QButtonGroup*& group = groups[radio_group(layout.controls[i])];
        if (group == nullptr) group = new QButtonGroup(this);
        group->addButton(radio);
    }
}

void MainWindow::tell_controller(const WindowLayout& layout) {
    connect(按钮_一键取直播源, &QPushButton::clicked, this,
            [this] { controller_.button_clicked(); });
    connect(按钮_频道清单, &QPushButton::clicked, this, [this] { controller_.lineup_button_clicked(); });
    connect(按钮_清除清单, &QPushButton::clicked, this, [this] { controller_.clear_lineup_clicked(); });
    // Any radio button or check box reports its toggles. Switching a radio choice toggles two
    // buttons, so one click may call choice_changed twice.
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        const ControlKind kind = layout.controls[i].kind;
        if (kind != ControlKind::radio_button && kind != ControlKind::check_box) continue;
        connect(qobject_cast<QAbstractButton*>(controls_[i]), &QAbstractButton::toggled, this,
                [this] { controller_.choice_changed(); });
    }
    // Called once so the controller acts on the starting choices before any toggle.
    controller_.choice_changed();
}

// For a name not in the layout or a widget of another kind, the getters give an empty text, false
// or 0, and the setters do nothing.
std::string MainWindow::text(std::string_view control) {
    auto* edit = this->control<QLineEdit>(control);
    return edit == nullptr ? std::string() : from_qt(edit->text());
}

bool MainWindow::checked(std::string_view control) {
    auto* button = this->control<QAbstractButton>(control);
    return button != nullptr && button->isChecked();
}

int MainWindow::number(std::string_view control) {
    auto* box = this->control<QSpinBox>(control);
    return box == nullptr ? 0 : box->value();
}

void MainWindow::set_enabled(std::string_view control, bool enabled) {
    if (QWidget* widget = this->control<QWidget>(control)) widget->setEnabled(enabled);
}

void MainWindow::set_text(std::string_view control, const std::string& text) {
    auto* label = this->control<QLabel>(control);
    if (label == nullptr) return;
    label->setText(to_qt(text));
    // repaint draws now rather than on a later pass of the event loop, so the change shows even
    // while a long step holds the loop.
    label->repaint();
}

void MainWindow::set_bar(std::string_view control, int value, int maximum) {
    auto* bar = this->control<QProgressBar>(control);
    if (bar == nullptr) return;
    // A new range first empties the bar, so its old value is never taken as one of the new.
    if (bar->maximum() != maximum) {
        bar->reset();
        bar->setRange(0, maximum);
    }
    // For example, a run of 1000 entries has a maximum of 1001, so the bar is full only when the
    // value reaches 1001.
    bar->setValue(value);
    bar->repaint();
}

void MainWindow::show_box(const MessageBoxContent& box) { exec_message_box(box, this); }

std::optional<std::filesystem::path> MainWindow::choose_file(const std::string& title) {
    // Only .txt files are offered. A cancelled dialog gives an empty name and so no path.
    const QString filter = to_qt(user_text(UserText::lineup_dialog_files)) + " (*.txt)";
    const QString chosen = QFileDialog::getOpenFileName(this, to_qt(title), QString(), filter);
    if (chosen.isEmpty()) return std::nullopt;
    // Qt's name is UTF-8, so it goes through path_from_utf8 and not through the code page.
    return path_from_utf8(chosen.toStdString());
}

namespace {

std::optional<std::filesystem::path> dropped_file(const QMimeData* data) {
    // Only a drop of exactly one URL that is a local file counts. Several files or a non-local
    // link give no file, so the drag is not accepted and the controller hears nothing.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return std::nullopt;
    return path_from_utf8(data->urls().front().toLocalFile().toStdString());
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // The drag must be accepted here for the drop to be delivered to dropEvent.
    if (dropped_file(event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (const std::optional<std::filesystem::path> file = dropped_file(event->mimeData())) {
        controller_.file_dropped(*file);
        event->acceptProposedAction();
    }
}

void exec_message_box(const MessageBoxContent& box, QWidget* parent) {
    // box.icon chooses the Critical or Information icon, and CRLF line ends become LF before the
    // text is shown.
    QMessageBox shown(box.icon == MessageIcon::error ? QMessageBox::Critical : QMessageBox::Information,
                      to_qt(box.title), to_qt(box.text).replace("\r\n", "\n"), QMessageBox::Ok, parent);
    // exec blocks in a nested loop until the box is closed.
    shown.exec();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The controller hears of the close first, and the close is always accepted.
    controller_.closing();
    event->accept();
}

}  // namespace strevo
