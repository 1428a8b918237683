if(TARGET vorel_web_selfupgrade)
  add_executable(bench_md5 ${CMAKE_CURRENT_LIST_DIR}/bench_md5.cpp)
  target_link_libraries(bench_md5 PRIVATE vorel_web_selfupgrade)
endif()
