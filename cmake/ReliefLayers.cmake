# Layers the build keeps apart. Every source includes headers by their path
# from the top of the tree ("platform/vga/vga_adapter.h"), so the tree itself
# cannot be an include root: it would show every layer to every other. Each
# layer gets an include root of its own in the build folder instead, holding
# links to just the folders and headers it shows; a target sees a header only
# when it links the layer that shows it, and a wrong include fails to compile.

# relief_show_headers(<target> <INTERFACE|PUBLIC|PRIVATE> <path>...)
# Shows the folders or headers at <path> (from the top of the tree) under
# their own paths to <target> and, unless PRIVATE, to whatever links it.
function(relief_show_headers target scope)
  set(root "${PROJECT_BINARY_DIR}/include-roots/${target}")
  if(scope STREQUAL "PRIVATE")
    string(APPEND root ".private")
  endif()
  # Made afresh at each configuration, so a header a layer no longer shows is gone.
  get_property(made GLOBAL PROPERTY RELIEF_INCLUDE_ROOTS)
  if(NOT root IN_LIST made)
    file(REMOVE_RECURSE "${root}")
    set_property(GLOBAL APPEND PROPERTY RELIEF_INCLUDE_ROOTS "${root}")
  endif()
  foreach(shown IN LISTS ARGN)
    if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${shown}")
      message(FATAL_ERROR "${target} shows ${shown}, which is not in the tree")
    endif()
    get_filename_component(parent "${root}/${shown}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(NOT IS_SYMLINK "${root}/${shown}")
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${shown}" "${root}/${shown}" SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} "${root}")
endfunction()

# relief_layer(<target> [SOURCES <file>...] [SHOWS <path>...]
#              [USES <target>...] [USES_PRIVATELY <target>...] [WARNINGS <target>])
# A static library (an INTERFACE one without SOURCES) that shows SHOWS to its
# users, passes USES on to them and keeps USES_PRIVATELY to itself.
function(relief_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "WARNINGS" "SOURCES;SHOWS;USES;USES_PRIVATELY")
  if(LAYER_SOURCES)
    add_library(${target} STATIC ${LAYER_SOURCES})
    set(scope PUBLIC)
    target_link_libraries(${target} PRIVATE ${LAYER_WARNINGS} ${LAYER_USES_PRIVATELY})
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_link_libraries(${target} ${scope} ${LAYER_USES})
  if(LAYER_SHOWS)
    relief_show_headers(${target} ${scope} ${LAYER_SHOWS})
  endif()
endfunction()
