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

# pact_test(name SOURCES ... LIBS ... [LABELS ...] [DB]): a Qt Test executable under CTest.
# DB tests are registered twice: on SQLite, and with label pg on the throwaway PostgreSQL.
function(pact_test name)
  cmake_parse_arguments(ARG "DB" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE pact_base Qt6::Test pact_testsupport ${ARG_LIBS})
  pact_reuse_pch(${name} pact_testsupport)
  set(env "QT_QPA_PLATFORM=offscreen")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${env};PACT_TEST_ENGINE=sqlite")
  if(ARG_DB)
    add_test(NAME ${name}_pg COMMAND ${name})
    set_tests_properties(${name}_pg PROPERTIES LABELS "pg;${ARG_LABELS}" ENVIRONMENT "${env};PACT_TEST_ENGINE=pg")
  endif()
endfunction()
