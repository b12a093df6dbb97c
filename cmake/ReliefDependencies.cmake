# Finds what each part needs, Debian's libraries only. When a part's libraries
# are missing, the configuration stops with one message naming, for every
# such part, the packages to install and the option that leaves it out.

# relief_require(<option> <found-variable> <library> <debian-package>)
# Notes <library> as missing for the part that <option> switches unless <found-variable> is true.
macro(relief_require option found library package)
  if(NOT ${found})
    list(APPEND RELIEF_MISSING_${option} "${library} (Debian: ${package})")
  endif()
endmacro()

# relief_report_missing(<part> <option>): adds the part's line to the message, if it lacks anything.
macro(relief_report_missing part option)
  if(RELIEF_MISSING_${option})
    list(JOIN RELIEF_MISSING_${option} ", " missing)
    string(APPEND RELIEF_MISSING_MESSAGE "\n  for ${part}: ${missing}; or configure with -D${option}=OFF to leave ${part} out.")
  endif()
endmacro()

find_package(Threads REQUIRED)
find_package(SDL2 CONFIG QUIET)
if(NOT SDL2_FOUND)
  string(APPEND RELIEF_MISSING_MESSAGE "\n  for relief: SDL2 (Debian: libsdl2-dev).")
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
  relief_require(RELIEF_TOOLS PkgConfig_FOUND pkg-config pkg-config)
  relief_require(RELIEF_TOOLS CLI11_FOUND CLI11 libcli11-dev)
  relief_require(RELIEF_TOOLS ZLIB_FOUND zlib zlib1g-dev)
  relief_require(RELIEF_TOOLS PNG_FOUND libpng libpng-dev)
  relief_require(RELIEF_TOOLS GIF_FOUND giflib libgif-dev)
  relief_require(RELIEF_TOOLS JPEG_FOUND libjpeg libjpeg-dev)
  relief_require(RELIEF_TOOLS PIXMAN_FOUND pixman libpixman-1-dev)
  relief_require(RELIEF_TOOLS IMAGEQUANT_FOUND libimagequant libimagequant-dev)
  relief_report_missing(relief-tool RELIEF_TOOLS)
endif()

if(BUILD_TESTING)
  find_package(GTest QUIET)
  relief_require(BUILD_TESTING GTest_FOUND GoogleTest libgtest-dev)
  relief_report_missing("the tests" BUILD_TESTING)
endif()

if(RELIEF_BENCHMARKS)
  find_package(benchmark QUIET)
  relief_require(RELIEF_BENCHMARKS benchmark_FOUND "Google Benchmark" libbenchmark-dev)
  relief_report_missing("the benchmarks" RELIEF_BENCHMARKS)
endif()

if(RELIEF_MISSING_MESSAGE)
  message(FATAL_ERROR "These libraries are missing; install them (`make deps` installs them all)${RELIEF_MISSING_MESSAGE}")
endif()
