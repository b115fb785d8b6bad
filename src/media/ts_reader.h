// Reads an MPEG transport stream fed in pieces of any size, up to the picture size of its
// video: the program association table leads to the program map tables, the first H.264
// (stream type 0x1B) or H.265 (0x24) stream of a program is the video, and the first sequence
// parameter set in that stream's PES payload gives the size. Keeps one packet, a table
// section per PID it follows (each at most 1024 bytes) and the scanner's parameter set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/sps_scanner.h"

namespace strevo {

class TsReader {
  public:
    void feed(std::string_view bytes);
    // The stream ended: what is left of a packet cut short is read as far as it goes.
    void finish();

    std::optional<PictureSize> picture_size() const;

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
};

}  // namespace strevo
