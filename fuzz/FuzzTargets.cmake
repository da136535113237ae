# The fuzz targets, shared by the libFuzzer build (fuzz/CMakeLists.txt) and
# the corpus replays that run as plain tests (Replay.cmake).
# Target NAME lives in fuzz/<Name>Fuzz.cpp and keeps its seed corpus in
# fuzz/corpus/NAME/.
set(KOLVANTA_FUZZ_TARGETS trim integer stream conversion)
set(KOLVANTA_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

# kolvanta_fuzz_source(NAME OUT_VAR): the source file of target NAME.
function(kolvanta_fuzz_source Name OutVar)
  string(SUBSTRING ${Name} 0 1 First)
  string(SUBSTRING ${Name} 1 -1 Rest)
  string(TOUPPER ${First} First)
  set(${OutVar} ${KOLVANTA_FUZZ_DIR}/${First}${Rest}Fuzz.cpp PARENT_SCOPE)
endfunction()
