#include "app/qt/main_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

#include "text/code_page.h"

namespace strevo {
namespace {

// A label or radio button shows its text whole when its right-most ink (plus a pixel for
// anti-aliasing) lies inside it. Ink, not the advance: a full-width colon or full stop
// sits in the left half of its cell, so its blank right half may be cut off.
int width_to_show(const QWidget& widget, const QString& text) {
    const QFontMetrics metrics(widget.font());
    const int ink = std::max(metrics.boundingRect(text).right() + 1, 0) + 1;
    if (auto* radio = qobject_cast<const QRadioButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = text;
        const QRect contents = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        return contents.left() + ink;
    }
    return ink;
}

QWidget* create_control(const ControlLayout& control, QWidget* parent) {
    const QString text = QString::fromUtf8(control.text.data(), control.text.size());
    QWidget* widget = nullptr;
    switch (control.kind) {
        case ControlKind::label: widget = new QLabel(text, parent); break;
        case ControlKind::edit: widget = new QLineEdit(text, parent); break;
        case ControlKind::button: widget = new QPushButton(text, parent); break;
        case ControlKind::group_box: widget = new QGroupBox(text, parent); break;
        case ControlKind::radio_button: {
            auto* radio = new QRadioButton(text, parent);
            radio->setChecked(control.checked);
            widget = radio;
            break;
        }
    }
    widget->setObjectName(QString::fromUtf8(control.name.data(), control.name.size()));
    const Place& p = control.place;
    widget->setGeometry(p.left, p.top, p.width, p.height);
    return widget;
}

}  // namespace

QString to_qt(const std::string& text) { return QString::fromStdString(text_to_utf8(text)); }

std::string from_qt(const QString& text) { return utf8_to_text(text.toStdString()); }

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setObjectName("MainWindow");
    build_from(main_window_layout());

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
    分组框_小技巧 = control<QGroupBox>("分组框_小技巧");
    透明标签 = control<QLabel>("透明标签");
    透明标签2 = control<QLabel>("透明标签2");
    透明标签3 = control<QLabel>("透明标签3");
    分组框_免责声明 = control<QGroupBox>("分组框_免责声明");
    透明标签5 = control<QLabel>("透明标签5");
    透明标签4 = control<QLabel>("透明标签4");
    透明标签1 = control<QLabel>("透明标签1");

    connect(按钮_一键取直播源, &QPushButton::clicked, this, [this] {
        if (on_run_) on_run_();
    });
}

MainWindow::~MainWindow() = default;

// Controls are made at the table's places first, then measured with the font they got, then
// placed where their texts fit.
void MainWindow::build_from(const WindowLayout& layout) {
    setWindowTitle(QString::fromUtf8(layout.title.data(), layout.title.size()));
    for (const ControlLayout& c : layout.controls) {
        const int box = layout.index_of(c.parent);
        controls_.push_back(create_control(c, box < 0 ? static_cast<QWidget*>(this) : controls_[box]));
    }
    const FittedLayout fitted = fit_texts(layout, [&](const ControlLayout& c) {
        return width_to_show(*controls_[layout.index_of(c.name)], QString::fromUtf8(c.text.data(), c.text.size()));
    });
    for (size_t i = 0; i < controls_.size(); ++i) {
        const Place& p = fitted.places[i];
        controls_[i]->setGeometry(p.left, p.top, p.width, p.height);
    }
    setGeometry(50, 50, fitted.client_width, fitted.client_height);
    setFixedSize(fitted.client_width, fitted.client_height);
}

std::string MainWindow::text(std::string_view control) {
    auto* edit = this->control<QLineEdit>(control);
    return edit == nullptr ? std::string() : from_qt(edit->text());
}

bool MainWindow::checked(std::string_view control) {
    auto* radio = this->control<QRadioButton>(control);
    return radio != nullptr && radio->isChecked();
}

void MainWindow::set_status(const std::string& text) {
    标签_工作状态显示->setText(to_qt(text));
    // Painted now: the next step may block on the network before events run again.
    标签_工作状态显示->repaint();
}

void MainWindow::show_box(const MessageBoxContent& box) { exec_message_box(box, this); }

void exec_message_box(const MessageBoxContent& box, QWidget* parent) {
    QMessageBox shown(box.icon == MessageIcon::error ? QMessageBox::Critical : QMessageBox::Information,
                      to_qt(box.title), to_qt(box.text).replace("\r\n", "\n"), QMessageBox::Ok, parent);
    shown.exec();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (on_closing_) on_closing_();
    event->accept();
}

}  // namespace strevo
