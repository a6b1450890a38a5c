#!/usr/bin/env python3
"""Fails when a file under src/ includes against the order of the layers.

The layers, lowest first: core (no Qt), render, ui, the program. A file's layer is the
library its .cpp is built into (read from the CMake lists); a header takes the layer of
the .cpp of the same name, and a header without one the lowest layer of the files that
include it. Rules:
  - includes go to the same layer or a lower one;
  - core files include nothing of Qt, Xlib or xcb;
  - platform/ includes nothing outside platform/;
  - todo/ and menu/ never include note/ (the note uses them, not the reverse);
  - app/app.h is included by app/ alone: a note reaches the program through the
    interface declared beside it.
Usage: check-includes.py [repository root]
"""
import pathlib
import re
import sys

LAYERS = ["core", "render", "ui", "program"]
RANK = {name: i for i, name in enumerate(LAYERS)}
LIBRARY = {"pindrel_core": "core", "pindrel_render": "render", "pindrel_ui": "ui"}
# The platform folder picks its files by suffix (src/platform/CMakeLists.txt).
PLATFORM_SUFFIX = {"_posix.cpp": "core", "_win.cpp": "core", "_x11.cpp": "ui"}
QT_OR_X = re.compile(r"#\s*include\s*<(Q[A-Za-z]|Qt|q[a-z]+\.h|X11/|xcb/)")
LOCAL = re.compile(r'#\s*include\s*"([^"]+)"')


def source_layers(src):
    layers = {}
    for cmake in src.rglob("CMakeLists.txt"):
        folder = cmake.parent
        text = re.sub(r"#[^\n]*", "", cmake.read_text())
        for lib, body in re.findall(r"target_sources\((pindrel_\w+)\s+PRIVATE(.*?)\)", text, re.S):
            for name in re.findall(r"[\w./-]+\.cpp", body):
                if lib in LIBRARY:
                    layers[(folder / name).resolve()] = LIBRARY[lib]
        for body in re.findall(r"add_executable\(pindrel\s(.*?)\)", text, re.S):
            for name in re.findall(r"[\w./-]+\.cpp", body):
                layers[(folder / name).resolve()] = "program"
    for cpp in (src / "platform").glob("*.cpp"):
        for suffix, layer in PLATFORM_SUFFIX.items():
            if cpp.name.endswith(suffix):
                layers[cpp.resolve()] = layer
    return layers


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    src = root / "src"
    files = sorted(p.resolve() for p in src.rglob("*") if p.suffix in (".h", ".cpp"))
    includes = {}
    for f in files:
        lines = f.read_text(encoding="utf-8").splitlines()
        includes[f] = [(n, line) for n, line in enumerate(lines, 1) if "#" in line and "include" in line]

    def target(line):
        m = LOCAL.search(line)
        return (src / m.group(1)).resolve() if m else None

    layer = source_layers(src)
    for h in files:
        if h.suffix == ".h" and h.with_suffix(".cpp") in layer:
            layer.setdefault(h, layer[h.with_suffix(".cpp")])
    # Headers of their own: the lowest layer that includes them, settled from the bottom.
    changed = True
    while changed:
        changed = False
        for f in files:
            if f not in layer:
                continue
            for _, line in includes[f]:
                t = target(line)
                if t in includes and (t not in layer or RANK[layer[t]] > RANK[layer[f]]):
                    if t.with_suffix(".cpp") not in layer or t.suffix != ".h":
                        layer[t] = layer[f]
                        changed = True

    faults = []
    for f in files:
        rel = f.relative_to(src)
        mine = layer.get(f)
        if mine is None:
            continue  # a file nothing builds or includes
        for n, line in includes[f]:
            where = f"src/{rel}:{n}: {line.strip()}"
            if mine == "core" and QT_OR_X.search(line):
                faults.append(f"{where}: a core file includes Qt or X")
            t = target(line)
            if t is None:
                continue
            if t not in includes:
                faults.append(f"{where}: no such file under src/")
                continue
            trel = t.relative_to(src)
            if t in layer and RANK[layer[t]] > RANK[mine]:
                faults.append(f"{where}: {mine} includes {layer[t]}")
            if rel.parts[0] == "platform" and trel.parts[0] != "platform":
                faults.append(f"{where}: platform includes {trel.parts[0]}/")
            if rel.parts[0] in ("todo", "menu") and trel.parts[0] == "note":
                faults.append(f"{where}: {rel.parts[0]}/ includes note/")
            if str(trel) == "app/app.h" and rel.parts[0] != "app":
                faults.append(f"{where}: only app/ includes app/app.h")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layer order")
        return 1
    print(f"includes in order: {len(files)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
