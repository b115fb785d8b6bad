// Reads an MPEG transport stream fed in pieces of any size: the picture size of its video and
// the media time it carries. The program association table leads to the program map tables,
// the first H.264 (stream type 0x1B) or H.265 (0x24) stream of a program is the video, and
// the first sequence parameter set in that stream's PES payload gives the size. The time
// runs from the PES time stamps of its streams, or from the programme clock (PCR) where no
// PES header says one. Keeps one packet, a table section per PID it follows (each at most
// 1024 bytes), the scanner's parameter set and a clock for each of a few PIDs.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/sps_scanner.h"
#include "media/time_stamps.h"

namespace strevo {

class TsReader {
  public:
    void feed(std::string_view bytes);
    // The stream ended: what is left of a packet cut short is read as far as it goes.
    void finish();

    std::optional<PictureSize> picture_size() const;
    bool lost_sync() const { return lost_sync_; }
    // Whether anything of a transport stream read in it: a PAT, a PMT or the start of a PES.
    // Bytes with the sync byte every 188 and nothing else are no stream.
    bool structure_read() const { return structure_read_; }
    // Whether a video stream is known, or may still be: no program map has been read yet.
    bool video_expected() const { return video_pid_.has_value() || !map_read_; }
    // From the earliest time stamp of a stream to its latest, the longest of its streams.
    std::optional<std::chrono::microseconds> media_time() const;

  private:
    // One PSI section (a PAT or a PMT) put together from the payloads of its PID.
    struct Section {
        std::uint16_t pid = 0;
        std::string bytes;
        bool open = false;
    };
    struct Packet;
    static std::optional<Packet> packet_fields(std::string_view packet);

    void read_packet(std::string_view packet);
    void read_section_payload(Section& section, const Packet& packet);
    void read_section(std::uint16_t pid, std::string_view section);
    void read_program_association(std::string_view section);
    void read_program_map(std::string_view section);
    void read_video_payload(const Packet& packet);
    Section* section_of(std::uint16_t pid);
    void read_time_stamps(const Packet& packet);
    TimeStampSpan* clock_of(std::uint16_t pid);

    std::string partial_packet_;
    bool lost_sync_ = false;
    bool finished_ = false;
    std::vector<Section> sections_;  // the PAT's, then the PMTs' it names
    bool programs_known_ = false;

    std::optional<std::uint16_t> video_pid_;
    std::optional<SpsScanner> video_;
    std::optional<std::uint8_t> last_continuity_;
    bool in_pes_ = false;  // false until a PES starts, and again after a packet is lost
    std::string pes_header_;
    bool pes_header_read_ = false;

    bool structure_read_ = false;
    bool map_read_ = false;
    std::vector<std::pair<std::uint16_t, TimeStampSpan>> pes_clocks_;  // by PID
    std::optional<TimeStampSpan> pcr_clock_;
    std::uint16_t pcr_pid_ = 0;
};

}  // namespace strevo
