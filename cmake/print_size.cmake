# Prints the size of FILE, for the build's log.
file(SIZE ${FILE} size)
math(EXPR kib "(${size} + 1023) / 1024")
get_filename_component(name ${FILE} NAME)
message(STATUS "${name}: ${size} bytes (${kib} KiB)")
