// What a stream check found: whether the address answers (the probe), and when the media step
// ran, whether its media plays and how well.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "media/media_kind.h"
#include "media/picture_size.h"
#include "net/transfer_failure.h"

namespace strevo {

// Why a check said no.
enum class ProbeFailure {
    none,
    refused,             // nothing listens there
    timed_out,           // no connection or no answer in time
    unresolved,          // the host name is not known
    tls,                 // the TLS handshake failed (certificates are not checked)
    http_status,         // an answer, but not the one wanted (the status says which)
    not_playlist,        // an answer without "#EXTM3U", or a playlist that leads to no media
    unsupported_scheme,  // rtsp, rtmp, udp…: not a scheme a probe opens
    closed,              // the connection was closed or reset without a whole answer
    too_many_redirects,
    too_slow,
    too_large,
    not_media,      // what came is not MPEG-TS, FLV, MP4, Matroska, AAC or MP3
    below_bitrate,  // the media came slower than they play
    other,
    cut_short,  // the answer ended before the length it announced
};

// What a transfer's failure means for a check.
ProbeFailure probe_failure_of(TransferFailure failure);

// What the media step measured of a stream's media.
struct MediaMeasure {
    MediaKind kind = MediaKind::not_media;
    // The picture after cropping as the stream's own parameter set says it; none where the
    // media did not say it (what a playlist or metadata claim is not a measure).
    std::optional<PictureSize> picture;
    // Over the read, from its first byte to its end: a read that stopped receiving counts
    // its silence up to the end.
    std::int64_t bytes_per_second = 0;
    // Media time received per second of waiting, after the read's first second (over the
    // whole read when it ended sooner); none where the media carry no time that reads.
    std::optional<double> pace;
    std::chrono::milliseconds first_byte{0};  // from the media request to its first byte
    std::uint64_t bytes = 0;                  // media bytes read

    bool operator==(const MediaMeasure&) const = default;
};

struct ProbeVerdict {
    bool alive = false;
    ProbeFailure failure = ProbeFailure::none;
    long status = 0;                    // the deciding answer's status, 0 without one
    std::chrono::milliseconds took{0};  // of the probe's transfer and, when there is one, the media step
    std::optional<MediaMeasure> media;  // when the media step read media
};

}  // namespace strevo
