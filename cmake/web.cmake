# The browser build (scripts/web.sh), configured with Emscripten's
# emcmake: the machine, the program and the browser host compiled to
# WebAssembly. The build-time tools and the data files come from a native
# build (ORV_NATIVE_BUILD), which makes them for the desktop too.

set(ORV_NATIVE_BUILD "" CACHE PATH "The native build whose tools and data files the browser build uses")
if(NOT EXISTS ${ORV_NATIVE_BUILD}/tools/fontgen/fontgen OR
   NOT EXISTS ${ORV_NATIVE_BUILD}/tools/assetmaker/assetmaker)
  message(FATAL_ERROR "The browser build needs a native build (ORV_NATIVE_BUILD=${ORV_NATIVE_BUILD}): "
    "scripts/web.sh makes one in build/ first")
endif()
add_executable(fontgen IMPORTED)
set_target_properties(fontgen PROPERTIES IMPORTED_LOCATION ${ORV_NATIVE_BUILD}/tools/fontgen/fontgen)
# The icons of the installable page, made as the desktop's are.
add_executable(assetmaker IMPORTED)
set_target_properties(assetmaker PROPERTIES IMPORTED_LOCATION ${ORV_NATIVE_BUILD}/tools/assetmaker/assetmaker)
set(ORV_DATA_DIR ${ORV_NATIVE_BUILD}/data)

# The site: the page and everything it loads.
set(ORV_SITE_DIR ${CMAKE_BINARY_DIR}/site)
file(MAKE_DIRECTORY ${ORV_SITE_DIR})

# Run-time errors stay C++ exceptions carrying their numbers, also when
# they are thrown across a wait that yielded to the browser. A target whose
# ORV_NO_EXCEPTIONS is set goes without (Emscripten takes -fexceptions
# wherever it stands on the command line).
set(ORV_WEB_EXCEPTIONS $<$<NOT:$<BOOL:$<TARGET_PROPERTY:ORV_NO_EXCEPTIONS>>>:-fexceptions>)
add_compile_options(${ORV_WEB_EXCEPTIONS})
add_link_options(${ORV_WEB_EXCEPTIONS})
