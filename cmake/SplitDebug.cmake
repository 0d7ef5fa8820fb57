# corvalen_split_debug(<target>): after each link, the target's debug
# information moves to build/debug/<file>.debug and the program itself is
# stripped, so the distribution carries only what runs. A debugger finds the
# debug file through the link left in the program (gdb: set
# debug-file-directory, or copy the file beside the program). A sanitizer
# build keeps its symbols in place for its reports.
function(corvalen_split_debug target)
  if(CORVALEN_SANITIZE)
    return()
  endif()
  set(debug_dir ${CMAKE_BINARY_DIR}/debug)
  set(debug_file ${debug_dir}/$<TARGET_FILE_NAME:${target}>.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${debug_dir}
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug_file}
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${debug_file} $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
