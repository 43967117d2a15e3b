# Include roots. Headers are named from the top of the tree ("platform/gdi/gdi.h"), but no
# target sees the whole tree: each folder (a directory with its own CMakeLists.txt) gets two
# roots of its own in the build tree, made of links to its headers.
#   public:  its headers but those under internal/; every target of the folder passes it on to
#            whatever links it, so a target finds exactly the headers of what it links.
#   private: all its headers; for the folder's own targets, for the tests in the tests/ folder
#            that mirrors it, and for the fuzzers and benchmarks that link its targets (which
#            also get the private root of its tests/ folder, for the tests' helpers).
# vistrel_include_roots() runs once every target is known.

set(VISTREL_ROOTS_DIR ${PROJECT_BINARY_DIR}/include_roots)

# Headers under internal/ that the platform's layers share with the layers above them (gdi's
# drawing surfaces with the window system and the movie device, the controls' base with the
# common dialogs and the framework): in the public roots, and for the platform only.
set(VISTREL_SHARED_INTERNALS
  platform/gdi/internal/canvas.h
  platform/gdi/internal/dib_info.h
  platform/gdi/internal/font_units.h
  platform/gdi/internal/png_file.h
  platform/gdi/internal/window_dc.h
  platform/user/internal/control_base.h
)

# The folders under dir, dir too, relative to the top of the tree ("." for the top).
function(vistrel_folders_under dir out)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
  if(folder STREQUAL "")
    set(folder .)
  endif()
  set(folders ${folder})
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    vistrel_folders_under(${sub} more)
    list(APPEND folders ${more})
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# The folder that holds path (relative to the top): the nearest directory with a CMakeLists.txt
# of its own, whether or not this configuration builds it; nothing for the top.
function(vistrel_folder_of path out)
  set(${out} "" PARENT_SCOPE)
  while(NOT path STREQUAL "" AND NOT path STREQUAL ".")
    if(EXISTS ${PROJECT_SOURCE_DIR}/${path}/CMakeLists.txt)
      set(${out} ${path} PARENT_SCOPE)
      return()
    endif()
    get_filename_component(path ${path} DIRECTORY)
  endwhile()
endfunction()

# The folder's root of one visibility (public or private), made on first use: links to each
# header of the folder, not to those of the folders inside it.
function(vistrel_root folder visibility out)
  string(REPLACE "/" "_" name ${folder})
  set(${out} ${VISTREL_ROOTS_DIR}/${name}.${visibility} PARENT_SCOPE)
  get_property(made GLOBAL PROPERTY VISTREL_ROOTED_FOLDERS)
  if(folder IN_LIST made)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY VISTREL_ROOTED_FOLDERS ${folder})
  file(MAKE_DIRECTORY ${VISTREL_ROOTS_DIR}/${name}.public ${VISTREL_ROOTS_DIR}/${name}.private)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
       ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  foreach(header IN LISTS headers)
    get_filename_component(dir ${header} DIRECTORY)
    vistrel_folder_of(${dir} owner)
    if(NOT owner STREQUAL folder)
      continue()
    endif()
    set(roots ${name}.private)
    if(NOT header MATCHES "/internal/" OR header IN_LIST VISTREL_SHARED_INTERNALS)
      list(APPEND roots ${name}.public)
    endif()
    foreach(root IN LISTS roots)
      set(link ${VISTREL_ROOTS_DIR}/${root}/${header})
      get_filename_component(parent ${link} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${link} SYMBOLIC)
    endforeach()
  endforeach()
endfunction()

# The folders whose private roots a target of the folder gets besides its own.
function(vistrel_looked_inside target folder out)
  set(inside)
  if(folder MATCHES "^tests/(.+)$")
    vistrel_folder_of(${CMAKE_MATCH_1} tested)
    list(APPEND inside ${tested})
  endif()
  if(folder MATCHES "^(tests/fuzz|bench)$")
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(TARGET ${link})
        get_target_property(imported ${link} IMPORTED)
        if(NOT imported)
          get_target_property(dir ${link} SOURCE_DIR)
          file(RELATIVE_PATH linked ${PROJECT_SOURCE_DIR} ${dir})
          list(APPEND inside ${linked})
          # The test helpers of what it links, built or not in this configuration.
          if(EXISTS ${PROJECT_SOURCE_DIR}/tests/${linked}/CMakeLists.txt)
            list(APPEND inside tests/${linked})
          endif()
        endif()
      endif()
    endforeach()
  endif()
  set(${out} ${inside} PARENT_SCOPE)
endfunction()

function(vistrel_include_roots)
  # Links of headers that have since gone or moved would still be found: start afresh. The
  # roots hold links to files only, so nothing outside them is touched.
  file(REMOVE_RECURSE ${VISTREL_ROOTS_DIR})
  vistrel_folders_under(${PROJECT_SOURCE_DIR} folders)
  foreach(folder IN LISTS folders)
    get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "UTILITY")
        continue()
      endif()
      vistrel_root(${folder} public public_root)
      if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${public_root})
        continue()
      endif()
      if(type STREQUAL "EXECUTABLE")
        target_include_directories(${target} PRIVATE ${public_root})
      else()
        target_include_directories(${target} PUBLIC ${public_root})
      endif()
      vistrel_looked_inside(${target} ${folder} inside)
      foreach(looked IN ITEMS ${folder} ${inside})
        vistrel_root(${looked} private root)
        target_include_directories(${target} PRIVATE ${root})
      endforeach()
    endforeach()
  endforeach()
endfunction()
