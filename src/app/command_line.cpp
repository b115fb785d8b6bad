/*
 * Turns the command line into a StartChoice. An OptionReader walks the arguments in order and
 * fills a SearchRequest that starts from the window's edit-box texts. The first help, version or
 * problem is recorded and ends the walk. After the walk come the checks between options, and then
 * the search site: --site, or else the variable, strevo.ini and the built-in address, each address
 * checked before it is taken. Refusals carry a user text with the offending value converted to
 * code page 936 and its control characters shown as hex.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

#include "app/window_layout.h"
#include "output/user_texts.h"
#include "platform/file_path.h"
#include "text/code_page.h"
#include "text/control_characters.h"

namespace strevo {
namespace {

// The bad_host and none cases both fall through to the bad-host text.
UserText problem_text(SiteProblem problem) {
    switch (problem) {
        case SiteProblem::control_character:
            return UserText::site_control_character;
        case SiteProblem::not_https: return UserText::site_not_https;
        case SiteProblem::user_info: return UserText::site_user_info;
        case SiteProblem::path: return UserText::site_path;
        case SiteProblem::bad_port: return UserText::site_bad_port;
        case SiteProblem::bad_host:
        case SiteProblem::none: break;
    }
    return UserText::site_bad_host;
}

StartChoice refused(std::string message) {
    return {.action = StartAction::refuse, .message = std::move(message)};
}

// The refusal names the address with its control characters shown, the source it came from, and
// the reason for its check's problem.
StartChoice refused_site(const SiteCheck& check, std::string_view address, std::string_view origin) {
    return refused(
        user_text(UserText::site_refused, {{"address", utf8_to_text(with_controls_shown(address))},
                                           {"origin", origin},
                                           {"reason", user_text(problem_text(check.problem))}}));
}

// Only not_text has its own message; every other settings problem is reported as the site line
// given twice, with the numbers of both lines.
StartChoice refused_settings(const SiteSetting& setting) {
    const std::string file(settings_file_name());
    if (setting.problem == SettingsProblem::not_text)
        return refused(user_text(UserText::settings_not_text, {{"file", file}}));
    return refused(user_text(UserText::settings_site_twice,
                             {{"file", file},
                              {"first", std::to_string(setting.first_number)},
                              {"second", std::to_string(setting.line->number)}}));
}

// The site in force for this start, from the sources after the command line.
StartChoice site_from_settings(const StartSettings& settings) {
    // An empty STREVO_SITE counts as unset and falls through to strevo.ini, but a non-empty one
    // that fails its check refuses the start instead of falling back.
    if (settings.site_variable && !settings.site_variable->empty()) {
        const SiteCheck check = check_site_address(*settings.site_variable);
        if (check.problem != SiteProblem::none) return refused_site(check, *settings.site_variable, "STREVO_SITE");
        return {.search_base = check.address};
    }
    // A file that cannot be read ends the start with its own action before any of its content is
    // looked at.
    if (!settings.settings_file_problem.empty()) {
        return {.action = StartAction::unreadable_settings,
                .message = std::string(settings.settings_file_problem)};
    }
    // Without the file, a default SiteSetting has no problem and no line, so the built-in address
    // is used.
    const SiteSetting setting =
        settings.settings_file ? site_setting(*settings.settings_file) : SiteSetting{};
    if (setting.problem != SettingsProblem::none) return refused_settings(setting);
    const std::optional<SettingsLine>& line = setting.line;
    // A site= line with an empty value counts as none and leaves the built-in address; a bad value
    // refuses with the file, the line's number and its text.
    if (line && !line->value.empty()) {
        const SiteCheck check = check_site_address(line->value);
        if (check.problem == SiteProblem::none) return {.search_base = check.address};
        return refused(user_text(UserText::settings_site_refused,
                                 {{"file", settings_file_name()},
                                  {"line_number", std::to_string(line->number)},
                                  {"line", utf8_to_text(with_controls_shown(line->text))},
                                  {"reason", user_text(problem_text(check.problem))}}));
    }
    // An empty built-in address gives an empty search_base, which means no site is set.
    return {.search_base = std::string(settings.built_in_site)};
}

// The built-in site is filled into the usage text, or the text saying there is none; the window
// and the unattended program have usage texts of their own.
std::string usage(const StartSettings& settings) {
    const std::string built_in =
        settings.built_in_site.empty()
            ? user_text(UserText::no_built_in_site)
            : user_text(UserText::built_in_site, {{"site", settings.built_in_site}});
    const UserText text = settings.kind == ProgramKind::window ? UserText::usage : UserText::usage_unattended;
    return user_text(text, {{"built_in_site", built_in}});
}

// Pairs an option value's spelling with the choice it selects; each table's order is the order
// shown in a refusal.
template <typename Choice>
struct Word {
    std::string_view word;
    Choice choice;
};

constexpr Word<FamilyRule> family_words[] = {
    {"all", FamilyRule::all}, {"ipv6", FamilyRule::ipv6_only}, {"ipv4", FamilyRule::ipv4_only}};
constexpr Word<SortRule> order_words[] = {{"address", SortRule::by_address},
                                          {"station", SortRule::by_station},
                                          {"time", SortRule::by_time},
                                          {"resolution", SortRule::by_resolution},
                                          {"speed", SortRule::by_speed}};

// The match is exact and case-sensitive, so "IPv6" is refused.
template <typename Choice, size_t n>
std::optional<Choice> choice_of(const Word<Choice> (&words)[n], std::string_view given) {
    for (const auto& w : words) {
        if (w.word == given) return w.choice;
    }
    return std::nullopt;
}

// Joins the spellings with "|"; for family_words this gives "all|ipv6|ipv4".
template <typename Choice, size_t n>
std::string choices_of(const Word<Choice> (&words)[n]) {
    std::string all;
    for (const auto& w : words) all += (all.empty() ? "" : "|") + std::string(w.word);
    return all;
}

// What the window's edit boxes hold when it opens.
SearchRequest window_defaults() {
    const WindowLayout& layout = main_window_layout();
    return {.keyword = gbk(layout.find("编辑框_关键词")->text), .pages = gbk(layout.find("编辑框_欲取页数")->text)};
}

// Reads the command line's options one by one; the first problem stops it.
class OptionReader {
  public:
    // Holds the arguments and settings by reference, so both must outlive the reader.
    OptionReader(std::span<const std::string> arguments, const StartSettings& settings)
        : arguments_(arguments), settings_(settings) {}

    StartChoice read() {
        // at_ is a member so that value_of can step past the value it consumes; the loop stops as
        // soon as decide has recorded a choice.
        for (at_ = 0; at_ < arguments_.size() && !decided_; ++at_) take(arguments_[at_]);
        // These checks run after every option is read, so "--measure --check" and "--check
        // --measure" are both accepted.
        if (!decided_ && search_.measure && !search_.check) {
            decide(refused(user_text(UserText::measure_without_check)));
        }
        if (!decided_ && keyword_given_ && !search_.lineup.empty()) decide(refused(user_text(UserText::lineup_with_keyword)));
        if (decided_) return *decided_;
        // --site outranks every other source. The search is copied even for the window, where it
        // holds only the defaults.
        StartChoice choice = site_option_ ? site_from_option() : site_from_settings(settings_);
        choice.search = search_;
        return choice;
    }

  private:
    void take(const std::string& argument) {
        // Decides at once whatever follows; since decide keeps the first choice, "--version
        // --help" gives the version.
        if (argument == "--help" || argument == "-h") {
            decide({.action = StartAction::help, .message = usage(settings_)});
            return;
        }
        if (argument == "--version") {
            decide({.action = StartAction::version,
                    .message = user_text(UserText::version, {{"version", settings_.version}})});
            return;
        }
        // The name is the part before the first '=', or the whole argument without one.
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const bool unattended = settings_.kind == ProgramKind::unattended;
        // The flags are taken only by the unattended program and only without '=': "--check=yes"
        // matches no branch and is refused as unknown.
        if (name == "--check" && unattended && equals == std::string::npos) {
            search_.check = true;
        } else if (name == "--measure" && unattended && equals == std::string::npos) {
            search_.measure = true;
        } else if (name == "--no-history" && unattended && equals == std::string::npos) {
            search_.history = false;
        } else if (name == "--site" || (unattended && is_valued(name))) {
            const std::optional<std::string> value = value_of(argument, equals);
            if (value) use(name, *value);
        } else {
            decide(refused(user_text(UserText::unknown_argument, {{"argument", utf8_to_text(argument)}})));
        }
    }

    static bool is_valued(std::string_view name) {
        return name == "--keyword" || name == "--pages" || name == "--family" || name == "--order" ||
               name == "--best" || name == "--out" || name == "--lineup";
    }

    // "--name value" or "--name=value".
    std::optional<std::string> value_of(const std::string& argument, size_t equals) {
        // "--pages=5" gives "5" and "--pages=" an empty value; otherwise the next argument is
        // taken whatever it looks like, even "--check", and at_ moves onto it so the loop does not
        // read it again.
        if (equals != std::string::npos) return argument.substr(equals + 1);
        if (at_ + 1 < arguments_.size()) return arguments_[++at_];
        // Only reached when the option is the last argument.
        decide(refused(user_text(UserText::option_value_missing, {{"option", argument}})));
        return std::nullopt;
    }

    // A repeated option overwrites the earlier value. The keyword is converted from UTF-8 to code
    // page 936.
    void use(const std::string& name, const std::string& value) {
        if (name == "--site") {
            site_option_ = value;
        } else if (name == "--keyword") {
            search_.keyword = utf8_to_text(value);
            keyword_given_ = true;
        } else if (name == "--lineup") {
            search_.lineup = path_from_utf8(value);
        } else if (name == "--pages") {
            take_pages(value);
        } else if (name == "--best") {
            take_best(value);
        } else if (name == "--out") {
            search_.output_folder = path_from_utf8(value);
        } else if (name == "--family") {
            choose(name, value, family_words, search_.family);
        } else if (name == "--order") {
            choose(name, value, order_words, search_.order);
        }
    }

    template <typename Choice, size_t n>
    void choose(const std::string& name, const std::string& value, const Word<Choice> (&words)[n], Choice& into) {
        // An unknown value refuses the start with the option, the value and the accepted
        // spellings.
        if (const std::optional<Choice> choice = choice_of(words, value)) {
            into = *choice;
            return;
        }
        decide(refused(user_text(UserText::bad_choice, {{"option", name},
                                                        {"value", utf8_to_text(value)},
                                                        {"choices", choices_of(words)}})));
    }

    // A whole number written in digits alone, short enough never to come near the end of an
    // int; none for anything else.
    static std::optional<int> whole_number(const std::string& value) {
        // Nine digits top out at 999999999, below the int limit of 2147483647, so stoi can never
        // overflow or throw. Leading zeros pass ("007" is 7); a sign or a space does not.
        constexpr size_t most_digits = 9;
        if (value.empty() || value.size() > most_digits ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        return std::stoi(value);
    }

    // A number the window's box would turn into a run of nothing (a word, 0, a negative
    // number) is refused here: a run from cron would otherwise replace the report with an
    // empty one.
    void take_pages(const std::string& value) {
        // The text itself is stored, not the number, so "05" stays "05"; "0" and "" are refused.
        const std::optional<int> pages = whole_number(value);
        if (pages && *pages >= 1) {
            search_.pages = value;
            return;
        }
        decide(refused(user_text(UserText::pages_refused,
                                 {{"value", utf8_to_text(with_controls_shown(value))}})));
    }

    void take_best(const std::string& value) {
        if (const std::optional<int> best = whole_number(value)) {
            // 0 is accepted and keeps every entry of a channel.
            search_.best = *best;
            return;
        }
        decide(refused(user_text(UserText::best_refused,
                                 {{"value", utf8_to_text(with_controls_shown(value))}})));
    }

    StartChoice site_from_option() const {
        const SiteCheck check = check_site_address(*site_option_);
        if (check.problem != SiteProblem::none) return refused_site(check, *site_option_, "--site");
        return {.search_base = check.address};
    }

    // Only the first choice counts; any later problem is ignored.
    void decide(StartChoice choice) {
        if (!decided_) decided_ = std::move(choice);
    }

    std::span<const std::string> arguments_;
    const StartSettings& settings_;
    size_t at_ = 0;
    std::optional<StartChoice> decided_;
    std::optional<std::string> site_option_;
    bool keyword_given_ = false;  // a lineup replaces the keyword: both at once is refused
    // Without --keyword or --pages, an unattended run searches with the window's default texts.
    SearchRequest search_ = window_defaults();
};

}  // namespace

// Each byte that is_control_character flags becomes "\x" and its high and low hex digits, such as
// tab 0x09 as "\x09" and escape 0x1B as "\x1B"; every other byte, multibyte UTF-8 included, is
// kept.
std::string with_controls_shown(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : text) {
        if (is_control_character(c)) {
            shown += "\\x";
            shown += hex[static_cast<unsigned char>(c) >> 4];
            shown += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
            shown += c;
        }
    }
    return shown;
}


StartChoice read_command_line(std::span<const std::string> arguments, const StartSettings& settings) {
    // A new reader for each call, so its position and decision start afresh.
    return OptionReader(arguments, settings).read();
}

}  // namespace strevo
