# Writes SALIDA, a C++ source that holds the bytes of the file ENTRADA as the array NOMBRE and its
# size as NOMBRE_tamano: `cmake -DENTRADA=... -DSALIDA=... -DNOMBRE=... -P incrustar.cmake`.
file (READ "${ENTRADA}" hex HEX)
string (LENGTH "${hex}" digitos)
math (EXPR tamano "${digitos} / 2")
string (REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file (WRITE "${SALIDA}.nuevo"
      "#include <cstddef>\n"
      "extern const unsigned char ${NOMBRE}[];\n"
      "extern const std::size_t ${NOMBRE}_tamano;\n"
      "const unsigned char ${NOMBRE}[] = { ${bytes} };\n"
      "const std::size_t ${NOMBRE}_tamano = ${tamano};\n")
file (RENAME "${SALIDA}.nuevo" "${SALIDA}")
