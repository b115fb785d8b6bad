// A spreadsheet library that lacks all but its first function, as an old or foreign
// library file would.
#include "xl/xl.h"

extern "C" XL_EXPORT BookHandle xlCreateBookCW(void) { return nullptr; }
