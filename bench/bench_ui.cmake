# Panel start to first screen and resident memory after start: the program's
# start-up order in a fresh process per run, on a throw-away simulated board.
if(TARGET vorel_panel_ui)
  add_executable(bench_ui ${CMAKE_CURRENT_LIST_DIR}/bench_ui.cpp)
  target_link_libraries(bench_ui PRIVATE vorel_panel_ui)
  target_include_directories(bench_ui PRIVATE ${CMAKE_SOURCE_DIR}/tests/panel/common)
  if(TARGET vorel_panel_protocol)
    target_link_libraries(bench_ui PRIVATE vorel_panel_protocol)
    target_compile_definitions(bench_ui PRIVATE HAVE_VOREL_PANEL_PROTOCOL=1)
  endif()
  target_compile_definitions(bench_ui PRIVATE VOREL_BOARDSIM_BIN="${CMAKE_SOURCE_DIR}/tools/boardsim/bin")
endif()
