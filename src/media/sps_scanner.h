// Finds the first sequence parameter set in an Annex B byte stream (NAL units after 00 00 01
// start codes) fed in pieces of any size, and reads its picture size. Only the bytes of a
// parameter set are kept, at most max_kept_bytes of one; every other NAL unit is passed over
// as it streams by.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "media/parameter_sets.h"

namespace strevo {

class SpsScanner {
  public:
    // Far more than any parameter set's fields up to its cropping need; a longer one is read
    // from its first bytes.
    static constexpr std::size_t max_kept_bytes = 4096;

    explicit SpsScanner(VideoCodec codec) : codec_(codec) {}

    void feed(std::string_view bytes);
    // The stream ended: a parameter set still open counts as whole.
    void finish();
    // Bytes were lost: the NAL unit that was open is dropped, and the next start code is
    // waited for.
    void lose_track();

    std::optional<PictureSize> picture_size() const { return size_; }

  private:
    void end_nal_unit();

    VideoCodec codec_;
    std::optional<PictureSize> size_;
    int zeros_ = 0;  // zero bytes just seen
    bool in_nal_unit_ = false;
    bool type_known_ = false;  // the open unit's first byte has arrived
    bool keeping_ = false;     // the open unit is a parameter set
    std::string kept_;
};

}  // namespace strevo
