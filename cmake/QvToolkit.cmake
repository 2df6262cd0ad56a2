# The toolkit (wxWidgets 3.2 on GTK 3), found once for the whole tree and
# kept in the cache: FindwxWidgets asks wx-config a dozen questions, several
# seconds on a busy machine, and a reconfigure would ask them again. The
# answer stays valid while wx-config stays where it was and unchanged;
# delete QV_WX_KEY from the cache to ask again.
#
# Gives one interface target, qv_wx, with the toolkit's headers (as system
# headers), flags, definitions and libraries; the front end's folders and
# their tests link it instead of calling find_package themselves.
find_program(QV_WX_CONFIG NAMES wx-config)
set(key "")
if(QV_WX_CONFIG)
  file(TIMESTAMP ${QV_WX_CONFIG} stamp "%s")
  set(key "${QV_WX_CONFIG}@${stamp}")
endif()
if(NOT key OR NOT QV_WX_KEY STREQUAL key)
  find_package(wxWidgets REQUIRED COMPONENTS core base aui)
  foreach(v INCLUDE_DIRS LIBRARIES CXX_FLAGS DEFINITIONS)
    set(QV_WX_${v} "${wxWidgets_${v}}" CACHE INTERNAL "wxWidgets ${v}, as found")
  endforeach()
  set(QV_WX_KEY "${key}" CACHE INTERNAL "wx-config that gave QV_WX_*")
endif()

add_library(qv_wx INTERFACE)
target_include_directories(qv_wx SYSTEM INTERFACE ${QV_WX_INCLUDE_DIRS})
target_compile_options(qv_wx INTERFACE ${QV_WX_CXX_FLAGS})
target_compile_definitions(qv_wx INTERFACE ${QV_WX_DEFINITIONS})
target_link_libraries(qv_wx INTERFACE ${QV_WX_LIBRARIES})
