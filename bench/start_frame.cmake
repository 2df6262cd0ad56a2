# The least toolkit program that opens a window and draws one text, and the
# main window's toolkit parts without the program's own work: what
# tools/start-times.py holds the program's start against.
if(TARGET qv_wx)
  add_executable(start_frame ${CMAKE_CURRENT_LIST_DIR}/toolkit/start_frame.cpp)
  target_link_libraries(start_frame PRIVATE qv_wx)
  add_executable(start_skeleton ${CMAKE_CURRENT_LIST_DIR}/toolkit/start_skeleton.cpp)
  target_link_libraries(start_skeleton PRIVATE qv_wx)
endif()
