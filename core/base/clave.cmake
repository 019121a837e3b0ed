# Writes SALIDA from the template PLANTILLA with the public key of a test build's key pair in the
# folder CLAVES, which it makes first with the maker's tool FIRMAR where either half is missing.
# `cmake -DFIRMAR=... -DCLAVES=... -DPLANTILLA=... -DSALIDA=... -P clave.cmake`.
if (NOT EXISTS "${CLAVES}/publica" OR NOT EXISTS "${CLAVES}/secreta")
    file (REMOVE_RECURSE "${CLAVES}")
    execute_process (COMMAND "${FIRMAR}" clave "${CLAVES}" OUTPUT_QUIET RESULT_VARIABLE resultado)

    if (NOT resultado EQUAL 0)
        message (FATAL_ERROR "quorvel-firmar could not make the test key pair in ${CLAVES}")
    endif()
endif()

file (STRINGS "${CLAVES}/publica" clave LIMIT_COUNT 1)
configure_file ("${PLANTILLA}" "${SALIDA}" @ONLY)
