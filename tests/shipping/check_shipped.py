#!/usr/bin/env python3
"""Checks the modules of built bundles as they are shipped.

usage: check_shipped.py --tools <prefix> [--forbid <path>]... <bundle folder>...

<prefix> is what comes before objdump/readelf in the binary tools' names ("" for the Linux
build's own, "x86_64-w64-mingw32-" for the Windows build's). For every module of ours in each
bundle (the plug-in's module, and the Win32 stand-in beside it in a Linux bundle):
  - the module has no debug section and no symbol table (only what it exports or imports);
  - no forbidden path (the checkout, the build folders, where dependencies were built) is
    anywhere in its bytes;
  - its debug file is in <bundle folder>-debug at the module's place, holds the debug
    information, and is the one the module names: the debug link's name and checksum, and the
    build id (ELF: the GNU build-id note, also under .build-id/ in the debug folder; PE: the
    CodeView record of its debug directory).
Prints what it checked and ends with PASS, or FAIL and each fault.
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import zlib

faults = []


def fault(text):
    faults.append(text)
    print("FAIL: " + text)


def run(tool, *args):
    result = subprocess.run([tool, *args], capture_output=True, text=True, check=False)
    if result.returncode != 0:
        fault(f"{tool} {' '.join(args)} failed: {result.stderr.strip()}")
    return result.stdout


def is_elf(path):
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


def modules_of(bundle):
    """Our modules in a bundle: every ELF or PE file under Contents except TinyXml (Debian's)."""
    found = []
    for folder, _, files in os.walk(os.path.join(bundle, "Contents")):
        for name in sorted(files):
            path = os.path.join(folder, name)
            if name.startswith("libtinyxml"):
                continue
            with open(path, "rb") as f:
                head = f.read(4)
            if head == b"\x7fELF" or head[:2] == b"MZ":
                found.append(path)
    return found


def sections(tools, path):
    """Section names, from objdump -h (ELF and PE alike)."""
    names = []
    for line in run(tools + "objdump", "-h", path).splitlines():
        fields = line.split()
        if len(fields) >= 2 and fields[0].isdigit():
            names.append(fields[1])
    return names


def section_bytes(tools, path, section):
    """The contents of one section, from objdump -s (empty if absent)."""
    text = subprocess.run([tools + "objdump", "-s", "-j", section, path], capture_output=True,
                          text=True, check=False).stdout
    data = bytearray()
    for line in text.splitlines():
        match = re.match(r"^ [0-9a-f]+ ((?:[0-9a-f]{2,8} ){1,4})", line + " ")
        if match:
            data += bytes.fromhex(match.group(1).replace(" ", ""))
    return bytes(data)


def debug_link(tools, path):
    """(file name, CRC-32) of the module's debug link, or None."""
    data = section_bytes(tools, path, ".gnu_debuglink")
    if not data or b"\0" not in data:
        return None
    name = data[:data.index(b"\0")].decode()
    crc_at = (len(name) + 1 + 3) // 4 * 4
    if len(data) < crc_at + 4:
        return None
    return name, struct.unpack_from("<I", data, crc_at)[0]


def build_id(tools, path):
    """The module's build id as hex, or None."""
    if is_elf(path):
        match = re.search(r"Build ID: ([0-9a-f]+)", run(tools + "readelf", "-n", path))
        return match.group(1) if match else None
    match = re.search(r"RSDS signature ([0-9a-f]+) age (\d+)", run(tools + "objdump", "-p", path))
    return f"{match.group(1)} (age {match.group(2)})" if match else None


def check_module(tools, bundle, module, forbidden):
    inside = os.path.relpath(module, bundle)
    names = sections(tools, module)
    print(f"{module}: {os.path.getsize(module)} bytes, sections: {' '.join(names)}")
    for name in names:
        if name.startswith((".debug", ".zdebug")) or name in (".symtab", ".stab", ".stabstr"):
            fault(f"{inside} still has the section {name}")
    symbols = run(tools + "objdump", "-t", module).split("SYMBOL TABLE:", 1)[-1].strip()
    if symbols and symbols != "no symbols":
        fault(f"{inside} still has a symbol table: {symbols.splitlines()[0]}")
    with open(module, "rb") as f:
        content = f.read()
    for path in forbidden:
        if path.encode() in content:
            fault(f"{inside} holds the path {path}")

    debug_file = os.path.join(bundle + "-debug", inside + ".debug")
    if not os.path.isfile(debug_file):
        fault(f"no debug file {debug_file}")
        return
    debug_names = sections(tools, debug_file)
    print(f"{debug_file}: {os.path.getsize(debug_file)} bytes")
    if ".debug_info" not in debug_names:
        fault(f"{debug_file} holds no debug information")
    link = debug_link(tools, module)
    with open(debug_file, "rb") as f:
        crc = zlib.crc32(f.read()) & 0xFFFFFFFF
    if link is None:
        fault(f"{inside} has no debug link")
    elif link != (os.path.basename(debug_file), crc):
        fault(f"{inside} links {link[0]} (CRC {link[1]:08x}), not {os.path.basename(debug_file)} "
              f"(CRC {crc:08x})")
    else:
        print(f"  debug link: {link[0]}, CRC {crc:08x}")
    module_id = build_id(tools, module)
    debug_id = build_id(tools, debug_file)
    if module_id is None:
        fault(f"{inside} has no build id")
    elif module_id != debug_id:
        fault(f"{inside} has build id {module_id}, its debug file {debug_id}")
    else:
        print(f"  build id: {module_id}")
        if is_elf(module):
            entry = os.path.join(bundle + "-debug", ".build-id", module_id[:2], module_id[2:] + ".debug")
            if not os.path.exists(entry) or not os.path.samefile(entry, debug_file):
                fault(f"{entry} does not lead to {debug_file}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tools", default="")
    parser.add_argument("--forbid", action="append", default=[])
    parser.add_argument("bundles", nargs="+")
    args = parser.parse_args()
    forbidden = [os.path.realpath(p) for p in args.forbid if p]
    forbidden += [p for p in args.forbid if p and p not in forbidden]
    print("Paths no shipped module may hold: " + ", ".join(forbidden))
    for bundle in args.bundles:
        modules = modules_of(bundle)
        if not modules:
            fault(f"no module in {bundle}")
        for module in modules:
            check_module(args.tools, bundle, module, forbidden)
    print("PASS" if not faults else f"FAIL: {len(faults)} faults")
    return 0 if not faults else 1


if __name__ == "__main__":
    sys.exit(main())
