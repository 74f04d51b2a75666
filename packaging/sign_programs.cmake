# Run by CPack once the zip's files are staged and before it packs them:
# with the releaser's keys, the Windows programs are signed there, and a
# copy of each goes to signed/ in the build folder, which SHA256SUMS then
# lists (packaging/sign_release.sh). An earlier release goes first: a
# signing that fails leaves no zip, signed copy or SHA256SUMS at all, and a
# build without the keys no signature of an earlier one.
set(signed ${CPACK_RELEASE_BINARY_DIR}/signed)
file(REMOVE_RECURSE ${signed})
file(REMOVE ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip
  ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS.asc)
execute_process(
  COMMAND bash ${CPACK_RELEASE_SOURCE_DIR}/packaging/sign_release.sh programs
          ${signed} ${CPACK_TEMPORARY_DIRECTORY}/RemoveLogo.exe
          ${CPACK_TEMPORARY_DIRECTORY}/remove-logo.exe
  ERROR_VARIABLE said ERROR_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE ${signed})
  message(FATAL_ERROR "${said}")
endif()
if(NOT said STREQUAL "")
  message(STATUS "${said}")
endif()
