# Adds <parent>/<name> for every listed name that has a CMakeLists.txt, in the order given.
macro(vorel_add_existing_subdirs parent)
  foreach(_sub ${ARGN})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${parent}/${_sub}/CMakeLists.txt)
      add_subdirectory(${parent}/${_sub})
    endif()
  endforeach()
endmacro()

# Adds every sub-folder of the current source folder that has a CMakeLists.txt.
function(vorel_add_all_subdirs)
  file(GLOB _children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_c ${_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_c} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_c}/CMakeLists.txt)
      add_subdirectory(${_c})
    endif()
  endforeach()
endfunction()

# Qt Test executable registered with CTest.
#   vorel_qt_test(NAME name LABEL unit|component|system SOURCES ... LIBS ... [TIMEOUT s])
function(vorel_qt_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt5::Test Qt5::Core)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VOREL_SOURCE_DIR=${CMAKE_SOURCE_DIR};VOREL_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# GoogleTest executable registered with CTest.
#   vorel_gtest(NAME name LABEL unit|component|system SOURCES ... LIBS ... [TIMEOUT s])
function(vorel_gtest)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "VOREL_SOURCE_DIR=${CMAKE_SOURCE_DIR};VOREL_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
