# Knob to wire: an MCU frame written on mcusim's pseudo-terminal until camsim has
# the camera command (pseudo-terminal and UDP), and a 50 detents/s burst.
if(TARGET vorel_panel_control AND TARGET camsim AND TARGET mcusim_core)
  add_executable(bench_knob ${CMAKE_CURRENT_LIST_DIR}/bench_knob.cpp)
  set_target_properties(bench_knob PROPERTIES AUTOMOC ON)
  target_link_libraries(bench_knob PRIVATE vorel_panel_control mcusim_core Qt5::Network)
  target_compile_definitions(bench_knob PRIVATE VOREL_CAMSIM_BIN="$<TARGET_FILE:camsim>")
  add_dependencies(bench_knob camsim)
  # camsim as a child process, the same helper the controller tests use
  target_include_directories(bench_knob PRIVATE ${CMAKE_SOURCE_DIR}/tests/panel/common)
endif()
