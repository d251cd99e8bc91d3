# IDL pipeline: widl makes a C/C++ header, an interface-id file and (for a library block) a type library.
# Debian ships no system .idl files, so include/idl/fqbase.idl declares the base types; its header is
# hand-written and maps them onto <ole2.h>. A library block must importlib("stdole2.tlb"): widl finds
# it in Wine's folder of 32-bit PE libraries, and IUnknown/IDispatch are then referenced from there
# instead of being copied into our type library.
find_file(FQ_STDOLE2_TLB stdole2.tlb
  PATHS /usr/lib/i386-linux-gnu/wine/i386-windows /usr/lib/wine/i386-windows
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
# The forwarder generator (FORWARDERS below) runs on the build machine.
find_program(FQ_PYTHON NAMES python3 REQUIRED)
if(FQ_STDOLE2_TLB)
  get_filename_component(FQ_STDOLE2_DIR ${FQ_STDOLE2_TLB} DIRECTORY)
endif()

# fq_widl(<target> <file.idl> [TLB <out-var>] [FORWARDERS] [DEPENDS <file>...] [INCLUDES <dir>...])
# Compiles <file.idl> into <bin>/idl/<name>.h and <name>_i.c (the interface ids), adds the header
# folder to <target>'s include path and the ids to its sources. With TLB it also writes <name>.tlb
# and sets <out-var> to its path; embed it with fq_embed_typelib. DEPENDS names further files the
# IDL imports (fqbase.idl is always a dependency); INCLUDES adds import folders. With FORWARDERS it also
# writes <name>Forward.h: per interface I a template FqForwardI<T, Base> whose methods call the method of
# the same name on T::GetImpl() (cmake/fq_forwarders.py), the forwarding of a coclass.
# Several targets of one folder may compile the same IDL file: the rule is made once.
function(fq_widl target idl)
  cmake_parse_arguments(W "FORWARDERS" "TLB" "DEPENDS;INCLUDES" ${ARGN})
  if(NOT FQ_WIDL)
    message(FATAL_ERROR "widl not found (package mingw-w64-tools)")
  endif()
  get_filename_component(src ${idl} ABSOLUTE)
  get_filename_component(srcdir ${src} DIRECTORY)
  get_filename_component(base ${idl} NAME_WE)
  set(outdir ${CMAKE_CURRENT_BINARY_DIR}/idl)
  file(MAKE_DIRECTORY ${outdir})
  set(header ${outdir}/${base}.h)
  set(ids ${outdir}/${base}_i.c)
  set(tlb ${outdir}/${base}.tlb)

  set(args --win32 -m32 --nostdinc -I ${CMAKE_SOURCE_DIR}/include/idl -I ${srcdir})
  foreach(dir ${W_INCLUDES})
    list(APPEND args -I ${dir})
  endforeach()
  set(outputs ${header} ${ids})
  list(APPEND args -h -H ${header} -u -U ${ids})
  set(forward_command)
  if(W_FORWARDERS)
    set(forward ${outdir}/${base}Forward.h)
    list(APPEND outputs ${forward})
    set(forward_command COMMAND ${FQ_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/fq_forwarders.py ${header} ${forward})
  endif()
  if(W_TLB)
    if(NOT FQ_STDOLE2_DIR)
      message(FATAL_ERROR "stdole2.tlb not found (package wine32:i386); needed for ${idl}")
    endif()
    list(APPEND outputs ${tlb})
    list(APPEND args -L ${FQ_STDOLE2_DIR} -t -T ${tlb})
  endif()

  # One rule per output set and folder, however many targets use it.
  string(MAKE_C_IDENTIFIER "fq_widl_${header}" guard)
  if(W_TLB)
    set(kind tlb)
  else()
    set(kind header)
  endif()
  if(W_FORWARDERS)
    set(kind ${kind}-forwarders)
  endif()
  get_property(done DIRECTORY PROPERTY ${guard})
  if(done AND NOT done STREQUAL kind)
    message(FATAL_ERROR "fq_widl: ${idl} is compiled with different outputs in one folder; use the same in both")
  endif()
  if(NOT done)
    set_property(DIRECTORY PROPERTY ${guard} ${kind})
    add_custom_command(
      OUTPUT ${outputs}
      COMMAND ${FQ_WIDL} ${args} ${src}
      ${forward_command}
      DEPENDS ${src} ${CMAKE_SOURCE_DIR}/include/idl/fqbase.idl ${CMAKE_SOURCE_DIR}/cmake/fq_forwarders.py
              ${W_DEPENDS}
      COMMENT "widl ${base}.idl"
      VERBATIM)
  endif()
  target_sources(${target} PRIVATE ${outputs})
  target_include_directories(${target} PUBLIC ${outdir} ${CMAKE_SOURCE_DIR}/include/idl)
  if(W_TLB)
    set(${W_TLB} ${tlb} PARENT_SCOPE)
  endif()
endfunction()

# fq_embed_typelib(<target> <file.tlb> [ID <n>] [LANGUAGE <langid>])
# Embeds a type library as resource type "TYPELIB" (default id 1, default language 0 = neutral), so
# LoadTypeLib(<module path>) and RegisterTypeLib find it. Fq uses ID 1 LANGUAGE 2052.
# The same by hand in a module's own .rc file (2052 = primary 4, sub-language 2):
#     LANGUAGE 4, 2
#     1 TYPELIB "path/to/name.tlb"
# and set OBJECT_DEPENDS of that .rc to the .tlb so the resource is rebuilt when the library changes.
function(fq_embed_typelib target tlb)
  cmake_parse_arguments(E "" "ID;LANGUAGE" "" ${ARGN})
  if(NOT DEFINED E_ID)
    set(E_ID 1)
  endif()
  if(NOT DEFINED E_LANGUAGE)
    set(E_LANGUAGE 0)
  endif()
  math(EXPR primary "${E_LANGUAGE} & 1023")
  math(EXPR sub "${E_LANGUAGE} >> 10")
  get_filename_component(name ${tlb} NAME_WE)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}_typelib.rc)
  set(text "LANGUAGE ${primary}, ${sub}\n${E_ID} TYPELIB \"${tlb}\"\n")
  # Rewrite only on change, so the resource is not rebuilt on every configure.
  if(EXISTS ${rc})
    file(READ ${rc} old)
  else()
    set(old "")
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${rc} "${text}")
  endif()
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${tlb})
  target_sources(${target} PRIVATE ${rc})
endfunction()
