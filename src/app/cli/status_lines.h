// What strevo-cli tells on standard error while it runs: each status text a line, a message
// box its title and its text. On a terminal the walk over the entries, a status line for
// each of them, is one line of progress instead, drawn again in its place as entries settle;
// a file or a pipe gets every status line, as a log wants them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/message_boxes.h"
#include "seams/run_view.h"

namespace strevo {

struct ErrorOutput {
    bool terminal = false;
    std::function<void(std::string_view utf8)> line;  // written with a line end
    std::function<void(std::string_view utf8)> text;  // written as it is
};

// The program's standard error.
ErrorOutput standard_error();

class StatusLines {
  public:
    explicit StatusLines(ErrorOutput output) : output_(std::move(output)) {}

    void status(const std::string& text);  // code page 936
    void box(const MessageBoxContent& box);
    void progress(const RunProgress& progress);

  private:
    void tell(const std::string& text);
    void end_progress_line();

    ErrorOutput output_;
    bool drawing_ = false;  // the progress line is the last line, with no line end yet
    size_t drawn_width_ = 0;
};

}  // namespace strevo
