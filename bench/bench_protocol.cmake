# Command to wire: ptzCtlCmd until camsim has the frame (pseudo-terminal and UDP).
if(TARGET vorel_panel_protocol AND TARGET camsim)
  add_executable(bench_protocol ${CMAKE_CURRENT_LIST_DIR}/bench_protocol.cpp)
  target_link_libraries(bench_protocol PRIVATE vorel_panel_protocol Qt5::Network)
  target_compile_definitions(bench_protocol PRIVATE VOREL_CAMSIM_BIN="$<TARGET_FILE:camsim>")
  add_dependencies(bench_protocol camsim)
  # camsim as a child process, the same helper the controller tests use
  target_include_directories(bench_protocol PRIVATE ${CMAKE_SOURCE_DIR}/tests/panel/common)
endif()
