# The minimum macOS read from `otool -l` (a stand-in printing load commands as otool does): only
# LC_BUILD_VERSION's minos and LC_VERSION_MIN_MACOSX's version count, the highest over all slices,
# never a dylib's current version nor the linker's version. Run with -DWORK=<scratch folder>.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/macosminimum.cmake)
file(WRITE ${WORK}/otool.txt [[
/x/QtCore (architecture arm64):
Load command 1
          cmd LC_ID_DYLIB
      cmdsize 72
         name @rpath/QtCore.framework/Versions/A/QtCore (offset 24)
      current version 16.7.0
compatibility version 6.0.0
Load command 2
      cmd LC_BUILD_VERSION
  cmdsize 32
 platform 1
    minos 14.0
      sdk 14.4
   ntools 1
     tool 3
  version 1053.12
/x/QtCore (architecture x86_64):
Load command 2
      cmd LC_BUILD_VERSION
  cmdsize 32
 platform 1
    minos 13.5
      sdk 14.4
Load command 3
      cmd LC_SOURCE_VERSION
  cmdsize 16
  version 0.0
Load command 4
      cmd LC_VERSION_MIN_MACOSX
  cmdsize 16
  version 10.13
      sdk 10.14
]])
file(WRITE ${WORK}/otool "#!/bin/sh\ncat '${WORK}/otool.txt'\n")
file(CHMOD ${WORK}/otool PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(BAYLO_OTOOL ${WORK}/otool CACHE FILEPATH "" FORCE)
baylo_macos_minimum_of(${WORK}/otool.txt found)
if(NOT found STREQUAL "14.0")
    message(FATAL_ERROR "minimum macOS read as '${found}', not 14.0")
endif()
