# The oldest macOS a Mach-O binary runs on, as its load commands say: LC_BUILD_VERSION's minos, or the
# older LC_VERSION_MIN_MACOSX's version; the highest over the slices of a universal binary. Empty when
# otool is missing or the binary names none.
function(baylo_macos_minimum_of binary out)
    set(${out} "" PARENT_SCOPE)
    find_program(BAYLO_OTOOL otool)
    if(NOT BAYLO_OTOOL)
        return()
    endif()
    execute_process(COMMAND ${BAYLO_OTOOL} -l "${binary}" OUTPUT_VARIABLE commands ERROR_QUIET)
    # Only these two commands: others print versions too (a dylib's current version, the linker's).
    string(REGEX MATCHALL "LC_BUILD_VERSION\n[^\n]*\n[^\n]*\n *minos +[0-9.]+" build "${commands}")
    string(REGEX MATCHALL "LC_VERSION_MIN_MACOSX\n[^\n]*\n *version +[0-9.]+" older "${commands}")
    set(highest "")
    foreach(entry ${build} ${older})
        string(REGEX REPLACE ".* " "" version "${entry}")
        if(highest STREQUAL "" OR version VERSION_GREATER highest)
            set(highest ${version})
        endif()
    endforeach()
    set(${out} "${highest}" PARENT_SCOPE)
endfunction()

# Stops the configuration when the library of `target` needs a newer macOS than the deployment target:
# the bundle would promise (LSMinimumSystemVersion) a system that its Qt does not start on.
function(baylo_check_macos_minimum target)
    get_target_property(binary ${target} LOCATION)
    if(NOT binary OR NOT EXISTS "${binary}")
        return()
    endif()
    baylo_macos_minimum_of("${binary}" needs)
    if(needs AND needs VERSION_GREATER CMAKE_OSX_DEPLOYMENT_TARGET)
        message(FATAL_ERROR "${binary} needs macOS ${needs}, but Baylo is built for macOS "
            "${CMAKE_OSX_DEPLOYMENT_TARGET}: configure a fresh build folder with "
            "-DCMAKE_OSX_DEPLOYMENT_TARGET=${needs}")
    endif()
endfunction()
