/*
 * Implements the window controller over the toolkit's WindowControls, so the Qt and Win32 windows
 * share it. Each RunView getter reads its named control at the moment the run asks. Each setter
 * passes status text, progress and message boxes on through the same interface. serve installs the
 * run and close actions; the button and closing events call them only when installed. lineup_
 * holds the chosen lineup, and choose_lineup and clear_lineup_clicked keep the keyword box and the
 * clear button in step with it.
 */
#include "app/window_controller.h"

#include <algorithm>
#include <cctype>

#include "app/message_boxes.h"
#include "app/program_files.h"
#include "app/progress_display.h"
#include "app/run_program.h"
#include "app/window_layout.h"
#include "platform/file_path.h"
#include "output/user_texts.h"

namespace strevo {
namespace {

// Controls are found by name, so these strings must match the layout table's names exactly.
constexpr std::string_view keyword_box = "编辑框_关键词";
constexpr std::string_view pages_box = "编辑框_欲取页数";
constexpr std::string_view check_button = "单选框_检测";
constexpr std::string_view measure_box = "复选框_实测播放";
constexpr std::string_view best_box = "数值框_每台最多";
constexpr std::string_view status_label = "标签_工作状态显示";
constexpr std::string_view progress_bar = "进度条_工作进度";
constexpr std::string_view progress_text = "标签_进度显示";
constexpr std::string_view lineup_label = "标签_频道清单";
constexpr std::string_view clear_lineup_button = "按钮_清除清单";

// Checks the radio buttons in array order and returns the first checked one's choice, or nullopt
// when none is checked.
template <typename Choice, size_t n>
std::optional<Choice> checked_choice(WindowControls& controls,
                                     const ChoiceControl<Choice> (&choices)[n]) {
    for (const auto& c : choices) {
        if (controls.checked(c.control)) return c.choice;
    }
    return std::nullopt;
}

}  // namespace

void WindowController::serve(const ProgramSetup& setup) {
    // Captures `this` and `setup` by reference, so each click runs against them as they are then.
    run_ = [this, &setup] { run_from_window(*this, setup); };
    close_ = [] { end_program(0); };
}

void WindowController::button_clicked() {
    if (run_) run_();
}

// The media step follows a check: without checking there is nothing for it to follow.
void WindowController::choice_changed() {
    controls_.set_enabled(measure_box, controls_.checked(check_button));
    // The clear button is refreshed here too, so any state change leaves it enabled exactly while
    // a lineup is chosen.
    controls_.set_enabled(clear_lineup_button, lineup_.has_value());
}

void WindowController::closing() {
    if (close_) close_();
}

void WindowController::lineup_button_clicked() {
    if (const std::optional<std::filesystem::path> file = controls_.choose_file(user_text(UserText::lineup_dialog_title)))
        choose_lineup(*file);
}

void WindowController::clear_lineup_clicked() {
    lineup_.reset();
    controls_.set_text(lineup_label, "");
    controls_.set_enabled(keyword_box, true);
    controls_.set_enabled(clear_lineup_button, false);
}

void WindowController::file_dropped(const std::filesystem::path& file) {
    // extension() keeps the dot and is lowercased, so "a.TXT" matches ".txt"; a file with no
    // extension gives an empty string and is ignored.
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".txt") choose_lineup(file);
}

void WindowController::choose_lineup(const std::filesystem::path& file) {
    lineup_ = file;
    // Only the file's name is shown, not its folder.
    controls_.set_text(lineup_label, text_from_path(file.filename()));
    controls_.set_enabled(keyword_box, false);
    controls_.set_enabled(clear_lineup_button, true);
}

std::string WindowController::keyword() {
    return controls_.text(keyword_box);
}

std::string WindowController::pages_text() {
    return controls_.text(pages_box);
}

FamilyRule WindowController::family_rule() {
    // With no family radio button checked, every address family is taken.
    return checked_choice(controls_, family_controls).value_or(FamilyRule::all);
}

bool WindowController::check_validity() {
    return controls_.checked(check_button);
}

std::optional<SortRule> WindowController::sort_rule() {
    // No default here: with no order checked, the run receives nullopt.
    return checked_choice(controls_, order_controls);
}

bool WindowController::measure_media() {
    return controls_.checked(measure_box);
}

int WindowController::best_per_channel() {
    // Clamped to 0 through the box's layout maximum. With a maximum of 99, a value of 150 becomes
    // 99 and -3 becomes 0.
    return std::clamp(controls_.number(best_box), 0, main_window_layout().find(best_box)->maximum);
}

void WindowController::set_status(const std::string& text) {
    controls_.set_text(status_label, text);
}

void WindowController::show_message(const std::string& title, const std::string& text,
                                    MessageIcon icon) {
    show_message_box({title, text, icon},
                     [this](const MessageBoxContent& box) { controls_.show_box(box); });
}

void WindowController::show_progress(const RunProgress& progress) {
    // bar_position turns the progress into the bar's fill, and the label then shows the matching
    // text.
    const BarPosition bar = bar_position(progress);
    controls_.set_bar(progress_bar, bar.value, bar.maximum);
    controls_.set_text(progress_text, progress_label(progress));
}

}  // namespace strevo
