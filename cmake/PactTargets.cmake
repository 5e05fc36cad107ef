# Shared settings for every target of ours: warnings as errors and one precompiled header
# that all libraries reuse (same flags everywhere, so the header is built once). Only libraries
# with windows link Qt Widgets, so the compiler keeps the layers apart.

option(PACT_PCH "Use precompiled headers (off: every file must include what it uses)" ON)

add_library(pact_base INTERFACE)
target_link_libraries(pact_base INTERFACE Qt6::Core Qt6::Gui Qt6::Sql Qt6::Network)
target_compile_options(pact_base INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast -Werror)
target_compile_definitions(pact_base INTERFACE QT_USE_QSTRINGBUILDER)

# `./pact test --sanitize`: every target of ours with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer; undefined behaviour ends the test instead of printing and going on.
# The instrumentation makes GCC's flow-based warnings (array-bounds, maybe-uninitialized) report
# paths that cannot run, and GCC advises against -Werror with sanitizers: here warnings stay
# warnings; the ordinary build keeps them errors.
option(PACT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(PACT_SANITIZE)
  set(pact_sanitizers -fsanitize=address,undefined,float-cast-overflow)
  target_compile_options(pact_base INTERFACE ${pact_sanitizers} -fno-sanitize-recover=undefined,float-cast-overflow
                         -fno-omit-frame-pointer -Wno-error)
  target_link_options(pact_base INTERFACE ${pact_sanitizers})
endif()

# lld links a test executable in a third of the time GNU ld takes (BENCHMARKS.md, "The test suite").
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld PACT_HAVE_LLD)
if(PACT_HAVE_LLD)
  target_link_options(pact_base INTERFACE -fuse-ld=lld)
endif()

add_library(pact_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(pact_pch PUBLIC pact_base)
if(PACT_PCH)
  # a header that stops matching the flags fails the build instead of silently slowing it
  target_compile_options(pact_base INTERFACE -Winvalid-pch)
  target_precompile_headers(pact_pch PUBLIC
    <QByteArray> <QDate> <QDateTime> <QHash> <QList> <QObject> <QString> <QStringList>
    <QVariant> <QVector> <QSqlDatabase> <QSqlQuery> <QSqlError> <QSqlRecord>
    <memory> <vector> <functional> <optional>)
endif()

# pact_library(name [WINDOWS] SOURCES ... [LIBS ...]): one static library per folder; WINDOWS for
# the libraries that have windows (they link Qt Widgets).
function(pact_library name)
  cmake_parse_arguments(ARG "WINDOWS" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC pact_base ${ARG_LIBS})
  if(ARG_WINDOWS)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
  endif()
  pact_reuse_pch(${name} pact_pch)
endfunction()

function(pact_reuse_pch target from)
  if(PACT_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()

# Test code is compiled with -Og: it compiles in about two thirds of the time -O2 takes, and the
# code under test is the libraries', built as shipped.
set(PACT_TEST_OPTIONS -Og)

# pact_test(name SOURCES ... LIBS ... [LABELS ...] [DB]): a Qt Test executable under CTest.
# DB tests are registered twice: on SQLite, and with label pg on the throwaway PostgreSQL.
function(pact_test name)
  cmake_parse_arguments(ARG "DB" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE pact_base Qt6::Test pact_testsupport ${ARG_LIBS})
  target_compile_options(${name} PRIVATE ${PACT_TEST_OPTIONS})
  pact_reuse_pch(${name} pact_testsupport)
  # the test's moc output is included by its source, so this file is empty: the header would
  # only cost its loading
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  set(env "QT_QPA_PLATFORM=offscreen")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${env};PACT_TEST_ENGINE=sqlite")
  if(ARG_DB)
    add_test(NAME ${name}_pg COMMAND ${name})
    set_tests_properties(${name}_pg PROPERTIES LABELS "pg;${ARG_LABELS}" ENVIRONMENT "${env};PACT_TEST_ENGINE=pg")
  endif()
endfunction()

# pact_suites: every target but the benchmarks, which no suite runs; `./pact test` builds this.
function(pact_targets_in dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    if(NOT sub STREQUAL "${CMAKE_SOURCE_DIR}/bench")
      pact_targets_in(${sub} more)
      list(APPEND found ${more})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(pact_add_suites_target)
  pact_targets_in(${CMAKE_SOURCE_DIR} targets)
  set(wanted)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(excluded ${t} EXCLUDE_FROM_ALL)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT excluded)
      list(APPEND wanted ${t})
    endif()
  endforeach()
  add_custom_target(pact_suites)
  add_dependencies(pact_suites ${wanted})
endfunction()
