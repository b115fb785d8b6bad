#include "run/run_steps.h"

#include "net/transfer_failure.h"
#include "net/web_request.h"
#include "output/user_texts.h"
#include "seams/event_loop.h"
#include "text/code_page.h"

namespace strevo {

void show_error(RunView& view, const std::string& message) {
    view.show_message(user_text(UserText::error_title), message, MessageIcon::error);
}

RunOutcome stop(RunView& view, RunOutcome outcome, const std::string& message, MessageIcon icon) {
    view.set_status(user_text(UserText::idle));
    view.show_message(user_text(icon == MessageIcon::error ? UserText::error_title : UserText::info_title),
                      message, icon);
    return outcome;
}

RunOutcome tell_unwritten(RunView& view, const FileFailure& failure) {
    view.set_status(user_text(UserText::save_failed));
    show_error(view, unsaved_files_message(failure));
    return RunOutcome::files_not_written;
}

// What keeps the first page from telling the total, when it is the site and not the
// keyword, in the words of the box: no answer at all, an answer too slow or cut short, too
// large a page, redirects without end, a status other than 200, or a page that is not the
// UTF-8 it must be. Only a page read whole may say "no results".
std::optional<std::string> site_problem(const TransferResult& first_page) {
    switch (classify(first_page)) {
        case TransferFailure::none: break;
        case TransferFailure::too_many_redirects: return user_text(UserText::site_redirect_loop);
        case TransferFailure::no_answer:
        case TransferFailure::timed_out:
        case TransferFailure::too_slow: return user_text(UserText::site_too_slow);
        case TransferFailure::cut_short: return user_text(UserText::site_page_cut_short);
        case TransferFailure::too_large:
            return user_text(UserText::site_page_too_large, {{"limit", std::to_string(body_limit >> 20)}});
        case TransferFailure::headers_too_large: return user_text(UserText::site_headers_too_large);
        case TransferFailure::closed:
            if (first_page.answered()) return user_text(UserText::site_page_cut_short);
            return user_text(UserText::site_unreachable);
        default: return user_text(UserText::site_unreachable);
    }
    if (first_page.status != 200) return user_text(UserText::site_http_status, {{"status", std::to_string(first_page.status)}});
    if (!is_valid_utf8(as_text(first_page.body))) return user_text(UserText::site_page_encoding);
    return std::nullopt;
}



void decide_entry(RunView& view, const RunTimings& timings, ProbeAhead& probes, const FoundSource& source,
                  const KeptSources& kept, const std::string& entries, EntryReport& row) {
    const FamilyRule family = view.family_rule();
    const EntryFate fate = entry_fate(source, kept, family);
    row.outcome = outcome_of(fate);
    if (fate == EntryFate::not_a_stream) row.skip_cause = SkipCause::not_a_stream;
    if (fate != EntryFate::candidate) return;
    const std::string entry = std::to_string(row.number);
    if (view.check_validity()) {
        view.set_status(user_text(UserText::probing_entry, {{"entry", entry}, {"entries", entries}}));
        delay_pumping(timings.step_pause);
        row.probe = probes.verdict(row.number, family);
        if (!row.probe->alive) row.outcome = EntryOutcome::dead;
    } else {
        probes.checking_stopped();
        view.set_status(user_text(UserText::taking_entry, {{"entry", entry}, {"entries", entries}}));
        delay_pumping(timings.step_pause);
    }
}

}  // namespace strevo
