# Shipped binaries carry no debug information: after each link it moves to <file>.debug beside the
# output, the file is stripped and names it with a debug link (gdb finds it there by that link).
# Called beside the add_library/add_executable of every DLL and EXE that ships.
find_program(FQ_OBJCOPY NAMES ${FQ_TRIPLE}-objcopy REQUIRED)
find_program(FQ_STRIP NAMES ${FQ_TRIPLE}-strip REQUIRED)

function(fq_split_debug_info target)
  set(_file $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${FQ_OBJCOPY} --only-keep-debug ${_file} ${_file}.debug
    COMMAND ${FQ_STRIP} --strip-debug --strip-unneeded ${_file}
    COMMAND ${FQ_OBJCOPY} --add-gnu-debuglink=${_file}.debug ${_file}
    VERBATIM)
endfunction()

# Where a shipped DLL asks to be loaded. Each has a base of its own, clear of one another and of the
# system DLLs: a DLL that cannot load at its base is relocated, which copies every page of its code
# into private memory of the process.
function(fq_image_base target address)
  target_link_options(${target} PRIVATE -Wl,--image-base=${address})
endfunction()
