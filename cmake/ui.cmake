# The drawing layer: Dear ImGui (Debian's shared library) with its GLFW and
# OpenGL 3 backends, GTK 3 for the native file dialogs, libpng for images and
# FreeType for the emoji that the 16-bit atlas cannot hold directly.
find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(GLFW3 REQUIRED IMPORTED_TARGET glfw3)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)

# Debian ships the backends as example sources, not in the library: compile
# them from where the package puts them.
set(kestavo_imgui_backends_dir /usr/share/doc/libimgui-dev/examples/backends)
set(kestavo_imgui_backends
  ${kestavo_imgui_backends_dir}/imgui_impl_glfw.cpp
  ${kestavo_imgui_backends_dir}/imgui_impl_opengl3.cpp)
foreach(src ${kestavo_imgui_backends})
  if(NOT EXISTS ${src})
    message(FATAL_ERROR "ImGui backend source missing: ${src} (run scripts/setup)")
  endif()
endforeach()
# Debian's 1.86 OpenGL loader fills its 53-entry table from 54 names (the
# write stays inside the union that holds the table): not ours to fix, so the
# backends are left out of UndefinedBehaviorSanitizer, not out of ASan.
if(KESTAVO_SANITIZE)
  set_source_files_properties(${kestavo_imgui_backends} PROPERTIES COMPILE_OPTIONS "-w;-fno-sanitize=undefined")
else()
  set_source_files_properties(${kestavo_imgui_backends} PROPERTIES COMPILE_OPTIONS "-w")
endif()

file(GLOB kestavo_ui_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/ui/*.cpp)
add_library(kestavo_ui STATIC ${kestavo_ui_sources} ${kestavo_imgui_backends})
target_include_directories(kestavo_ui PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(kestavo_ui SYSTEM PUBLIC /usr/include/imgui/backends)
# The views sit on the highest layer below them that exists.
set(kestavo_ui_below kestavo_core)
foreach(lib kestavo_engine kestavo_app)
  if(TARGET ${lib})
    set(kestavo_ui_below ${lib})
  endif()
endforeach()
target_link_libraries(kestavo_ui
  PUBLIC ${kestavo_ui_below} PkgConfig::IMGUI PkgConfig::GLFW3 OpenGL::GL
  PRIVATE PkgConfig::GTK3 PkgConfig::FREETYPE)
# PNG is public so that tests can read back what the program writes.
target_link_libraries(kestavo_ui PUBLIC PkgConfig::LIBPNG)

# Where GLFW draws on X11, a window destroyed by another program is noticed
# through Xlib (ui/window_presence.cpp).
find_package(X11)
if(X11_FOUND)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LIBRARIES ${GLFW3_LINK_LIBRARIES} ${X11_LIBRARIES})
  set(CMAKE_REQUIRED_INCLUDES ${GLFW3_INCLUDE_DIRS} ${X11_INCLUDE_DIR})
  check_cxx_source_compiles([=[
    #include <GLFW/glfw3.h>
    #define GLFW_EXPOSE_NATIVE_X11
    #define GLFW_EXPOSE_NATIVE_GLX
    #include <GLFW/glfw3native.h>
    int main() { return glfwGetX11Display() == nullptr && glfwGetGLXWindow(nullptr) == 0; }
  ]=] KESTAVO_GLFW_X11)
  unset(CMAKE_REQUIRED_LIBRARIES)
  unset(CMAKE_REQUIRED_INCLUDES)
  if(KESTAVO_GLFW_X11)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/src/ui/window_presence.cpp
      PROPERTIES COMPILE_DEFINITIONS KESTAVO_GLFW_X11)
    target_link_libraries(kestavo_ui PRIVATE X11::X11)
  endif()
endif()

# Tests that open a real window or dialog share the one X display: they run one
# at a time (their names start with RealWindow).
set(kestavo_ui_locked_tests "RealWindow*")
set(kestavo_views_locked_tests "RealWindow*")
