# The fuzz corpora replay as plain tests, fuzz.replay.<target>: every fuzz
# target is built once more with a small main of its own instead of
# libFuzzer's, so that any compiler runs it, and the sanitizer build runs it
# under the sanitizers. Included by tests/CMakeLists.txt.
include(${CMAKE_CURRENT_LIST_DIR}/FuzzTargets.cmake)
foreach(Name IN LISTS KOLVANTA_FUZZ_TARGETS)
  kolvanta_fuzz_source(${Name} Source)
  add_executable(kolvanta_replay_${Name} ${Source} ${KOLVANTA_FUZZ_DIR}/ReplayMain.cpp)
  # TestFiles.h, which the fuzz targets share with the unit tests.
  target_include_directories(kolvanta_replay_${Name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(kolvanta_replay_${Name} PRIVATE kolvanta_core)
  add_test(NAME fuzz.replay.${Name}
    COMMAND kolvanta_replay_${Name} ${KOLVANTA_FUZZ_DIR}/corpus/${Name})
endforeach()
