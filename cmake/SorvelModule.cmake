# One library per module; every source under src/<Module>/ belongs to it.
set(SORVEL_COMPILE_OPTIONS -Wall -Wextra)
# GCC 12 dead-store elimination drops the "empty" state of an optional that is assigned from a call
# which throws inside a try block (`value = reader.optional<Record>(key)`), so the optional reads as
# engaged afterwards. Clang and -O0 are unaffected; the flag costs little.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND SORVEL_COMPILE_OPTIONS -fno-tree-dse)
endif()

# Our sources convert between text, bytes and URLs only where they say so: no QString to or from
# const char* through the C locale's guess, no QByteArray to const char*, no QUrl from a QString by
# assignment. Tests are exempt; they lean on those conversions for brevity. (The precompiled headers
# of the sources' kinds carry the same defines, so every source of ours, benchmarks and fuzz targets
# included, compiles alike.) Joining strings with + builds the result once, at its final size; the
# joined expression refers to its parts, so a joined value that is kept (auto, a lambda's deduced
# return, a deduced template argument) is given its type, QString or QByteArray.
set(SORVEL_SOURCE_DEFINITIONS QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_CAST_FROM_BYTEARRAY
    QT_USE_QSTRINGBUILDER)

# A module's moc need not wait for the libraries it links: moc reads only the module's own headers.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# The precompiled headers, one per kind: "core" (Qt Core and the standard library) for the libraries
# and programs, "widgets" (the same and the Qt Widgets headers the views use) for the targets that
# see Qt Widgets, "test" (core, GoogleTest and the Qt printers) for the tests and their support.
set(SORVEL_PCH_HEADERS_core
    <QString> <QStringList> <QList> <QMap> <QHash> <QByteArray> <QDateTime> <QUrl>
    <QJsonValue> <QJsonObject> <QJsonArray> <QJsonDocument> <QObject>
    <optional> <memory> <functional> <vector> <mutex> <chrono>)
set(SORVEL_PCH_HEADERS_widgets ${SORVEL_PCH_HEADERS_core}
    <QCoreApplication> <QPointer> <QWidget> <QVBoxLayout> <QHBoxLayout> <QPainter> <QColor> <QFont>)
# The printers make every test failure show Qt strings and JSON as text; being part of the test
# header they are seen by every test source. Only Qt Core goes in: QtTest's headers read the Gui
# and Widgets defines, which differ between tests.
set(SORVEL_PCH_HEADERS_test ${SORVEL_PCH_HEADERS_core} <gtest/gtest.h> <gmock/gmock.h> <support/QtPrinters.h>)
set(SORVEL_PCH_LINK_core Qt6::Core)
set(SORVEL_PCH_LINK_widgets Qt6::Widgets)
set(SORVEL_PCH_LINK_test Qt6::Core GTest::gmock)

# GCC uses a precompiled header only in a compile where every macro defined when it was built is
# defined alike; further macros are fine unless the header reads them. So each kind is built once,
# by a host target of its own that has only the defines every user of the kind has (Qt Core's, or
# Qt Core, Gui and Widgets'), and a module that also sees Qt Svg or Multimedia still reuses it. A
# target that cannot use its kind's header fails to build rather than silently compiling Qt again.
function(sorvel_use_pch target kind)
  set(host SorvelPrecompiled_${kind})
  if(NOT TARGET ${host})
    set(source "${PROJECT_BINARY_DIR}/Precompiled/${kind}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// Builds the ${kind} precompiled header.\n")
    add_library(${host} OBJECT "${source}")
    target_link_libraries(${host} PRIVATE ${SORVEL_PCH_LINK_${kind}})
    if(kind STREQUAL "test")
      target_include_directories(${host} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    endif()
    target_compile_options(${host} PRIVATE ${SORVEL_COMPILE_OPTIONS})
    if(NOT kind STREQUAL "test")
      target_compile_definitions(${host} PRIVATE ${SORVEL_SOURCE_DEFINITIONS})
    endif()
    target_precompile_headers(${host} PRIVATE ${SORVEL_PCH_HEADERS_${kind}})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
  if(NOT kind STREQUAL "test")
    target_compile_definitions(${target} PRIVATE ${SORVEL_SOURCE_DEFINITIONS})
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Werror=invalid-pch)
  endif()
endfunction()

# Moc runs only for targets whose sources declare Qt meta-objects; scanning every target costs a
# step and a compiled file each.
function(sorvel_moc_if_needed target)
  set(declaring)
  foreach(source IN LISTS ARGN)
    file(STRINGS "${source}" declarations REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
    if(declarations)
      list(APPEND declaring "${source}")
    endif()
  endforeach()
  if(NOT declaring)
    return()
  endif()
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  # The moc step reruns only when a file it read last time changed, so one that declares a
  # meta-object and was added to an existing build would never be read: when the list of declaring
  # files changes, the step's stamp goes and it runs again.
  string(SHA1 inputs "${declaring}")
  set(known "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.moc-inputs")
  set(previous "")
  if(EXISTS "${known}")
    file(READ "${known}" previous)
  endif()
  if(NOT previous STREQUAL inputs)
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    file(WRITE "${known}" "${inputs}")
  endif()
endfunction()

# The precompiled header kind of a target with these dependencies: widgets when it sees Qt Widgets,
# directly or through a module of that kind.
function(sorvel_pch_kind out)
  set(kind core)
  foreach(dep IN LISTS ARGN)
    get_property(dep_kind GLOBAL PROPERTY SORVEL_PCH_KIND_${dep})
    if(dep MATCHES "^Qt6::(Widgets|PdfWidgets)$" OR dep_kind STREQUAL "widgets")
      set(kind widgets)
    endif()
  endforeach()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# Sources compile eight to a unit: the sources of a module or test program share the modules', Qt's
# and GoogleTest's templates, which a unit then instantiates and emits once (and every compile
# instantiates what the precompiled header leaves pending), so a module compiles in three fifths of
# the time its sources take alone and a test program in under half.
# A source that cannot share a unit sets SKIP_UNITY_BUILD_INCLUSION; one with definitions or options
# of its own (set before the target is made) is compiled alone too. The units are ours rather than
# CMake's, whose include the sources by absolute path: ours name them below `root`, an include folder
# of the target, so a unit reads the same in every clone and the compiler cache serves it to the next
# one. A unit begins with a header of the target that its sources include, twice, right after the
# precompiled header, so it checks that header as the header check would (`out`_headers lists
# them). Sets `out` to the units; the batched sources stay in the target as headers.
function(sorvel_unity_units out name root)
  set(batchable)
  set(headers)
  foreach(source IN LISTS ARGN)
    if(source MATCHES "\\.h$")
      list(APPEND headers "${source}")
    endif()
    set(alone OFF)
    foreach(property IN ITEMS SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value "${source}" ${property})
      if(value)
        set(alone ON)
      endif()
    endforeach()
    if(source MATCHES "\\.cpp$" AND NOT alone)
      file(RELATIVE_PATH include "${root}" "${source}")
      list(APPEND batchable "${include}")
      set_source_files_properties("${source}" PROPERTIES HEADER_FILE_ONLY ON)
    endif()
  endforeach()
  set(units)
  set(checked)
  list(LENGTH batchable count)
  set(first 0)
  while(first LESS count)
    list(SUBLIST batchable ${first} 8 batch)
    # The header of the first source that has one, else the first of the target's headers a source
    # of the unit includes, not yet checked by another unit.
    set(lead "")
    foreach(include IN LISTS batch)
      string(REGEX REPLACE "\\.cpp$" ".h" header "${root}/${include}")
      if(header IN_LIST headers AND NOT header IN_LIST checked)
        set(lead "${header}")
        break()
      endif()
    endforeach()
    foreach(include IN LISTS batch)
      if(lead)
        break()
      endif()
      get_filename_component(folder "${root}/${include}" DIRECTORY)
      file(STRINGS "${root}/${include}" lines REGEX "^#include \"[^\"]+\\.h\"")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" named "${line}")
        foreach(header IN ITEMS "${folder}/${named}" "${root}/${named}")
          if(header IN_LIST headers AND NOT header IN_LIST checked)
            set(lead "${header}")
            break()
          endif()
        endforeach()
        if(lead)
          break()
        endif()
      endforeach()
    endforeach()
    set(content "")
    if(lead)
      file(RELATIVE_PATH lead_include "${root}" "${lead}")
      string(APPEND content "#include \"${lead_include}\"\n#include \"${lead_include}\"\n")
      list(APPEND checked "${lead}")
    endif()
    list(TRANSFORM batch REPLACE "(.+)" "#include \"\\1\"\n")
    string(JOIN "" sources ${batch})
    string(APPEND content "${sources}")
    list(LENGTH units n)
    set(unit "${CMAKE_CURRENT_BINARY_DIR}/Unity/${name}/unit_${n}.cpp")
    file(CONFIGURE OUTPUT "${unit}" CONTENT "${content}")
    list(APPEND units "${unit}")
    math(EXPR first "${first} + 8")
  endwhile()
  set(${out} ${units} PARENT_SCOPE)
  set(${out}_headers ${checked} PARENT_SCOPE)
endfunction()

# EXCLUDE_DIRS: subfolders that are not part of the library (a module's own small programs). ALONE:
# sources compiled on their own rather than in a unit (relative to the module's folder).
function(sorvel_add_module name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_DEPS;PRIVATE_DEPS;EXCLUDE_DIRS;ALONE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(dir IN LISTS ARG_EXCLUDE_DIRS)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  if(ARG_ALONE)
    set_source_files_properties(${ARG_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  sorvel_unity_units(units ${name} "${PROJECT_SOURCE_DIR}/src" ${sources})
  add_library(${name} STATIC ${sources} ${units} ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  target_compile_options(${name} PRIVATE ${SORVEL_COMPILE_OPTIONS})
  # A unit includes the sources, so GCC takes their types in anonymous namespaces for ones in a
  # header; the header check still warns of those in real headers.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  sorvel_pch_kind(pch_kind ${ARG_PUBLIC_DEPS} ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL PROPERTY SORVEL_PCH_KIND_${name} ${pch_kind})
  sorvel_use_pch(${name} ${pch_kind})
  sorvel_moc_if_needed(${name} ${sources})
  sorvel_check_headers(${name} ${pch_kind} "${PROJECT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}"
                       ${name} ${ARG_PRIVATE_DEPS} CHECKED ${units_headers})
endfunction()

# A program of the module's own (a gallery, the app's entry point), compiled like the module.
function(sorvel_add_module_program name module)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ${module})
  target_compile_options(${name} PRIVATE ${SORVEL_COMPILE_OPTIONS})
  get_property(pch_kind GLOBAL PROPERTY SORVEL_PCH_KIND_${module})
  sorvel_use_pch(${name} ${pch_kind})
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
  target_compile_definitions(${name} PRIVATE ${SORVEL_SOURCE_DEFINITIONS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON PREFIX "" LIBRARY_OUTPUT_DIRECTORY "${SORVEL_PLUGIN_BUILD_DIR}")
  install(TARGETS ${name} LIBRARY DESTINATION lib/sorvel)
  # The plugin itself has no precompiled header: the modules' ones are not position-independent.
  sorvel_pch_kind(pch_kind ${ARGN})
  sorvel_check_headers(${name} ${pch_kind} "${PROJECT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}" Qt6::Core ${ARGN})
endfunction()

# One GoogleTest executable per module; every source under tests/<Module>/ belongs to it. TIMEOUT
# gives its tests a cap of their own in seconds, above the run's default (the demo's long walks).
function(sorvel_add_module_tests module)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.h")
  if(NOT sources)
    return()
  endif()
  sorvel_unity_units(units ${module}Tests "${CMAKE_CURRENT_SOURCE_DIR}" ${sources})
  add_executable(${module}Tests ${sources} ${units})
  target_link_libraries(${module}Tests PRIVATE ${module} SorvelTestSupport GTest::gmock GTest::gtest_main ${ARG_DEPS})
  target_compile_options(${module}Tests PRIVATE ${SORVEL_COMPILE_OPTIONS})
  # A unit includes the sources, so GCC takes their fixtures in anonymous namespaces for ones in a
  # header; the header check still warns of those in real headers.
  target_compile_options(${module}Tests PRIVATE -Wno-subobject-linkage)
  sorvel_use_pch(${module}Tests test)
  sorvel_moc_if_needed(${module}Tests ${sources})
  sorvel_check_headers(${module}Tests test "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/${module}"
                       ${module} SorvelTestSupport GTest::gmock ${ARG_DEPS} CHECKED ${units_headers})
  # Parameterized cases are named by their name generator (support/CaseNames.h); the test names
  # keep those names rather than a print of the parameter.
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${module}Tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${properties})
endfunction()

# Every header under `dir` compiled on its own, twice in a row (one generated source each), so a
# header that leans on what its includer happened to include before it, or lacks its include guard,
# fails here. The sources include headers as the code does, by their path below `root`, after the
# precompiled header of `kind`: it holds only Qt, standard and GoogleTest headers, so each of our
# headers is still read first and on its own. They link the given targets. Headers listed after
# CHECKED are left out: a unit of the target's own build checks them (sorvel_unity_units). Not part
# of the default build: scripts/test builds the SorvelHeaderCheck target, and the default one.
function(sorvel_check_headers name kind root dir)
  cmake_parse_arguments(ARG "" "" "CHECKED" ${ARGN})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${dir}/*.h")
  if(ARG_CHECKED)
    list(REMOVE_ITEM headers ${ARG_CHECKED})
  endif()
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
  target_link_libraries(${name}HeaderCheck PRIVATE ${ARG_UNPARSED_ARGUMENTS})
  # Debug information is of no use in a check and costs as much as reading the header.
  target_compile_options(${name}HeaderCheck PRIVATE ${SORVEL_COMPILE_OPTIONS} -g0)
  sorvel_use_pch(${name}HeaderCheck ${kind})
  if(NOT TARGET SorvelHeaderCheck)
    add_custom_target(SorvelHeaderCheck)
  endif()
  add_dependencies(SorvelHeaderCheck ${name}HeaderCheck)
endfunction()
