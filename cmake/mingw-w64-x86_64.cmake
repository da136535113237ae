# Cross build for 64-bit Windows with the mingw-w64 tool chain; the tests
# run under wine.
#   cmake --preset windows
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KOLVANTA_MINGW_TARGET x86_64-w64-mingw32)
# The posix thread model: GoogleTest needs std::mutex, which the win32
# model of this compiler generation lacks. With -static its thread library
# goes into the program too.
find_program(CMAKE_CXX_COMPILER NAMES ${KOLVANTA_MINGW_TARGET}-g++-posix ${KOLVANTA_MINGW_TARGET}-g++
             REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${KOLVANTA_MINGW_TARGET}-gcc-posix ${KOLVANTA_MINGW_TARGET}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${KOLVANTA_MINGW_TARGET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KOLVANTA_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The tests start Windows programs through a launcher that keeps wine's
# prefix inside the build directory, so every build starts from a clean one.
# The launcher is copied there because it finds the prefix beside itself.
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-launcher.sh ${CMAKE_BINARY_DIR}/wine-launcher.sh
               COPYONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-launcher.sh)
