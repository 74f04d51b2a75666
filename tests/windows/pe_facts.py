#!/usr/bin/python3
"""Prints what the checks of a Windows program read off its PE file, one
fact a line, with Debian's pefile, so that they mean the same whatever
binutils is installed; writes the bytes of its first resource's first
leaf (the manifest, where there is one) to MANIFEST.

  pe_facts.py PROGRAM MANIFEST

Lines: machine NAME; magic PE32|PE32+; flag NAME for each header and DLL
characteristic set; symbols COUNT; subsystem NAME; subsystem_version
MAJOR.MINOR; signature_bytes COUNT, its Authenticode signature's (0 for
none); section NAME; dll NAME; import DLL!FUNCTION (or DLL!#ORDINAL);
resource TYPE NAME LANGUAGE, each an id in hex (0x...) or a name.
"""
import sys

import pefile


def resource_key(entry):
    return str(entry.name) if entry.name is not None else f"0x{entry.id:x}"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    pe = pefile.PE(sys.argv[1])
    facts = []
    header = pe.FILE_HEADER
    facts.append("machine " + pefile.MACHINE_TYPE.get(header.Machine, hex(header.Machine))
                 .removeprefix("IMAGE_FILE_MACHINE_"))
    optional = pe.OPTIONAL_HEADER
    facts.append("magic " + ("PE32+" if optional.Magic == pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS
                             else "PE32"))
    for name, value in pefile.image_characteristics:
        if header.Characteristics & value:
            facts.append("flag " + name.removeprefix("IMAGE_FILE_"))
    for name, value in pefile.dll_characteristics:
        if optional.DllCharacteristics & value:
            facts.append("flag " + name.removeprefix("IMAGE_DLLCHARACTERISTICS_"))
    facts.append(f"symbols {header.NumberOfSymbols}")
    facts.append("subsystem " + pefile.SUBSYSTEM_TYPE.get(optional.Subsystem, str(optional.Subsystem))
                 .removeprefix("IMAGE_SUBSYSTEM_"))
    facts.append(f"subsystem_version {optional.MajorSubsystemVersion}."
                 f"{optional.MinorSubsystemVersion}")
    security = optional.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_SECURITY"]]
    facts.append(f"signature_bytes {security.Size}")
    for section in pe.sections:
        facts.append("section " + section.Name.rstrip(b"\0").decode("latin-1"))
    for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []):
        dll = entry.dll.decode("latin-1")
        facts.append("dll " + dll)
        for function in entry.imports:
            name = function.name.decode("latin-1") if function.name else f"#{function.ordinal}"
            facts.append(f"import {dll}!{name}")
    manifest = b""
    for kind in getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None) and \
            pe.DIRECTORY_ENTRY_RESOURCE.entries or []:
        for name in kind.directory.entries:
            for language in name.directory.entries:
                facts.append(f"resource {resource_key(kind)} {resource_key(name)} "
                             f"{resource_key(language)}")
                if not manifest:
                    data = language.data.struct
                    manifest = pe.get_data(data.OffsetToData, data.Size)
    with open(sys.argv[2], "wb") as out:
        out.write(manifest)
    print("\n".join(facts))


if __name__ == "__main__":
    main()
