# The browser build (emscripten's toolchain): the libraries come from
# GYREL_WEB_PREFIX, built by scripts/web from Debian's source packages; the
# header-only ones are the host's, linked there. What the browser lacks
# (epoxy, fontconfig, libcurl, libnotify) stands as empty targets: the web/
# files beside the desktop ones take their place (gyrel_platform_sources).
set(GYREL_WEB ON)
set(GYREL_WEB_PREFIX "" CACHE PATH "Where scripts/web put the browser build's libraries")
if(NOT EXISTS "${GYREL_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "the browser build needs its libraries in GYREL_WEB_PREFIX (\"${GYREL_WEB_PREFIX}\"): build with scripts/web")
endif()
set(P ${GYREL_WEB_PREFIX})

# Exceptions stay on: bad content and unreadable saves are reported by them.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
add_compile_definitions(GYREL_GLES)
# EM_ASM names its arguments $0, $1...
add_compile_options(-Wno-dollar-in-identifier-extension)

function(gyrel_web_library name)
  cmake_parse_arguments(W "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(W_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${W_INCLUDES}")
  endif()
  if(W_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${W_LIBS}")
  endif()
  if(W_DEFINES)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${W_DEFINES}")
  endif()
endfunction()

gyrel_web_library(glm::glm INCLUDES ${P}/include)
gyrel_web_library(nlohmann_json::nlohmann_json INCLUDES ${P}/include)
gyrel_web_library(CLI11::CLI11 INCLUDES ${P}/include)
# spdlog and fmt as headers only (the host's packages build them as shared libraries).
gyrel_web_library(spdlog::spdlog INCLUDES ${P}/include DEFINES SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
gyrel_web_library(Threads::Threads)
gyrel_web_library(PkgConfig::BULLET INCLUDES ${P}/include/bullet
  LIBS "${P}/lib/libBulletDynamics.a;${P}/lib/libBulletCollision.a;${P}/lib/libLinearMath.a")
gyrel_web_library(PkgConfig::SDL2 INCLUDES ${P}/include/SDL2 LIBS ${P}/lib/libSDL2.a)
gyrel_web_library(PkgConfig::FREETYPE INCLUDES ${P}/include/freetype2 LIBS ${P}/lib/libfreetype.a)
gyrel_web_library(PkgConfig::UTF8PROC INCLUDES ${P}/include LIBS ${P}/lib/libutf8proc.a DEFINES UTF8PROC_STATIC)
gyrel_web_library(PkgConfig::STB INCLUDES ${P}/include/stb)
# emscripten's own OpenAL on Web Audio.
gyrel_web_library(PkgConfig::OPENAL LIBS -lopenal)
gyrel_web_library(PkgConfig::EPOXY)
gyrel_web_library(PkgConfig::FONTCONFIG)
gyrel_web_library(PkgConfig::LIBNOTIFY)
gyrel_web_library(CURL::libcurl)

# Every library above is here already: the folders' own look-ups are skipped.
macro(pkg_check_modules name)
  if(NOT TARGET PkgConfig::${name})
    message(FATAL_ERROR "the browser build has no library for ${name}")
  endif()
endmacro()
