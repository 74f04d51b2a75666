# The web page as a file, and used in the three engines of today's
# browsers: Debian's Chromium and Firefox ESR through puppeteer-core, whose
# exact versions the lock file holds, and WebKitGTK through its WebDriver.
# npm installs it, and the documents' lint, beside a copy of the test, in
# the build tree.
find_program(NODE node REQUIRED)
find_program(NPM npm REQUIRED)
set(WEB_TEST_DIR ${CMAKE_CURRENT_BINARY_DIR}/web)
foreach(file package.json package-lock.json page_test.mjs browsers.mjs
    drop_rule_test.mjs)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${file} ${WEB_TEST_DIR}/${file}
    COPYONLY)
endforeach()

add_test(NAME web_page_file
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_web_page.sh
          ${PAGE_FILE})

# The rule that tells the dropped files apart, alone under node's test
# runner, on generated cases: a bounded count, a new seed each run.
add_test(NAME fuzz_page_drop_rule
  COMMAND ${NODE} drop_rule_test.mjs ${CMAKE_SOURCE_DIR}/src/remove_logo_page_drops.js
  WORKING_DIRECTORY ${WEB_TEST_DIR})

add_test(NAME web_npm_ci
  COMMAND ${NPM} ci --ignore-scripts --no-audit --no-fund
  WORKING_DIRECTORY ${WEB_TEST_DIR})
set_tests_properties(web_npm_ci PROPERTIES FIXTURES_SETUP web_npm)

# The documents as a Markdown renderer reads them: README.md and doc/, by
# the lint and the configuration at the source's root.
add_test(NAME documents_markdownlint
  COMMAND ${WEB_TEST_DIR}/node_modules/.bin/markdownlint-cli2
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(documents_markdownlint PROPERTIES FIXTURES_REQUIRED web_npm)

foreach(engine chromium firefox webkit)
  add_test(NAME web_page_in_${engine}
    COMMAND ${NODE} page_test.mjs ${engine} ${PAGE_FILE}
            ${WEB_TEST_DIR}/work-${engine}
    WORKING_DIRECTORY ${WEB_TEST_DIR})
  # Each wait in the test gives up after a minute and says what it waited
  # for; this bounds the whole run should a browser itself hang.
  set_tests_properties(web_page_in_${engine} PROPERTIES
    FIXTURES_REQUIRED web_npm TIMEOUT 900)
endforeach()
