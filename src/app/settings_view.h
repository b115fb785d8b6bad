// The run's view of a front-end: each search setting read from its control, by the control's
// name in the window's layout, at the moment the run asks for it.
#pragma once

#include "app/controls.h"
#include "seams/run_view.h"

namespace strevo {

class SettingsView : public RunView {
  public:
    explicit SettingsView(Controls& controls) : controls_(controls) {}

    std::string keyword() override;
    std::string pages_text() override;
    FamilyRule family_rule() override;
    bool check_validity() override;
    std::optional<SortRule> sort_rule() override;
    void set_status(const std::string& text) override;
    void show_message(const std::string& title, const std::string& text, MessageIcon icon) override;

  private:
    Controls& controls_;
};

}  // namespace strevo
