/*
 * Tells whether a code point is default-ignorable by a linear scan of inclusive ranges; for
 * example U+200D falls in 0x200B to 0x200F and gives true, while U+2010 lies in no range and gives
 * false.
 */
#include "platform/code_page_backend.h"

namespace strevo {

bool is_default_ignorable(char32_t c) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    // Unicode's Default_Ignorable_Code_Point property.
    static constexpr Range ranges[] = {
        {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160},
        {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},
        {0x2060, 0x206F},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
        {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8},   {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
        {0xE0000, 0xE0FFF},
    };
    for (const Range& range : ranges) {
        if (c >= range.first && c <= range.last) return true;
    }
    return false;
}

}  // namespace strevo
