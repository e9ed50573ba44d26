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
  target_precompile_headers(${name} PRIVATE ${SORVEL_PCH_HEADERS} ${ARG_PCH_HEADERS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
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
  target_precompile_headers(${module}Tests PRIVATE ${SORVEL_PCH_HEADERS} ${ARG_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
  set_target_properties(${module}Tests PROPERTIES AUTOMOC ON)
  gtest_discover_tests(${module}Tests DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
