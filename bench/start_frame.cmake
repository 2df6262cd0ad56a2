# The least toolkit program that opens a window and draws one text: what
# tools/start-times.py holds the program's start against.
if(TARGET qv_wx)
  add_executable(start_frame ${CMAKE_CURRENT_LIST_DIR}/toolkit/start_frame.cpp)
  target_link_libraries(start_frame PRIVATE qv_wx)
endif()
