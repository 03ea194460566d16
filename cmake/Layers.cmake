# One static library per layer, each linking only the layers below it.
#
# A layer sees only the headers of the folders it may use: each library gets
# an include tree of its own (build/layers/<target>/) that holds links to
# those headers alone, with no common "src" root. An include of a higher
# layer therefore fails to compile, and a call into one fails to link,
# instead of waiting for a reviewer. Every header of the layer's own folder
# is compiled once against that tree (a generated source of the library),
# so a header that no source of its own layer includes is checked too.
#
#   zezavo_layer(target FOLDER folder [USES folder...] [UNCHECKED header...] [QT_FREE])
# FOLDER is the layer's own folder below src/ ("asio", "asio/drivers");
# USES the folders of the layers below it that it may include. Folders are
# not recursive: "asio" does not expose "asio/drivers". UNCHECKED names own
# headers that compile only with a source's own flags (a vector instruction
# set), so the generated source leaves them out. QT_FREE compiles that
# source without Qt's include paths, for a layer whose interface promises to
# need no Qt even though it links Qt privately.
function(zezavo_layer target)
  cmake_parse_arguments(ARG "QT_FREE" "FOLDER" "USES;UNCHECKED" ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/layers/${target})
  # The tree is brought up to date rather than made anew: a configure that
  # changes nothing then leaves every file (and so every object) as it was.
  set(own_headers)
  set(wanted)
  foreach(folder ${ARG_FOLDER} ${ARG_USES})
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header ${headers})
      get_filename_component(name ${header} NAME)
      set(link ${root}/${folder}/${name})
      list(APPEND wanted ${link})
      set(current "")
      if(IS_SYMLINK ${link})
        file(READ_SYMLINK ${link} current)
      endif()
      if(NOT current STREQUAL header)
        file(REMOVE ${link})
        file(CREATE_LINK ${header} ${link} SYMBOLIC)
      endif()
      if(folder STREQUAL ARG_FOLDER AND NOT name IN_LIST ARG_UNCHECKED)
        list(APPEND own_headers "#include \"${folder}/${name}\"\n")
      endif()
    endforeach()
  endforeach()
  # Links of headers that were removed or of folders no longer used.
  file(GLOB_RECURSE present LIST_DIRECTORIES false ${root}/*.h)
  foreach(link ${present})
    if(NOT link IN_LIST wanted)
      file(REMOVE ${link})
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
    string(JOIN "" check ${own_headers})
    file(CONFIGURE OUTPUT ${root}/LayerHeaders.cpp
         CONTENT "// Generated: every header of this layer, against its include tree.\n${check}")
    if(ARG_QT_FREE)
      add_library(${target}_qt_free OBJECT ${root}/LayerHeaders.cpp)
      target_include_directories(${target}_qt_free PRIVATE ${root})
      zezavo_warnings(${target}_qt_free)
      add_dependencies(${target} ${target}_qt_free)
    else()
      target_sources(${target} PRIVATE ${root}/LayerHeaders.cpp)
    endif()
  endif()
  zezavo_warnings(${target})
endfunction()
