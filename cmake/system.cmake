# The operating system's calls sit in one file per concern for each system,
# beside the concern's header: NAME_posix.cpp on POSIX systems, NAME_win32.cpp
# on Windows (and the few calls only Linux has in NAME_linux.cpp, which the
# folder's own list adds). ZT_SYSTEM names the system's files.
if(WIN32)
  set(ZT_SYSTEM win32)
elseif(UNIX)
  set(ZT_SYSTEM posix)
else()
  message(FATAL_ERROR "the suite has no implementation of its system calls for ${CMAKE_SYSTEM_NAME}")
endif()

# zt_system_sources(TARGET CONCERN...): adds CONCERN_${ZT_SYSTEM}.cpp of the
# calling folder to TARGET for each concern (a path such as os/threads is
# taken from that folder).
function(zt_system_sources target)
  foreach(concern IN LISTS ARGN)
    set(file ${CMAKE_CURRENT_SOURCE_DIR}/${concern}_${ZT_SYSTEM}.cpp)
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${target}: no ${ZT_SYSTEM} implementation of ${concern} (${file})")
    endif()
    target_sources(${target} PRIVATE ${file})
  endforeach()
endfunction()
