# Seed corpora for the fuzz targets, written at configure time into
# ${CMAKE_BINARY_DIR}/corpus/<target>/, where the test command looks for them.

# One file per example of the CommonMark/GFM example files (the Markdown part
# of each, with the arrows that stand for tabs turned back into tabs). Files
# the fuzzer has added to the folder are left alone.
function(tessary_markdown_seed_corpus archive destination)
  set(unpacked ${CMAKE_CURRENT_BINARY_DIR}/commonmark-examples)
  file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${unpacked})
  file(MAKE_DIRECTORY ${destination})
  string(REPEAT "`" 32 fence)
  foreach(name spec extensions regression)
    file(READ ${unpacked}/${name}.txt text)
    set(number 0)
    while(TRUE)
      string(FIND "${text}" "${fence} example" start)
      if(start EQUAL -1)
        break()
      endif()
      string(SUBSTRING "${text}" ${start} -1 text)
      string(FIND "${text}" "\n" line_end)
      math(EXPR line_end "${line_end} + 1")
      string(SUBSTRING "${text}" ${line_end} -1 text)
      string(FIND "${text}" "\n${fence}" example_end)
      if(example_end EQUAL -1)
        break()
      endif()
      # The example with a line feed before it; its Markdown ends before a
      # line holding only ".".
      math(EXPR example_length "${example_end} + 1")
      string(SUBSTRING "\n${text}" 0 ${example_length} example)
      string(FIND "${example}\n" "\n.\n" dot)
      string(SUBSTRING "${example}" 1 ${dot} markdown)
      string(REPLACE "→" "\t" markdown "${markdown}")
      math(EXPR number "${number} + 1")
      file(WRITE ${destination}/${name}-${number}.md "${markdown}")
      string(SUBSTRING "${text}" ${example_end} -1 text)
    endwhile()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${archive})
endfunction()

tessary_markdown_seed_corpus(${PROJECT_SOURCE_DIR}/tests/fixtures/commonmark-examples.tar.gz
                             ${CMAKE_BINARY_DIR}/corpus/fuzz_from_markdown)
