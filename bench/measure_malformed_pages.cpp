// strevo-measure-malformed: cuts the four lists out of a malformed page made of one left
// marker repeated, with a single right marker at its very end, and reports the time the
// cut took and the bytes the lists hold. Run it under /usr/bin/time -v for the peak memory.
//
//   strevo-measure-malformed <KiB of markers> <time|name|address>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "search/page_parser.h"
#include "text/code_page.h"

using namespace strevo;

namespace {

struct Markers {
    std::string_view left;
    std::string_view right;
};

Markers markers_of(std::string_view kind) {
    if (kind == "name") return {"<div style=\"float: left;\"  >", "</div>"};
    if (kind == "address") return {"onclick=copyto(\"", "\""};
    return {"<i>", " "};
}

size_t bytes_held(const std::vector<std::string>& list) {
    size_t bytes = 0;
    for (const auto& item : list) bytes += item.size();
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <KiB of markers> <time|name|address>\n", argv[0]);
        return 2;
    }
    set_program_code_page(code_page_gbk);
    const size_t size = std::strtoul(argv[1], nullptr, 10) * 1024;
    const Markers markers = markers_of(argv[2]);
    std::string page;
    page.reserve(size + markers.left.size() + markers.right.size());
    while (page.size() < size) page += markers.left;
    page += markers.right;

    const auto start = std::chrono::steady_clock::now();
    const ResultLists lists = cut_result_lists(page);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const size_t held = bytes_held(lists.names) + bytes_held(lists.addresses) + bytes_held(lists.times) +
                        bytes_held(lists.resolutions);
    std::printf("page %zu bytes, %s markers: %.3f s, %zu names %zu addresses %zu times, %.1f MB in items\n",
                page.size(), argv[2], seconds, lists.names.size(), lists.addresses.size(),
                lists.times.size(), static_cast<double>(held) / 1e6);
    return 0;
}
