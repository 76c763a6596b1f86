# The layer check on a small tree whose layers reach up in every way it must catch, and pass
# over the includes that point down. Run with -DSOURCE_DIR=<source root> -DTREE=<the tree>.
execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${TREE} -P "${SOURCE_DIR}/cmake/LayerCheck.cmake"
                RESULT_VARIABLE result ERROR_VARIABLE out OUTPUT_VARIABLE out2)
string(APPEND out "${out2}")
if(result EQUAL 0)
  message(FATAL_ERROR "the layer check passed a tree that reaches up:\n${out}")
endif()
foreach(expected
    "screens/Indented.cpp: #include \"code/Main.h\""
    "screens/Relative.cpp: #include \"../code/Main.h\""
    "promo/Spaced.h: #  include \"code/Main.h\""
    "code/UsesTests.cpp: #include \"tests/support/Gate.h\""
    "tests/game/UsesRoot.cpp: #include \"code/Main.h\""
    "bench/Relative.cpp: #include \"../code/Main.h\"")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the layer check missed ${expected}:\n${out}")
  endif()
endforeach()
foreach(unexpected "levels/Fine.cpp" "root/Bare.cpp" "tools/bot/Fine.cpp")
  string(FIND "${out}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the layer check refused ${unexpected}, which points down:\n${out}")
  endif()
endforeach()
