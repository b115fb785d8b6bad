// The one window in Qt: its controls built from the layout table, and the few things the
// window controller asks of them. What the window does is the controller's.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/window_controller.h"
#include "app/window_controls.h"
#include "app/window_layout.h"

namespace strevo {

class MainWindow : public QWidget, public WindowControls {
    Q_OBJECT

  public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    WindowController& controller() { return controller_; }
    // The run's view of this window.
    RunView& view() { return controller_; }

    std::string text(std::string_view control) override;
    bool checked(std::string_view control) override;
    int number(std::string_view control) override;
    void set_enabled(std::string_view control, bool enabled) override;
    void set_text(std::string_view control, const std::string& text) override;
    void set_bar(std::string_view control, int value, int maximum) override;
    void show_box(const MessageBoxContent& box) override;
    std::optional<std::filesystem::path> choose_file(const std::string& title) override;

    QLabel* 透明标签_工作状态;
    QLabel* 标签_工作状态显示;
    QLabel* 透明标签_关键词;
    QLineEdit* 编辑框_关键词;
    QLabel* 透明标签_搜索页数;
    QLineEdit* 编辑框_欲取页数;
    QPushButton* 按钮_一键取直播源;
    QGroupBox* 分组框_搜索规则;
    QRadioButton* 单选框_取全部源;
    QRadioButton* 单选框_只取IPV6源;
    QRadioButton* 单选框_只取IPV4源;
    QGroupBox* 分组框_是否检测有效性;
    QRadioButton* 单选框_检测;
    QRadioButton* 单选框_不检测;
    QGroupBox* 分组框_排序规则;
    QRadioButton* 单选框_按直播源排序;
    QRadioButton* 单选框_按电视台排序;
    QRadioButton* 单选框_按验证时间排序;
    QRadioButton* 单选框_按清晰度排序;
    QRadioButton* 单选框_按速度排序;
    QGroupBox* 分组框_小技巧;
    QLabel* 透明标签;
    QLabel* 透明标签2;
    QLabel* 透明标签3;
    QGroupBox* 分组框_免责声明;
    QLabel* 透明标签5;
    QLabel* 透明标签4;
    QLabel* 透明标签1;
    QCheckBox* 复选框_实测播放;
    QLabel* 透明标签_每台最多;
    QSpinBox* 数值框_每台最多;
    QProgressBar* 进度条_工作进度;
    QLabel* 标签_进度显示;
    QPushButton* 按钮_频道清单;
    QLabel* 标签_频道清单;
    QPushButton* 按钮_清除清单;

  protected:
    void closeEvent(QCloseEvent* event) override;
    // A .txt file dropped on the window chooses it as the lineup.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void build_from(const WindowLayout& layout);
    void group_radio_buttons(const WindowLayout& layout);
    void tell_controller(const WindowLayout& layout);
    template <typename Widget>
    Widget* control(std::string_view name) {
        const int index = main_window_layout().index_of(name);
        return index < 0 ? nullptr : qobject_cast<Widget*>(controls_[static_cast<size_t>(index)]);
    }

    std::vector<QWidget*> controls_;  // in the layout's order
    WindowController controller_{*this};
};

// Texts between the window (QString) and the program (code page 936).
QString to_qt(const std::string& text);
std::string from_qt(const QString& text);

// A modal box with one OK button, over the parent (or on its own); returns once it is closed.
void exec_message_box(const MessageBoxContent& box, QWidget* parent = nullptr);

}  // namespace strevo
