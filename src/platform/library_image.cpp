#include "platform/library_image.h"

#include <cstddef>

// Defined by the generated assembler file around the embedded bytes.
extern "C" const char strevo_xl_image_begin[];
extern "C" const char strevo_xl_image_end[];

namespace strevo {

std::string_view embedded_library_image() {
    return {strevo_xl_image_begin, static_cast<std::size_t>(strevo_xl_image_end - strevo_xl_image_begin)};
}

}  // namespace strevo
