#include "media/flv_metadata.h"

#include <bit>
#include <cmath>

#include "media/byte_cursor.h"

namespace strevo {
namespace {

namespace amf0 {
constexpr std::uint32_t number = 0x00, boolean = 0x01, string = 0x02, object = 0x03, null = 0x05,
                        undefined = 0x06, reference = 0x07, ecma_array = 0x08, object_end = 0x09,
                        strict_array = 0x0A, date = 0x0B, long_string = 0x0C, unsupported = 0x0D,
                        xml_document = 0x0F, typed_object = 0x10;
}  // namespace amf0

// Values nested deeper than this are taken for a broken tag rather than followed.
constexpr int max_depth = 16;

bool skip_value(ByteCursor& in, std::uint32_t type, int depth);

// Name and value pairs up to the end marker (an empty name and the type object_end).
bool skip_properties(ByteCursor& in, int depth) {
    for (;;) {
        const auto name = in.take(in.u16());
        const std::uint32_t type = in.u8();
        if (in.failed()) return false;
        if (name.empty() && type == amf0::object_end) return true;
        if (!skip_value(in, type, depth)) return false;
    }
}

bool skip_value(ByteCursor& in, std::uint32_t type, int depth) {
    if (depth > max_depth) return false;
    switch (type) {
        case amf0::number:
            in.skip(8);
            break;
        case amf0::boolean:
            in.skip(1);
            break;
        case amf0::string:
            in.skip(in.u16());
            break;
        case amf0::null:
        case amf0::undefined:
        case amf0::unsupported:
            break;
        case amf0::reference:
            in.skip(2);
            break;
        case amf0::date:
            in.skip(10);
            break;  // milliseconds and a time zone
        case amf0::long_string:
        case amf0::xml_document:
            in.skip(in.u32());
            break;
        case amf0::object:
            return skip_properties(in, depth + 1);
        case amf0::ecma_array:
            in.skip(4);
            return skip_properties(in, depth + 1);
        case amf0::typed_object:
            in.skip(in.u16());
            return skip_properties(in, depth + 1);
        case amf0::strict_array: {
            const std::uint32_t count = in.u32();
            for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
                if (!skip_value(in, in.u8(), depth + 1)) return false;
            break;
        }
        default:
            return false;  // a type whose length cannot be known
    }
    return !in.failed();
}

std::optional<PictureSize> size_of_numbers(double width, double height) {
    const auto whole_side = [](double side) {
        return side >= 1 && side <= max_shown_side && side == std::floor(side);
    };
    if (!whole_side(width) || !whole_side(height)) return std::nullopt;
    return plausible_picture_size(static_cast<std::int64_t>(width),
                                  static_cast<std::int64_t>(height));
}

// The name of the tag; a stream relayed from RTMP may keep the @setDataFrame before it.
bool read_on_metadata_name(ByteCursor& in) {
    const auto read_string = [&]() -> std::string_view {
        return in.u8() == amf0::string ? in.take(in.u16()) : std::string_view();
    };
    auto name = read_string();
    if (name == "@setDataFrame") name = read_string();
    return !in.failed() && name == "onMetaData";
}

}  // namespace

std::optional<PictureSize> flv_metadata_picture_size(std::string_view script_data) {
    ByteCursor in(script_data);
    if (!read_on_metadata_name(in)) return std::nullopt;
    const std::uint32_t container = in.u8();
    if (container == amf0::ecma_array)
        in.skip(4);  // the number of entries, which writers do not all get right
    else if (container != amf0::object)
        return std::nullopt;
    std::optional<double> width, height;
    // The properties to the end marker, or as far as the tag goes.
    while (!in.failed()) {
        const auto name = in.take(in.u16());
        const std::uint32_t type = in.u8();
        if (in.failed() || (name.empty() && type == amf0::object_end)) break;
        if (type == amf0::number && (name == "width" || name == "height")) {
            const double value = std::bit_cast<double>(in.u64());
            if (in.failed()) break;
            (name == "width" ? width : height) = value;
        } else if (!skip_value(in, type, 1)) {
            break;
        }
    }
    if (!width || !height) return std::nullopt;
    return size_of_numbers(*width, *height);
}

}  // namespace strevo
