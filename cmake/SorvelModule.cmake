# One library per module; every source under src/<Module>/ belongs to it.
set(SORVEL_COMPILE_OPTIONS -Wall -Wextra)
# GCC 12 dead-store elimination drops the "empty" state of an optional that is assigned from a call
# which throws inside a try block (`value = reader.optional<Record>(key)`), so the optional reads as
# engaged afterwards. Clang and -O0 are unaffected; the flag costs little.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND SORVEL_COMPILE_OPTIONS -fno-tree-dse)
endif()
set(SORVEL_PCH_HEADERS
    <QString> <QStringList> <QList> <QMap> <QHash> <QByteArray> <QDateTime> <QUrl>
    <QJsonValue> <QJsonObject> <QJsonArray> <QJsonDocument> <QObject>
    <optional> <memory> <functional> <vector> <mutex> <chrono>)
# The printers make every test failure show Qt strings and JSON as text; being part of the test
# header they are seen by every test source.
set(SORVEL_TEST_PCH_HEADERS ${SORVEL_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>
    "${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h")

# Precompiled headers are built once per kind ("library", "test"): the first target of a kind
# compiles them and every later one reuses them, which needs the same compile flags (GCC says so
# through -Winvalid-pch, which CMake turns on).
function(sorvel_use_pch target kind)
  get_property(host GLOBAL PROPERTY SORVEL_PCH_HOST_${kind})
  if(host)
    target_precompile_headers(${target} REUSE_FROM ${host})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
    set_property(GLOBAL PROPERTY SORVEL_PCH_HOST_${kind} ${target})
  endif()
endfunction()

# Moc runs only for targets whose sources declare Qt meta-objects; scanning every target costs a
# step and a compiled file each.
function(sorvel_moc_if_needed target)
  foreach(source IN LISTS ARGN)
    file(STRINGS "${source}" declarations REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
    if(declarations)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
      return()
    endif()
  endforeach()
endfunction()

# EXCLUDE_DIRS: subfolders that are not part of the library (a module's own small programs).
# PCH_HEADERS: headers added to the shared precompiled set (Qt Widgets for a views module).
function(sorvel_add_module name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_DEPS;PRIVATE_DEPS;EXCLUDE_DIRS;PCH_HEADERS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(dir IN LISTS ARG_EXCLUDE_DIRS)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  add_library(${name} STATIC ${sources} ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  target_compile_options(${name} PRIVATE ${SORVEL_COMPILE_OPTIONS})
  # Modules that see Qt Gui or Widgets compile with other Qt defines, so they cannot reuse the
  # QtCore modules' precompiled header; each builds its own.
  if(ARG_PCH_HEADERS OR "${ARG_PUBLIC_DEPS};${ARG_PRIVATE_DEPS}" MATCHES "Qt6::(Gui|Widgets)|SorvelDesignSystem;|SorvelDesignSystem$")
    set(pch_kind "${name}")
    set_property(GLOBAL PROPERTY SORVEL_TEST_PCH_KIND_${name} "test-${name}")
  else()
    set(pch_kind library)
    set_property(GLOBAL PROPERTY SORVEL_TEST_PCH_KIND_${name} test)
  endif()
  sorvel_use_pch(${name} ${pch_kind} ${SORVEL_PCH_HEADERS} ${ARG_PCH_HEADERS})
  set_property(GLOBAL PROPERTY SORVEL_PCH_HEADERS_${name} ${ARG_PCH_HEADERS})
  sorvel_moc_if_needed(${name} ${sources})
  sorvel_check_headers(${name} "${PROJECT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}" ${name} ${ARG_PRIVATE_DEPS})
endfunction()

# A plugin of the program (SorvelFeatureContracts/Plugins/ProgramPlugins.h): a module library built into
# the build's plugin folder and installed into lib/sorvel. It implements an interface a module declares
# in a header of its own and links only Qt and the libraries it keeps out of the program; nothing
# links it.
set(SORVEL_PLUGIN_BUILD_DIR "${CMAKE_BINARY_DIR}/plugins")
function(sorvel_add_plugin name)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(${name} MODULE ${sources})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE Qt6::Core ${ARGN})
  target_compile_options(${name} PRIVATE ${SORVEL_COMPILE_OPTIONS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON PREFIX "" LIBRARY_OUTPUT_DIRECTORY "${SORVEL_PLUGIN_BUILD_DIR}")
  install(TARGETS ${name} LIBRARY DESTINATION lib/sorvel)
  sorvel_check_headers(${name} "${PROJECT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}" Qt6::Core ${ARGN})
endfunction()

# One GoogleTest executable per module; every source under tests/<Module>/ belongs to it.
function(sorvel_add_module_tests module)
  cmake_parse_arguments(ARG "" "" "DEPS;PCH_HEADERS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.h")
  if(NOT sources)
    return()
  endif()
  add_executable(${module}Tests ${sources})
  target_link_libraries(${module}Tests PRIVATE ${module} SorvelTestSupport GTest::gmock GTest::gtest_main ${ARG_DEPS})
  target_compile_options(${module}Tests PRIVATE ${SORVEL_COMPILE_OPTIONS})
  get_property(pch_kind GLOBAL PROPERTY SORVEL_TEST_PCH_KIND_${module})
  get_property(module_pch GLOBAL PROPERTY SORVEL_PCH_HEADERS_${module})
  if(ARG_DEPS)
    set(pch_kind "test-${module}")
  endif()
  sorvel_use_pch(${module}Tests ${pch_kind} ${SORVEL_TEST_PCH_HEADERS} ${module_pch})
  sorvel_moc_if_needed(${module}Tests ${sources})
  sorvel_check_headers(${module}Tests "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/${module}"
                       ${module} SorvelTestSupport GTest::gmock ${ARG_DEPS})
  # Parameterized cases are named by their name generator (support/CaseNames.h); the test names
  # keep those names rather than a print of the parameter.
  gtest_discover_tests(${module}Tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# Every header under `dir` compiled on its own, twice in a row (one generated source each, no
# precompiled header), so a header that leans on what its includer happened to include before it,
# or lacks its include guard, fails here. The sources include headers as the code does, by their path
# below `root`; they link the given targets. Not part of the default build: scripts/test builds the
# SorvelHeaderCheck target.
function(sorvel_check_headers name root dir)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${dir}/*.h")
  if(NOT headers)
    return()
  endif()
  set(checks)
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH include "${root}" "${header}")
    string(MAKE_C_IDENTIFIER "${include}" stem)
    set(check "${CMAKE_CURRENT_BINARY_DIR}/HeaderCheck/${name}/${stem}.cpp")
    file(CONFIGURE OUTPUT "${check}" CONTENT "#include \"${include}\"\n#include \"${include}\"\n")
    list(APPEND checks "${check}")
  endforeach()
  add_library(${name}HeaderCheck OBJECT EXCLUDE_FROM_ALL ${checks})
  target_include_directories(${name}HeaderCheck PRIVATE "${root}")
  target_link_libraries(${name}HeaderCheck PRIVATE ${ARGN})
  target_compile_options(${name}HeaderCheck PRIVATE ${SORVEL_COMPILE_OPTIONS})
  if(NOT TARGET SorvelHeaderCheck)
    add_custom_target(SorvelHeaderCheck)
  endif()
  add_dependencies(SorvelHeaderCheck ${name}HeaderCheck)
endfunction()
