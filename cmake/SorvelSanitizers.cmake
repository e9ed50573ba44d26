# Sanitizer builds, each in a build folder of its own (scripts/test --asan / --tsan). They apply to
# every target, so the libraries and the tests are instrumented alike; Qt and libcurl are not.
set(SORVEL_SANITIZE "" CACHE STRING "Sanitizers: empty, address (with undefined behaviour) or thread")
set_property(CACHE SORVEL_SANITIZE PROPERTY STRINGS "" address thread)

if(SORVEL_SANITIZE STREQUAL "address")
  # No recovery: the first finding ends the test with a failure.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(SORVEL_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT SORVEL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "SORVEL_SANITIZE must be empty, address or thread, not \"${SORVEL_SANITIZE}\"")
endif()

if(SORVEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SORVEL_FUZZ needs clang (libFuzzer); configure a fresh build folder")
  endif()
  if(NOT SORVEL_SANITIZE STREQUAL "")
    message(FATAL_ERROR "SORVEL_FUZZ brings its own sanitizers; leave SORVEL_SANITIZE empty")
  endif()
  # Coverage feedback for every library, but not for the out-of-line copies of Qt's and the
  # C++ library's templates (tests/fuzz/coverage-ignorelist.txt); the fuzz targets link libFuzzer
  # itself. The copy of the list that the compiler reads has the list's digest in its name: an
  # edited list changes the flags, so what was compiled under the old one is compiled again.
  set(ignorelist "${PROJECT_SOURCE_DIR}/tests/fuzz/coverage-ignorelist.txt")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ignorelist}")
  file(SHA1 "${ignorelist}" ignorelist_digest)
  string(SUBSTRING "${ignorelist_digest}" 0 12 ignorelist_digest)
  set(ignorelist_copy "${PROJECT_BINARY_DIR}/coverage-ignorelist-${ignorelist_digest}.txt")
  configure_file("${ignorelist}" "${ignorelist_copy}" COPYONLY)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
                      "-fsanitize-coverage-ignorelist=${ignorelist_copy}")
  add_link_options(-fsanitize=address,undefined)
endif()
