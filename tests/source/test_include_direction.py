"""Includes point down: a file includes only what lies in its own folder or
in a folder below it, among the subsystems and among the window's layers."""
import pathlib
import re

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2] / "src"

# Lowest first. Folders of one rank know nothing of each other.
SUBSYSTEM_RANK = {
    "base": 0, "logging": 1, "process": 2, "system": 3,
    "config": 4, "trust": 4, "net": 5, "crash": 5,
    "install": 6, "ui": 7, "app": 8,
}
UI_LAYER_RANK = {"graphics": 0, "controls": 1, "dialogs": 2, "slides": 3, "main_window": 4}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def _place(parts):
    """(subsystem, ui layer or None) of a path relative to src/."""
    top = parts[0]
    layer = parts[1] if top == "ui" and len(parts) > 2 else None
    return top, layer


def _allowed(source, target):
    (from_top, from_layer), (to_top, to_layer) = source, target
    if from_top != to_top:
        return SUBSYSTEM_RANK[from_top] > SUBSYSTEM_RANK[to_top]
    if from_top != "ui" or from_layer == to_layer:
        return True
    if from_layer is None or to_layer is None:
        return False  # the window's files all live in its layers
    return UI_LAYER_RANK[from_layer] > UI_LAYER_RANK[to_layer]


def upward_includes(root):
    """Every include of a file under |root| that points up or sideways, as
    "file -> included" lines; unknown folders are reported too."""
    faults = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cc"):
            continue
        relative = path.relative_to(root)
        source = _place(relative.parts)
        if source[0] not in SUBSYSTEM_RANK:
            faults.append(f"{relative}: folder not in the layering")
            continue
        if source[0] == "ui" and source[1] not in UI_LAYER_RANK:
            faults.append(f"{relative}: window file outside the window's layers")
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
            parts = pathlib.PurePosixPath(included).parts
            if len(parts) < 2 or parts[0] not in SUBSYSTEM_RANK:
                continue  # a dependency's header or a generated one
            if not _allowed(source, _place(parts)):
                faults.append(f"{relative} -> {included}")
    return faults


def test_the_sources_include_downwards_only():
    assert upward_includes(SOURCE) == []


def _tree(tmp_path, files):
    for name, text in files.items():
        path = tmp_path / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
    return tmp_path


@pytest.mark.parametrize("name, text, expected", [
    ("base/a.cc", '#include "logging/b.h"\n', ["base/a.cc -> logging/b.h"]),
    ("trust/a.cc", '#include "config/b.h"\n', ["trust/a.cc -> config/b.h"]),
    ("ui/graphics/a.cc", '#include "ui/controls/b.h"\n', ["ui/graphics/a.cc -> ui/controls/b.h"]),
    ("ui/slides/a.cc", '#include "ui/main_window/b.h"\n',
     ["ui/slides/a.cc -> ui/main_window/b.h"]),
    ("ui/a.cc", "", ["ui/a.cc: window file outside the window's layers"]),
    ("tools/a.cc", "", ["tools/a.cc: folder not in the layering"]),
    # Downward, within a folder, and outside the project: all fine.
    ("app/a.cc", '#include "ui/main_window/b.h"\n#include "base/c.h"\n', []),
    ("ui/main_window/a.cc", '#include "ui/graphics/b.h"\n#include "install/c.h"\n', []),
    ("net/a.cc", '#include "net/b.h"\n#include <windows.h>\n#include "jansson.h"\n', []),
])
def test_the_check_tells_upward_from_downward(tmp_path, name, text, expected):
    assert upward_includes(_tree(tmp_path, {name: text})) == expected
