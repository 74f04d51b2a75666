"""Copies a Windows program with the name of a function that it looks up at
run time changed in its last letter, so that GetProcAddress finds nothing by
it: the copy runs as on a Windows without that function. Fails unless the
name is in the program exactly once, so that a change to the lookup cannot
quietly make the copy the program itself.

    rename_lookup.py PROGRAM NAME COPY
"""
import shutil
import sys

program, name, copy = sys.argv[1], sys.argv[2].encode(), sys.argv[3]
with open(program, "rb") as source:
    data = source.read()
# As a C string: the name alone, not a longer one that ends with it.
found = data.count(b"\0" + name + b"\0")
if found != 1:
    sys.exit(f"rename_lookup: {program} holds {name.decode()} {found} times, not once")
renamed = name[:-1] + (b"X" if name[-1:] != b"X" else b"Y")
with open(copy, "wb") as target:
    target.write(data.replace(b"\0" + name + b"\0", b"\0" + renamed + b"\0"))
shutil.copymode(program, copy)
