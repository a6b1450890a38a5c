#!/usr/bin/env python3
"""Fails when a file under src/ includes against the order of the layers.

The top folders of src/ are the layers, lowest first: core (no Qt), render, ui, program.
Rules:
  - a folder includes only its own layer and those below;
  - core includes nothing of Qt, Xlib or xcb;
  - an os/ folder includes nothing of its layer outside os/ (it serves, it does not call up);
  - ui/todo and ui/menu never include ui/note (the note uses them, not the reverse);
  - ui/app/app.h is included by ui/app and the program alone: a note reaches the program
    through the interface declared beside it.
Usage: check-includes.py [repository root]
"""
import pathlib
import re
import sys

LAYERS = ["core", "render", "ui", "program"]
RANK = {name: i for i, name in enumerate(LAYERS)}
QT_OR_X = re.compile(r"#\s*include\s*<(Q[A-Za-z]|Qt|q[a-z]+\.h|X11/|xcb/)")
LOCAL = re.compile(r'#\s*include\s*"([^"]+)"')


def faults_of(src, f):
    rel = f.relative_to(src)
    mine = rel.parts[0]
    if mine not in RANK:
        yield f"src/{rel}: a file outside the layer folders {', '.join(LAYERS)}"
        return
    for n, line in enumerate(f.read_text(encoding="utf-8").splitlines(), 1):
        if "include" not in line:
            continue
        where = f"src/{rel}:{n}: {line.strip()}"
        if mine == "core" and QT_OR_X.search(line):
            yield f"{where}: core includes Qt or X"
        m = LOCAL.search(line)
        if not m:
            continue
        t = (src / m.group(1)).resolve()
        if not t.is_file():
            yield f"{where}: no such file under src/"
            continue
        trel = t.relative_to(src)
        theirs = trel.parts[0]
        if RANK.get(theirs, -1) > RANK[mine]:
            yield f"{where}: {mine} includes {theirs}"
        if rel.parts[1] == "os" and theirs == mine and trel.parts[1] != "os":
            yield f"{where}: {mine}/os includes {mine}/{trel.parts[1]}/"
        if rel.parts[:2] in (("ui", "todo"), ("ui", "menu")) and trel.parts[:2] == ("ui", "note"):
            yield f"{where}: {'/'.join(rel.parts[:2])} includes ui/note"
        if str(trel) == "ui/app/app.h" and rel.parts[:2] != ("ui", "app") and mine != "program":
            yield f"{where}: only ui/app and the program include ui/app/app.h"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    src = root / "src"
    files = sorted(p.resolve() for p in src.rglob("*") if p.suffix in (".h", ".cpp"))
    faults = [fault for f in files for fault in faults_of(src, f)]
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layer order")
        return 1
    print(f"includes in order: {len(files)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
