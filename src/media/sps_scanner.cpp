#include "media/sps_scanner.h"

namespace strevo {

void SpsScanner::feed(std::string_view bytes) {
    for (const char c : bytes) {
        if (size_) return;
        const auto byte = static_cast<unsigned char>(c);
        if (zeros_ >= 2 && byte == 1) {
            end_nal_unit();
            in_nal_unit_ = true;
            zeros_ = 0;
            continue;
        }
        zeros_ = byte == 0 ? zeros_ + 1 : 0;
        if (!in_nal_unit_) continue;
        if (!type_known_) {
            type_known_ = true;
            keeping_ = starts_sps(codec_, byte);
        }
        if (keeping_ && kept_.size() < max_kept_bytes) kept_.push_back(c);
    }
}

void SpsScanner::finish() {
    if (!size_) end_nal_unit();
}

void SpsScanner::lose_track() {
    kept_.clear();
    in_nal_unit_ = type_known_ = keeping_ = false;
    zeros_ = 0;
}

void SpsScanner::end_nal_unit() {
    if (keeping_) {
        // The zeros of the start code that ended the unit were kept as if they were its own;
        // a parameter set never ends in a zero byte (its last bit is the stop bit).
        std::string_view unit = kept_;
        while (!unit.empty() && unit.back() == '\0') unit.remove_suffix(1);
        size_ = sps_picture_size(codec_, unit);
    }
    lose_track();
}

}  // namespace strevo
