# Build flags shared by every target of the project, in one place.
add_library(quorvant_config INTERFACE)
target_compile_features(quorvant_config INTERFACE cxx_std_20)
target_compile_options(quorvant_config INTERFACE -Wall -Wextra -pedantic)
target_compile_definitions(quorvant_config INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_KEYWORDS
  # Library assertions stay on in every build type: a bounds error must stop a test, not pass it.
  _GLIBCXX_ASSERTIONS)

# Hardening for every program: stack protection, relocations made read-only at start, and
# checked string and memory functions where the compiler optimises (they need it).
add_compile_options(-fstack-protector-strong)
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_link_options(LINKER:-z,relro LINKER:-z,now)

# Test programs whose tests read, format or compare local times (dates of the device, record
# and row times, mail dates, schedules, graph time axes). Their tests carry the label
# "localtime", and scripts/test runs them once more in a zone east and one west of UTC.
set(QUORVANT_LOCAL_TIME_TEST_PROGRAMS
  device_unit_tests leq_tests live_log_tests report_tests report_golden_tests
  report_cli_export_tests monitor_engine_tests mail_rules_tests mail_delivery_tests
  calibration_dialog_tests cli_tests settings_tests display_graph_tests display_print_tests
  limits_tests)

# Adds a GoogleTest executable with its sources and links, discovered by CTest.
function(quorvant_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(name IN_LIST QUORVANT_LOCAL_TIME_TEST_PROGRAMS)
    list(APPEND ARG_LABELS localtime)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quorvant_config GTest::gtest GTest::gtest_main ${ARG_LIBS})
  if(ARG_LABELS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
