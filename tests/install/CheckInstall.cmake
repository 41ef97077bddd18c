# Installs BUILD_DIR into PREFIX (emptied first) and checks the installed layout.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(path bin/NvServer bin/nvctl bin/NvClient share/norvik/manual/index.html
             share/doc/norvik/README.md share/doc/norvik/admin.md share/doc/norvik/protocol.md)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

# The installed tools run on their own: nvctl creates a data folder, the server names its options.
set(data "${PREFIX}/data")
execute_process(COMMAND "${PREFIX}/bin/nvctl" init --data "${data}" RESULT_VARIABLE result
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT EXISTS "${data}/NvSys.mdb")
  message(FATAL_ERROR "installed nvctl init failed (${result}): ${out}${err}")
endif()
execute_process(COMMAND "${PREFIX}/bin/NvServer" --help RESULT_VARIABLE result OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT out MATCHES "--data")
  message(FATAL_ERROR "installed NvServer --help failed (${result}): ${out}${err}")
endif()
