# The page: gyrel.js + gyrel.wasm + gyrel.data (content and font, preloaded
# before main runs) beside index.html, the service worker, the manifest and
# the icons, all in the build folder's top, ready to serve.
set(GYREL_WEB_OUT ${CMAKE_BINARY_DIR})
set(GYREL_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf CACHE FILEPATH "The HUD's font, packed into the page's data")
if(NOT EXISTS ${GYREL_WEB_FONT})
  message(FATAL_ERROR "the page's font ${GYREL_WEB_FONT} is missing (fonts-dejavu-core)")
endif()
file(GLOB GYREL_WEB_CONTENT CONFIGURE_DEPENDS ${GYREL_ROOT}/data/*)
set_target_properties(gyrel PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${GYREL_WEB_OUT})
target_link_options(gyrel PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  # The game's fetches (remote settings, analytics) keep their answers in
  # memory: the fetch library's own IndexedDB store, which it opens before
  # main may start, would only hold the page's start up.
  -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0 -lidbfs.js
  # The GL calls skip the glue's own error bookkeeping (WebGL keeps its own),
  # and the context starts without every WebGL extension switched on (each
  # asked for in turn while the page starts): WebGL 2 has all the renderer uses.
  -sGL_TRACK_ERRORS=0 -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['FS']"
  "SHELL:--preload-file ${GYREL_ROOT}/data@/data"
  "SHELL:--preload-file ${GYREL_WEB_FONT}@/fonts/DejaVuSans-Bold.ttf")
set_property(TARGET gyrel APPEND PROPERTY LINK_DEPENDS ${GYREL_WEB_CONTENT})

set(GYREL_WEB_PAGE index.html sw.js manifest.webmanifest)
# The icons are painted by scripts/web with the desktop icon painter.
set(page_outputs)
foreach(f ${GYREL_WEB_PAGE})
  add_custom_command(OUTPUT ${GYREL_WEB_OUT}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${GYREL_ROOT}/web/${f} ${GYREL_WEB_OUT}/${f}
    DEPENDS ${GYREL_ROOT}/web/${f})
  list(APPEND page_outputs ${GYREL_WEB_OUT}/${f})
endforeach()
# The game's own pages (the privacy page), opened in a new tab from the page's copy.
file(GLOB GYREL_WEB_OWN_PAGES CONFIGURE_DEPENDS ${GYREL_ROOT}/data/*.htm)
foreach(f ${GYREL_WEB_OWN_PAGES})
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${GYREL_WEB_OUT}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${f} ${GYREL_WEB_OUT}/${name} DEPENDS ${f})
  list(APPEND page_outputs ${GYREL_WEB_OUT}/${name})
endforeach()
# The site's settings beside the page start as the shipped defaults (the
# same values the game reads from its content): a deploy that keeps them
# still answers the page's request for them, and a site edits only this copy.
add_custom_command(OUTPUT ${GYREL_WEB_OUT}/settings.json
  COMMAND ${CMAKE_COMMAND} -E copy ${GYREL_ROOT}/data/settings.json ${GYREL_WEB_OUT}/settings.json
  DEPENDS ${GYREL_ROOT}/data/settings.json)
list(APPEND page_outputs ${GYREL_WEB_OUT}/settings.json)
add_custom_target(gyrel_web ALL DEPENDS gyrel ${page_outputs})
