# The Windows build's libraries: curl, libxlsxwriter and GoogleTest as scripts/setup-windows
# built them (static, in STREVO_WINDOWS_PREFIX), zlib from Debian's MinGW package. The
# targets carry the names the Linux packages give, so the subsystems link alike on both.

# libz.dll.a sits beside libz.a: name the static one, for curl's package too.
find_library(STREVO_ZLIB_LIBRARY NAMES libz.a REQUIRED)
set(ZLIB_LIBRARY ${STREVO_ZLIB_LIBRARY} CACHE FILEPATH "zlib, linked statically" FORCE)
find_package(CURL REQUIRED CONFIG)

find_library(STREVO_XLSXWRITER_LIBRARY NAMES libxlsxwriter.a REQUIRED)
find_path(STREVO_XLSXWRITER_INCLUDE_DIR NAMES xlsxwriter.h REQUIRED)
add_library(PkgConfig::XLSX INTERFACE IMPORTED)
target_include_directories(PkgConfig::XLSX INTERFACE ${STREVO_XLSXWRITER_INCLUDE_DIR})
target_link_libraries(PkgConfig::XLSX INTERFACE ${STREVO_XLSXWRITER_LIBRARY} ${STREVO_ZLIB_LIBRARY})

# SQLite, static from its amalgamation; the run history's database.
find_library(STREVO_SQLITE_LIBRARY NAMES libsqlite3.a REQUIRED)
find_path(STREVO_SQLITE_INCLUDE_DIR NAMES sqlite3.h REQUIRED)
add_library(SQLite::SQLite3 INTERFACE IMPORTED)
target_include_directories(SQLite::SQLite3 INTERFACE ${STREVO_SQLITE_INCLUDE_DIR})
target_link_libraries(SQLite::SQLite3 INTERFACE ${STREVO_SQLITE_LIBRARY})
