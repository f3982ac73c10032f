# Finishes an installed Baylo.app: the files that travel in its Resources, Qt's frameworks, plug-ins and
# QML modules (macdeployqt), then the ad-hoc signature over the whole, checked as the Mac that opens the
# bundle will check it. A file added or changed after the signature breaks its seal and Gatekeeper calls
# the bundle damaged, so these steps are ordered here and nowhere else; the install runs this last.
#   BAYLO_APP          the bundle
#   BAYLO_RESOURCES    files for Contents/Resources
#   BAYLO_MACDEPLOYQT  macdeployqt, or empty to leave Qt out (the bundle then runs on the Qt it was built with)
#   BAYLO_DEPLOY_ARGS  macdeployqt's options after the bundle
foreach(var BAYLO_APP BAYLO_RESOURCES)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "finishbundle: ${var} is not set")
    endif()
endforeach()
if(NOT IS_DIRECTORY "${BAYLO_APP}/Contents/MacOS")
    message(FATAL_ERROR "finishbundle: ${BAYLO_APP} is not an installed bundle")
endif()

file(INSTALL DESTINATION "${BAYLO_APP}/Contents/Resources" TYPE FILE FILES ${BAYLO_RESOURCES})

if(NOT "${BAYLO_MACDEPLOYQT}" STREQUAL "")
    execute_process(COMMAND "${BAYLO_MACDEPLOYQT}" "${BAYLO_APP}" ${BAYLO_DEPLOY_ARGS} COMMAND_ERROR_IS_FATAL ANY)
endif()

execute_process(COMMAND codesign --force --deep --sign - "${BAYLO_APP}" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND codesign --verify --deep --strict "${BAYLO_APP}" COMMAND_ERROR_IS_FATAL ANY)
