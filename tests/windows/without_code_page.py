"""Copies a Windows program with its manifest's activeCodePage element
blanked out, so that the copy runs in the ANSI code page of the system, as
on every Windows before 10 1903, where the element is not read. Fails
unless the element is in the program exactly once.

    without_code_page.py PROGRAM COPY
"""
import shutil
import sys

program, copy = sys.argv[1], sys.argv[2]
element = b"<activeCodePage>UTF-8</activeCodePage>"
with open(program, "rb") as source:
    data = source.read()
found = data.count(element)
if found != 1:
    sys.exit(f"without_code_page: {program} holds its code page {found} times, not once")
with open(copy, "wb") as target:
    target.write(data.replace(element, b" " * len(element)))
shutil.copymode(program, copy)
