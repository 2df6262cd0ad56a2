# qv_folder_library(<target> [DEPS ...])
#   The static library of the current source folder, from every *.cpp file in
#   it (not in sub-folders). A folder without sources yet gives an interface
#   library of the same name, so dependants link either way.
#
#   Files named *_register.cpp hold static objects that register what the
#   library provides with a layer below it (the kind tables of core/, say),
#   which never calls up. An archive member that nothing references would be
#   left out of a program, so these files form an object library whose
#   objects go into every program that links the library, directly or not.
function(qv_folder_library target)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB regs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_register.cpp)
  if(regs)
    list(REMOVE_ITEM srcs ${regs})
  endif()
  if(srcs)
    qv_add_library(${target} SOURCES ${srcs} DEPS ${A_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
  if(regs)
    add_library(${target}_register OBJECT ${regs})
    target_include_directories(${target}_register PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target}_register PRIVATE ${A_DEPS})
    target_link_libraries(${target} INTERFACE $<TARGET_OBJECTS:${target}_register>)
  endif()
endfunction()

# qv_folder_tests(<name> [GUI] [DEPS ...])
#   One GoogleTest program from every *_test.cpp file of the current folder.
#   The folder's *_helpers.cpp files are compiled once into the object
#   library <name>_helpers, which test programs of other folders link too
#   where they share the helpers.
function(qv_folder_tests name)
  cmake_parse_arguments(A "GUI" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_helpers.cpp)
  set(deps ${A_DEPS})
  if(helpers)
    qv_test_objects(${name}_helpers SOURCES ${helpers} DEPS ${A_DEPS})
    list(APPEND deps ${name}_helpers)
  endif()
  if(A_GUI)
    qv_add_test(${name} GUI SOURCES ${srcs} DEPS ${deps})
  else()
    qv_add_test(${name} SOURCES ${srcs} DEPS ${deps})
  endif()
endfunction()
