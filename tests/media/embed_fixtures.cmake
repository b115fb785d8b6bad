# Writes OUTPUT, a C++ source holding the bytes of every file of the folder DIR but its
# scripts, by name (run at build time by tests/media/CMakeLists.txt).
file(GLOB names RELATIVE ${DIR} ${DIR}/*)
list(FILTER names EXCLUDE REGEX "\\.sh$")
list(SORT names)
set(arrays "")
set(table "")
set(index 0)
foreach(name ${names})
  file(READ ${DIR}/${name} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(APPEND arrays "const unsigned char fixture${index}[] = {${bytes}};\n")
  string(APPEND table "    {\"${name}\", {reinterpret_cast<const char*>(fixture${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.part
  "// Made from tests/media/fixtures by embed_fixtures.cmake at build time.\n"
  "#include \"media_fixtures.h\"\n\n"
  "namespace strevo::test {\nnamespace {\n\n${arrays}\n"
  "const MediaFixture fixtures[] = {\n${table}};\n\n}  // namespace\n\n"
  "std::span<const MediaFixture> media_fixtures() { return fixtures; }\n\n"
  "}  // namespace strevo::test\n")
# Unchanged fixtures leave the source as it was, so nothing is compiled again.
file(COPY_FILE ${OUTPUT}.part ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.part)
