#!/usr/bin/env python3
"""Prints each element of the manifest on standard input, one a line: its
path from the root, each name behind its namespace's short name, then the
text it holds, if any. Prints nothing for a manifest that is not XML."""
import sys
import xml.etree.ElementTree as ElementTree

SHORT_NAMES = {
    "urn:schemas-microsoft-com:asm.v1": "v1",
    "urn:schemas-microsoft-com:asm.v3": "v3",
    "http://schemas.microsoft.com/SMI/2019/WindowsSettings": "ws2019",
}


def qualified(tag):
    namespace, _, name = tag[1:].partition("}") if tag[0] == "{" else ("", "", tag)
    return f"{SHORT_NAMES.get(namespace, '{' + namespace + '}')}:{name}"


def show(element, parent_path):
    path = f"{parent_path}/{qualified(element.tag)}" if parent_path else qualified(element.tag)
    text = (element.text or "").strip()
    print(f"{path} {text}" if text else path)
    for child in element:
        show(child, path)


def main():
    try:
        root = ElementTree.fromstring(sys.stdin.buffer.read())
    except ElementTree.ParseError:
        return
    show(root, "")


main()
