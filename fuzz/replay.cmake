# Every committed corpus replayed through its fuzz target as a regression
# test of the ordinary build: each target is built with the plain main() of
# replay_main.cpp in place of libFuzzer, against the test harness, and runs
# once over its corpus folders (those fuzz/run.sh seeds it with).
set(fuzz_dir ${PROJECT_SOURCE_DIR}/fuzz)
set(dropfile_corpora ${PROJECT_SOURCE_DIR}/tests/dropfile/data)
add_library(tempora_fuzz_replay_main OBJECT ${fuzz_dir}/replay_main.cpp)

file(GLOB fuzzers CONFIGURE_DEPENDS ${fuzz_dir}/*_fuzzer.cpp)
foreach(src ${fuzzers})
  get_filename_component(name ${src} NAME_WE)
  string(REGEX REPLACE "^dropfile_(.*)_fuzzer$" "\\1" format ${name})
  set(corpora "")
  foreach(dir ${fuzz_dir}/corpus/${name} ${dropfile_corpora}/corpus/${format}
              ${dropfile_corpora}/pcboard/corpus/${format})
    if(IS_DIRECTORY ${dir})
      list(APPEND corpora ${dir})
    endif()
  endforeach()
  if(corpora)
    add_executable(${name}_replay ${src} $<TARGET_OBJECTS:tempora_fuzz_replay_main>)
    target_link_libraries(${name}_replay PRIVATE tempora_harness)
    target_compile_definitions(${name}_replay PRIVATE TEMPORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME FuzzCorpus.${name} COMMAND ${name}_replay ${corpora})
  endif()
endforeach()
