# Writes the web service's build information: version, commit, build time.
# Run at every build so the commit and time are those of the build.
execute_process(COMMAND git -C ${SRC} rev-parse HEAD OUTPUT_VARIABLE _commit
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0 OR NOT _commit MATCHES "^[0-9a-f]+$")
  set(_commit "0000000000000000000000000000000000000000")
endif()
string(TIMESTAMP _time "%Y-%m-%d %H:%M:%S")
set(_content "#pragma once\n#define VOREL_WEB_VERSION \"0.0.2\"\n#define VOREL_WEB_COMMIT \"${_commit}\"\n#define VOREL_WEB_BUILD_TIME \"${_time}\"\n")
if(EXISTS ${OUT})
  file(READ ${OUT} _old)
else()
  set(_old "")
endif()
# Rewrite only when the commit changed, so an unchanged tree does not rebuild the program every time.
string(REGEX REPLACE "#define VOREL_WEB_BUILD_TIME[^\n]*\n" "" _old_nt "${_old}")
string(REGEX REPLACE "#define VOREL_WEB_BUILD_TIME[^\n]*\n" "" _new_nt "${_content}")
if(NOT _old_nt STREQUAL _new_nt)
  file(WRITE ${OUT} "${_content}")
endif()
