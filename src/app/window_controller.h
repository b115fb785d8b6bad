// The window as a search run sees it and as the user works it, the same for the Qt and the
// Win32 window: each setting read from its control at the moment the run asks for it, the
// status line, the progress, the message boxes; a click on the button runs a search,
// 实测播放 can be chosen only while checking is, and closing the window ends the program.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "app/window_controls.h"
#include "seams/run_view.h"

namespace strevo {

struct ProgramSetup;

// The radio button that stands for a choice.
template <typename Choice>
struct ChoiceControl {
    std::string_view control;
    Choice choice;
};

// In the order a run asks them: the first checked one is the choice.
inline constexpr ChoiceControl<FamilyRule> family_controls[] = {
    {"单选框_只取IPV6源", FamilyRule::ipv6_only},
    {"单选框_只取IPV4源", FamilyRule::ipv4_only},
    {"单选框_取全部源", FamilyRule::all},
};
inline constexpr ChoiceControl<SortRule> order_controls[] = {
    {"单选框_按直播源排序", SortRule::by_address}, {"单选框_按电视台排序", SortRule::by_station},
    {"单选框_按验证时间排序", SortRule::by_time},  {"单选框_按清晰度排序", SortRule::by_resolution},
    {"单选框_按速度排序", SortRule::by_speed},
};

class WindowController : public RunView {
  public:
    explicit WindowController(WindowControls& controls) : controls_(controls) {}

    // The program's window: a click on the button runs a search with `setup` (which must
    // outlive the window), and closing the window ends the program.
    void serve(const ProgramSetup& setup);
    // What a click on the button runs, and what closing the window does, instead, for a test.
    void set_run(std::function<void()> run) { run_ = std::move(run); }
    void set_close(std::function<void()> close) { close_ = std::move(close); }

    // What the window tells the controller of the user's doing.
    void button_clicked();
    // A radio button or check box changed its state, by a click, a key or the program.
    void choice_changed();
    // The window is about to close.
    void closing();
    // The lineup's buttons, and a file dropped on the window: a lineup chosen greys the
    // keyword box, as the run searches the lineup instead; a file not ending in .txt is
    // passed over.
    void lineup_button_clicked();
    void clear_lineup_clicked();
    void file_dropped(const std::filesystem::path& file);
    void choose_lineup(const std::filesystem::path& file);

    std::string keyword() override;
    std::string pages_text() override;
    FamilyRule family_rule() override;
    bool check_validity() override;
    std::optional<SortRule> sort_rule() override;
    bool measure_media() override;
    int best_per_channel() override;
    std::optional<std::filesystem::path> lineup_file() override { return lineup_; }
    void set_status(const std::string& text) override;
    void show_message(const std::string& title, const std::string& text, MessageIcon icon) override;
    void show_progress(const RunProgress& progress) override;

  private:
    WindowControls& controls_;
    std::function<void()> run_;
    std::function<void()> close_;
    std::optional<std::filesystem::path> lineup_;
};

}  // namespace strevo
