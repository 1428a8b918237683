# Builds the browser app into OUTDIR: `npm ci` only when node_modules is missing
# (so a checkout with node_modules builds offline), then `vite build`.
#   cmake -DSRC=<web/frontend> -DOUTDIR=<dir> -DNPM=<npm> -DNODE=<node> -P vite-build.cmake
if(NOT EXISTS "${SRC}/node_modules/vite/package.json")
  message(STATUS "frontend: node_modules missing, running npm ci")
  execute_process(COMMAND "${NPM}" ci --no-audit --no-fund --loglevel=error
    WORKING_DIRECTORY "${SRC}" RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "frontend: npm ci failed (${_rc}); run scripts/setup.sh with network access")
  endif()
endif()
execute_process(COMMAND "${NODE}" "${SRC}/node_modules/vite/bin/vite.js" build
    --outDir "${OUTDIR}" --emptyOutDir --logLevel warn
  WORKING_DIRECTORY "${SRC}" RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "frontend: vite build failed (${_rc})")
endif()
