if(TARGET vorelv3-web AND TARGET vorel_web_boardapi)
  pkg_check_modules(CPPHTTPLIB_B REQUIRED IMPORTED_TARGET cpp-httplib)
  add_executable(bench_gateway ${CMAKE_CURRENT_LIST_DIR}/bench_gateway.cpp)
  target_include_directories(bench_gateway PRIVATE ${CMAKE_SOURCE_DIR}/tests/web/selfupgrade
                             ${CMAKE_SOURCE_DIR}/web/core)
  target_link_libraries(bench_gateway PRIVATE PkgConfig::CPPHTTPLIB_B nlohmann_json::nlohmann_json
                        Threads::Threads)
  target_compile_definitions(bench_gateway PRIVATE VOREL_SOURCE_DIR_DEFAULT="${CMAKE_SOURCE_DIR}")
  add_dependencies(bench_gateway vorelv3-web)
endif()
