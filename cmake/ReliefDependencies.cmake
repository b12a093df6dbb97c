# Finds what each part needs, Debian's libraries only. A part whose libraries
# are missing stops the configuration with the packages to install and the
# option that leaves the part out.

# relief_require(<part> <option> <found-variable> <library> <debian-package>)
# Notes <library> as missing for <part> unless <found-variable> is true.
macro(relief_require part option found library package)
  if(NOT ${found})
    list(APPEND RELIEF_MISSING_${option} "${library} (Debian: ${package})")
    set(RELIEF_PART_${option} "${part}")
  endif()
endmacro()

# relief_stop_if_missing(<option>): the one message for a part that cannot be built.
function(relief_stop_if_missing option)
  if(RELIEF_MISSING_${option})
    list(JOIN RELIEF_MISSING_${option} ", " missing)
    message(FATAL_ERROR "${RELIEF_PART_${option}} needs ${missing}, which this machine lacks. "
                        "Install them (`make deps` does), or configure with -D${option}=OFF to leave it out.")
  endif()
endfunction()

find_package(Threads REQUIRED)
find_package(SDL2 CONFIG QUIET)
if(NOT SDL2_FOUND)
  message(FATAL_ERROR "relief needs SDL2 (Debian: libsdl2-dev), which this machine lacks.")
endif()

if(BUILD_TESTING AND NOT RELIEF_TOOLS)
  message(FATAL_ERROR "The tests run relief-tool: configure with -DBUILD_TESTING=OFF when -DRELIEF_TOOLS=OFF.")
endif()

if(RELIEF_TOOLS)
  find_package(PkgConfig QUIET)
  find_package(CLI11 CONFIG QUIET)
  find_package(ZLIB QUIET)
  find_package(PNG QUIET)
  find_package(GIF QUIET)
  find_package(JPEG QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(PIXMAN QUIET IMPORTED_TARGET pixman-1)
    pkg_check_modules(IMAGEQUANT QUIET IMPORTED_TARGET imagequant)
  endif()
  relief_require(relief-tool RELIEF_TOOLS PkgConfig_FOUND pkg-config pkg-config)
  relief_require(relief-tool RELIEF_TOOLS CLI11_FOUND CLI11 libcli11-dev)
  relief_require(relief-tool RELIEF_TOOLS ZLIB_FOUND zlib zlib1g-dev)
  relief_require(relief-tool RELIEF_TOOLS PNG_FOUND libpng libpng-dev)
  relief_require(relief-tool RELIEF_TOOLS GIF_FOUND giflib libgif-dev)
  relief_require(relief-tool RELIEF_TOOLS JPEG_FOUND libjpeg libjpeg-dev)
  relief_require(relief-tool RELIEF_TOOLS PIXMAN_FOUND pixman libpixman-1-dev)
  relief_require(relief-tool RELIEF_TOOLS IMAGEQUANT_FOUND libimagequant libimagequant-dev)
  relief_stop_if_missing(RELIEF_TOOLS)
endif()

if(BUILD_TESTING)
  find_package(GTest QUIET)
  relief_require("The tests" BUILD_TESTING GTest_FOUND GoogleTest libgtest-dev)
  relief_stop_if_missing(BUILD_TESTING)
endif()

if(RELIEF_BENCHMARKS)
  find_package(benchmark QUIET)
  relief_require("The benchmarks" RELIEF_BENCHMARKS benchmark_FOUND "Google Benchmark" libbenchmark-dev)
  relief_stop_if_missing(RELIEF_BENCHMARKS)
endif()
