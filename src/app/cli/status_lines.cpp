#include "app/cli/status_lines.h"

#include "app/progress_display.h"
#include "output/user_texts.h"
#include "platform/terminal.h"

namespace strevo {
namespace {

// The statuses that the progress line stands for on a terminal.
bool is_entry_status(const std::string& text) {
    return is_filled_with_numbers(text, UserText::probing_entry) ||
           is_filled_with_numbers(text, UserText::taking_entry);
}

}  // namespace

ErrorOutput standard_error() {
    return {
        .terminal = is_terminal(TerminalStream::error),
        .line = [](std::string_view utf8) { write_terminal_line(TerminalStream::error, utf8); },
        .text = [](std::string_view utf8) { write_terminal_text(TerminalStream::error, utf8); }};
}

void StatusLines::status(const std::string& text) {
    if (output_.terminal && is_entry_status(text)) return;
    tell(text);
}

void StatusLines::box(const MessageBoxContent& box) {
    tell(box.title + "\r\n" + box.text);
}

void StatusLines::progress(const RunProgress& progress) {
    if (!output_.terminal) return;
    const std::string line = progress_line(progress);
    if (line.empty() || (progress.over && !drawing_)) return;
    // A code-page-936 text takes about a column a byte (a Chinese character two): blanks
    // wipe out what a longer line before left over.
    const size_t width = line.size();
    const std::string wipe(drawn_width_ > width ? drawn_width_ - width : 0, ' ');
    output_.text("\r" + terminal_text(line) + wipe);
    drawing_ = true;
    drawn_width_ = width;
    if (progress.over) end_progress_line();
}

void StatusLines::tell(const std::string& text) {
    end_progress_line();
    output_.line(terminal_text(text));
}

void StatusLines::end_progress_line() {
    if (!drawing_) return;
    output_.line("");
    drawing_ = false;
    drawn_width_ = 0;
}

}  // namespace strevo
