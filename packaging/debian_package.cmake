# Makes the Debian package of one Linux download with dpkg-deb, as
# finish_release.cmake asks: the static program in /usr/bin, its manual
# page and the changelog gzipped, the copyright in Debian's machine-readable
# form, and lintian's overrides where its rules do not fit a static program. Every entry has fixed modes, owner root and the release's time, so
# that the same source gives the same bytes.

# debian_package(BUILD_DIR DEBIAN_ARCHITECTURE EPOCH STAGE OUT_DIR PACKAGE_VAR)
function(debian_package build debian_architecture epoch stage out_dir package_var)
  set(packaging ${CPACK_RELEASE_SOURCE_DIR}/packaging)
  set(root ${stage}/remove-logo_${debian_architecture})
  set(doc ${root}/usr/share/doc/remove-logo)
  file(REMOVE_RECURSE ${root})
  set(overrides ${root}/usr/share/lintian/overrides)
  file(MAKE_DIRECTORY ${root}/DEBIAN ${root}/usr/bin ${root}/usr/share/man/man1
    ${doc} ${overrides})
  file(COPY_FILE ${build}/remove-logo ${root}/usr/bin/remove-logo)
  file(COPY_FILE ${packaging}/debian-copyright ${doc}/copyright)
  file(COPY_FILE ${packaging}/debian-lintian-overrides ${overrides}/remove-logo)
  foreach(pair "${build}/remove-logo.1:${root}/usr/share/man/man1/remove-logo.1.gz"
      "${packaging}/debian-changelog:${doc}/changelog.gz")
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 from)
    list(GET pair 1 to)
    execute_process(COMMAND gzip -n -9 -c ${from} OUTPUT_FILE ${to}
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "gzip failed on ${from}")
    endif()
  endforeach()

  # The maintainer of the newest changelog entry; the entry must be this
  # version's, or the package would say another's.
  file(STRINGS ${packaging}/debian-changelog changelog)
  list(GET changelog 0 newest)
  if(NOT newest MATCHES "^remove-logo \\(${CPACK_PACKAGE_VERSION}\\) ")
    message(FATAL_ERROR "packaging/debian-changelog begins with '${newest}': "
      "add an entry for ${CPACK_PACKAGE_VERSION} at its top.")
  endif()
  list(FILTER changelog INCLUDE REGEX "^ -- ")
  list(GET changelog 0 trailer)
  string(REGEX REPLACE "^ -- (.*>)  .*" "\\1" DEBIAN_MAINTAINER "${trailer}")

  # As dpkg counts it: KiB, each file rounded up.
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root} ${root}/usr/*)
  list(SORT files)
  set(kib 0)
  set(md5sums "")
  foreach(file IN LISTS files)
    file(SIZE ${root}/${file} bytes)
    math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
    file(MD5 ${root}/${file} md5)
    string(APPEND md5sums "${md5}  ${file}\n")
  endforeach()
  set(DEBIAN_INSTALLED_SIZE ${kib})
  set(DEBIAN_ARCHITECTURE ${debian_architecture})
  set(PROJECT_VERSION ${CPACK_PACKAGE_VERSION})
  configure_file(${packaging}/debian-control.in ${root}/DEBIAN/control @ONLY)
  file(WRITE ${root}/DEBIAN/md5sums "${md5sums}")

  execute_process(COMMAND chmod -R u=rwX,go=rX ${root}
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND chmod 0755 ${root}/usr/bin/remove-logo
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND find ${root} -exec touch -h -d @${epoch} {} +
    COMMAND_ERROR_IS_FATAL ANY)
  set(package ${out_dir}/remove-logo_${CPACK_PACKAGE_VERSION}_${debian_architecture}.deb)
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build ${root} ${package}
    OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not make ${package}")
  endif()
  set(${package_var} ${package} PARENT_SCOPE)
endfunction()
