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

# Adds a GoogleTest executable with its sources and links, discovered by CTest.
function(quorvant_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quorvant_config GTest::gtest GTest::gtest_main ${ARG_LIBS})
  if(ARG_LABELS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
