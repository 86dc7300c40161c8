# `lkrva field` and its worker processes, part of the tool. Included from
# src/cli/CMakeLists.txt after the tool's target.
target_sources(lkrva PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/field_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_protocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_wells.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_worker.cpp)
