# office_module(name DEPENDS target...) defines the static library
# office_<name> from every .cpp in the calling folder. Headers meant for other
# modules sit beside the sources, private ones in private/; a module includes
# them as "<folder>/<file>.hpp" from src/.
function(office_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "office_module(${name}): unexpected ${arg_UNPARSED_ARGUMENTS}")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(office_${name} STATIC ${sources})
  target_include_directories(office_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(office_${name} PUBLIC ${arg_DEPENDS})
endfunction()
