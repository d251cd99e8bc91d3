# IDL pipeline: widl makes a C/C++ header, an interface-id file and (for a library block) a type library.
# Debian ships no system .idl files, so include/idl/fqbase.idl declares the base types; its header is
# hand-written and maps them onto <ole2.h>.
find_file(FQ_STDOLE2_TLB stdole2.tlb
  PATHS /usr/lib/i386-linux-gnu/wine/i386-windows /usr/lib/wine/i386-windows
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(FQ_STDOLE2_TLB)
  get_filename_component(FQ_STDOLE2_DIR ${FQ_STDOLE2_TLB} DIRECTORY)
endif()

# fq_widl(<target> <file.idl> [TLB <out-var>])
# Adds the generated header folder to <target>'s include path and the interface ids to its sources.
# With TLB, also writes <name>.tlb and sets <out-var> to its path (embed it with a TYPELIB resource).
function(fq_widl target idl)
  cmake_parse_arguments(W "" "TLB" "" ${ARGN})
  get_filename_component(src ${idl} ABSOLUTE)
  get_filename_component(base ${idl} NAME_WE)
  set(outdir ${CMAKE_CURRENT_BINARY_DIR}/idl)
  file(MAKE_DIRECTORY ${outdir})
  set(common --win32 -m32 --nostdinc -I ${CMAKE_SOURCE_DIR}/include/idl -I ${CMAKE_CURRENT_SOURCE_DIR})
  add_custom_command(
    OUTPUT ${outdir}/${base}.h ${outdir}/${base}_i.c
    COMMAND ${FQ_WIDL} ${common} -h -H ${outdir}/${base}.h -u -U ${outdir}/${base}_i.c ${src}
    DEPENDS ${src} ${CMAKE_SOURCE_DIR}/include/idl/fqbase.idl
    COMMENT "widl ${base}.idl"
    VERBATIM)
  target_sources(${target} PRIVATE ${outdir}/${base}.h ${outdir}/${base}_i.c)
  target_include_directories(${target} PUBLIC ${outdir} ${CMAKE_SOURCE_DIR}/include/idl)
  if(W_TLB)
    add_custom_command(
      OUTPUT ${outdir}/${base}.tlb
      COMMAND ${FQ_WIDL} ${common} -L ${FQ_STDOLE2_DIR} -t -T ${outdir}/${base}.tlb ${src}
      DEPENDS ${src} ${CMAKE_SOURCE_DIR}/include/idl/fqbase.idl
      COMMENT "widl ${base}.idl (type library)"
      VERBATIM)
    target_sources(${target} PRIVATE ${outdir}/${base}.tlb)
    set(${W_TLB} ${outdir}/${base}.tlb PARENT_SCOPE)
  endif()
endfunction()
