# Run by CPack once the release zip is made. Two builds of the same source
# must give the same bytes, so the zip's, the Linux tarballs' and the
# Debian packages' entry times, order and owners are fixed; the checksums
# of the zip, the tarballs, the packages, the programs and the web page go
# beside them.
include(${CPACK_RELEASE_SOURCE_DIR}/packaging/debian_package.cmake)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git log -1 --format=%ct
    WORKING_DIRECTORY ${CPACK_RELEASE_SOURCE_DIR}
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR epoch STREQUAL "")
    message(FATAL_ERROR "The release zip needs a time for its entries: set "
      "SOURCE_DATE_EPOCH, or build from a git clone (the last commit's time).")
  endif()
endif()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND strip-nondeterminism --type zip
    --timestamp ${epoch} ${package} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip-nondeterminism failed on ${package}")
  endif()
endforeach()

# The Linux downloads: one folder each, its entries in name order with
# fixed owners, modes and times, compressed without a name or a time; and
# the Debian package of each.
set(tarballs "")
set(debian_packages "")
foreach(architecture debian_architecture IN ZIP_LISTS
    CPACK_LINUX_ARCHITECTURES CPACK_LINUX_DEBIAN_ARCHITECTURES)
  set(build ${CPACK_RELEASE_BINARY_DIR}/linux-${architecture})
  set(name remove-logo-${CPACK_PACKAGE_VERSION}-linux-${architecture})
  set(stage ${CPACK_RELEASE_BINARY_DIR}/linux-downloads)
  file(REMOVE_RECURSE ${stage}/${name})
  file(MAKE_DIRECTORY ${stage}/${name})
  file(COPY_FILE ${build}/remove-logo ${stage}/${name}/remove-logo)
  file(COPY_FILE ${build}/remove-logo.1 ${stage}/${name}/remove-logo.1)
  file(COPY_FILE ${CPACK_RELEASE_BINARY_DIR}/linux-${architecture}-readme.txt
    ${stage}/${name}/README)
  file(COPY_FILE ${CPACK_RELEASE_SOURCE_DIR}/LICENSE ${stage}/${name}/LICENSE)
  set(tarball ${CPACK_PACKAGE_DIRECTORY}/${name}.tar.gz)
  execute_process(
    COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner
            --mtime=@${epoch} --mode=u+rw,go=rX --format=gnu
            -C ${stage} -cf - ${name}
    COMMAND gzip -n -9
    OUTPUT_FILE ${tarball} RESULTS_VARIABLE statuses)
  if(NOT statuses STREQUAL "0;0")
    message(FATAL_ERROR "Making ${tarball} failed")
  endif()
  list(APPEND tarballs ${tarball})
  debian_package(${build} ${debian_architecture} ${epoch} ${stage}
    ${CPACK_PACKAGE_DIRECTORY} package)
  list(APPEND debian_packages ${package})
endforeach()

# The programs as the zip holds them: signed, where the releaser gave the
# keys.
set(sums "")
foreach(file IN LISTS CPACK_PACKAGE_FILES tarballs debian_packages CPACK_RELEASE_FILES)
  get_filename_component(name ${file} NAME)
  if(EXISTS ${CPACK_RELEASE_BINARY_DIR}/signed/${name})
    set(file ${CPACK_RELEASE_BINARY_DIR}/signed/${name})
  endif()
  file(SHA256 ${file} sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
set(sums_file ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS)
file(WRITE ${sums_file} "${sums}")

# SHA256SUMS.asc beside it, with the releaser's OpenPGP key. Failing, it
# leaves no release: no zip with signed programs and no SHA256SUMS that
# names them, without the signature of SHA256SUMS that was asked for.
execute_process(
  COMMAND bash ${CPACK_RELEASE_SOURCE_DIR}/packaging/sign_release.sh sums ${sums_file}
  ERROR_VARIABLE said ERROR_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${sums_file} ${CPACK_PACKAGE_FILES})
  file(REMOVE_RECURSE ${CPACK_RELEASE_BINARY_DIR}/signed)
  message(FATAL_ERROR "${said}")
endif()
