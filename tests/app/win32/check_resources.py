#!/usr/bin/env python3
"""Reads the resources out of a built Windows program and checks what Windows will show of it.

    check_resources.py PROGRAM.exe (--window | --console) --version 1.6
                       --description TEXT --icon strevo.ico

Walks the resource directory of the PE file's .rsrc section, as the loader does, and checks
- the manifest (RT_MANIFEST 1, the one the loader reads for a program): asInvoker, Windows 10
  among the supported systems; for a program with a window, version 6 of the common controls
  and DPI awareness per monitor (version 2) with the system's DPI as fallback, and for a
  console program neither;
- the icon: an RT_GROUP_ICON whose entries name RT_ICON images holding exactly the images of
  the .ico file, with the sizes 16, 24, 32, 48, 64 and 256;
- the version information (RT_VERSION): the fixed version numbers and the texts ProductName
  Strevo, FileVersion and ProductVersion, FileDescription, OriginalFilename, CompanyName and
  LegalCopyright, in the language and code page the translation table names.
Prints every finding and exits with 1 when one is wrong.
"""
import argparse
import os
import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
REQUIRED_ICON_SIZES = {16, 24, 32, 48, 64, 256}


class Problem(Exception):
    pass


def pe_resources(image):
    """{(type, name, language): bytes} of every resource of a PE image."""
    if image[:2] != b"MZ":
        raise Problem("not a PE file: no MZ header")
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise Problem("not a PE file: no PE signature")
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    rsrc_rva, rsrc_size = struct.unpack_from("<II", image, directories + 2 * 8)
    if rsrc_size == 0:
        raise Problem("the program has no resources")
    table = optional + optional_size
    spans = []
    for index in range(sections):
        _, virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<8sIIII", image, table + 40 * index)
        spans.append((rva, max(virtual_size, raw_size), raw_offset))

    def offset_of(address):
        for rva, size, raw in spans:
            if rva <= address < rva + size:
                return address - rva + raw
        raise Problem(f"address {address:#x} lies in no section")

    root = offset_of(rsrc_rva)
    resources = {}

    def walk(directory, path):
        named, numbered = struct.unpack_from("<12xHH", image, directory)
        for entry in range(named + numbered):
            name, target = struct.unpack_from("<II", image, directory + 16 + 8 * entry)
            key = name if not name & 0x80000000 else directory_string(root + (name & 0x7FFFFFFF))
            if target & 0x80000000:
                walk(root + (target & 0x7FFFFFFF), path + (key,))
            else:
                data_rva, size = struct.unpack_from("<II", image, root + target)
                start = offset_of(data_rva)
                resources[path + (key,)] = image[start:start + size]

    def directory_string(offset):
        length = struct.unpack_from("<H", image, offset)[0]
        return image[offset + 2:offset + 2 + 2 * length].decode("utf-16-le")

    walk(root, ())
    return resources


def of_type(resources, kind):
    return {key[1:]: data for key, data in resources.items() if key[0] == kind}


def check_manifest(resources, window, report):
    manifests = of_type(resources, RT_MANIFEST)
    report(len(manifests) == 1, f"one manifest ({len(manifests)} found)")
    ids = [name for name, _ in manifests]
    report(1 in ids, "the manifest has ID 1, the one a program's loader reads")
    if not manifests:
        return
    text = next(iter(manifests.values()))
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        report(False, f"the manifest is XML ({error})")
        return
    elements = list(root.iter())

    def named(local):
        return [e for e in elements if e.tag.rsplit("}", 1)[-1] == local]

    levels = [e.get("level") for e in named("requestedExecutionLevel")]
    report(levels == ["asInvoker"], f"requested execution level asInvoker ({levels})")
    systems = [e.get("Id") for e in named("supportedOS")]
    report("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}" in systems, "Windows 10 and 11 are supported systems")
    controls = [
        e for e in named("assemblyIdentity")
        if e.get("name") == "Microsoft.Windows.Common-Controls" and e.get("version") == "6.0.0.0"
        and e.get("publicKeyToken") == "6595b64144ccf1df"
    ]
    awareness = [e.text.strip() for e in named("dpiAwareness")]
    aware = [e.text.strip().lower() for e in named("dpiAware")]
    if window:
        report(len(controls) == 1, "depends on version 6.0.0.0 of Microsoft.Windows.Common-Controls")
        modes = [m.strip() for m in awareness[0].split(",")] if awareness else []
        report(modes[:1] == ["PerMonitorV2"], f"DPI awareness per monitor, version 2 first ({modes})")
        report("System" in modes[1:], f"the system's DPI where per monitor v2 is unknown ({modes})")
        report(aware == ["true"], f"dpiAware true for Windows before 10 1607 ({aware})")
    else:
        report(not controls and not awareness and not aware, "a console program claims no controls or DPI")


def check_icon(resources, icon_file, report):
    with open(icon_file, "rb") as file:
        ico = file.read()
    count = struct.unpack_from("<H", ico, 4)[0]
    expected = {}
    for index in range(count):
        width, _, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * index)
        expected[width or 256] = ico[offset:offset + size]
    report(REQUIRED_ICON_SIZES <= set(expected), f"{icon_file} has the sizes {sorted(REQUIRED_ICON_SIZES)}")

    groups = of_type(resources, RT_GROUP_ICON)
    icons = {name: data for (name, _), data in of_type(resources, RT_ICON).items()}
    report(len(groups) == 1, f"one icon group ({len(groups)} found)")
    if not groups:
        return
    (group_name, _), group = sorted(groups.items(), key=lambda item: str(item[0][0]))[0]
    report(group_name == 1, f"the icon group has ID 1 ({group_name})")
    entries = struct.unpack_from("<H", group, 4)[0]
    found = {}
    for index in range(entries):
        width, _, _, _, _, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * index)
        image = icons.get(icon_id)
        report(image is not None and len(image) == size,
               f"the group's {width or 256}-pixel entry names RT_ICON {icon_id} of {size} bytes")
        found[width or 256] = image
    report(set(found) == set(expected), f"the group holds the sizes {sorted(found)}")
    for width, image in sorted(expected.items()):
        report(found.get(width) == image, f"the {width}-pixel image is the one of {os.path.basename(icon_file)}")


def version_node(data, offset):
    """One node of VS_VERSIONINFO: (key, value, children, end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[offset + 6:key_end].decode("utf-16-le")
    position = (key_end + 2 + 3) & ~3
    if kind == 1:  # text, its length in characters with the final zero
        value = data[position:position + 2 * value_length].decode("utf-16-le").rstrip("\0")
        position += 2 * value_length
    else:
        value = data[position:position + value_length]
        position += value_length
    children = []
    position = (position + 3) & ~3
    while position < end:
        child = version_node(data, position)
        children.append(child)
        position = (child[3] + 3) & ~3
    return key, value, children, end


def check_version(resources, program, version, description, report):
    versions = of_type(resources, RT_VERSION)
    report(len(versions) == 1, f"one version resource ({len(versions)} found)")
    if not versions:
        return
    key, fixed, children, _ = version_node(next(iter(versions.values())), 0)
    report(key == "VS_VERSION_INFO", f"the version resource is VS_VERSION_INFO ({key})")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    numbers = [int(part) for part in version.split(".")]
    numbers = (numbers + [0, 0, 0, 0])[:4]
    expected = ((numbers[0] << 16) | numbers[1], (numbers[2] << 16) | numbers[3])
    report(signature == 0xFEEF04BD, "VS_FIXEDFILEINFO's signature")
    report((file_ms, file_ls) == expected, f"the file version number is {'.'.join(map(str, numbers))}")
    report((product_ms, product_ls) == expected, f"the product version number is {'.'.join(map(str, numbers))}")

    blocks = {child[0]: child for child in children}
    tables = blocks.get("StringFileInfo", (None, None, [], 0))[2]
    translations = blocks.get("VarFileInfo", (None, None, [], 0))[2]
    report(len(tables) == 1, f"one string table ({len(tables)} found)")
    if not tables:
        return
    table_key, _, strings, _ = tables[0]
    pairs = [struct.unpack_from("<HH", child[1], 0) for child in translations if child[0] == "Translation"]
    report([f"{lang:04X}{page:04X}" for lang, page in pairs] == [table_key.upper()],
           f"the translation table names the string table {table_key}")
    texts = {child[0]: child[1] for child in strings}
    wanted = {
        "ProductName": "Strevo",
        "FileVersion": version,
        "ProductVersion": version,
        "FileDescription": description,
        "OriginalFilename": os.path.basename(program),
    }
    for name, value in wanted.items():
        report(texts.get(name) == value, f"{name} is {value!r} ({texts.get(name)!r})")
    report(bool(texts.get("CompanyName")), f"CompanyName is {texts.get('CompanyName')!r}")
    copyright_line = texts.get("LegalCopyright", "")
    report(copyright_line.startswith("Copyright") and "MIT" in copyright_line,
           f"LegalCopyright names the holder and the MIT licence ({copyright_line!r})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    kind = parser.add_mutually_exclusive_group(required=True)
    kind.add_argument("--window", action="store_true")
    kind.add_argument("--console", action="store_true")
    parser.add_argument("--version", required=True)
    parser.add_argument("--description", required=True)
    parser.add_argument("--icon", required=True)
    arguments = parser.parse_args()

    failures = []

    def report(ok, finding):
        print(("ok    " if ok else "WRONG ") + finding)
        if not ok:
            failures.append(finding)

    with open(arguments.program, "rb") as file:
        image = file.read()
    try:
        resources = pe_resources(image)
        check_manifest(resources, arguments.window, report)
        check_icon(resources, arguments.icon, report)
        check_version(resources, arguments.program, arguments.version, arguments.description, report)
    except (Problem, struct.error, UnicodeDecodeError) as error:
        report(False, f"{arguments.program}: {error}")
    print(f"{arguments.program}: {len(failures)} wrong" if failures else f"{arguments.program}: all right")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
