#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Puts the licence line at the top of every source, header, script and CMake
file of the project, or (with --check) lists the files that lack it.

    scripts/spdx.py          add the line where it is missing
    scripts/spdx.py --check  exit 1 and name the files without it

The line goes first, or after a "#!" line. Test data (model and image files,
fuzz corpora) is not ours to stamp and is left alone.
"""
import pathlib
import subprocess
import sys

TAG = "SPDX-License-Identifier: MIT"
SLASH = {".cpp", ".h", ".c"}
HASH = {".sh", ".py", ".cmake"}
HASH_NAMES = {"CMakeLists.txt", "Makefile", "Doxyfile", "run"}


def comment_for(path):
    name = path.name
    if name.endswith(".in"):
        name = name[:-3]
    suffix = pathlib.Path(name).suffix
    if suffix in SLASH:
        return "// " + TAG
    if suffix in HASH or name in HASH_NAMES or suffix == ".pc":
        return "# " + TAG
    return None


def project_files(root):
    listed = subprocess.run(["git", "ls-files"], cwd=root, check=True,
                            capture_output=True, text=True).stdout.split()
    for entry in listed:
        path = root / entry
        if "/corpus/" in entry or not path.is_file():
            continue
        line = comment_for(path)
        if line:
            yield path, line


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    check = "--check" in sys.argv[1:]
    missing = []
    for path, line in project_files(root):
        text = path.read_text(encoding="utf-8")
        if TAG in "\n".join(text.splitlines()[:3]):
            continue
        missing.append(path.relative_to(root))
        if check:
            continue
        if text.startswith("#!"):
            first, _, rest = text.partition("\n")
            text = first + "\n" + line + "\n" + rest
        else:
            text = line + "\n" + text
        path.write_text(text, encoding="utf-8")
    if check and missing:
        for path in missing:
            print(f"{path}: no licence line ('{TAG}')", file=sys.stderr)
        return 1
    if not check and missing:
        print(f"spdx: stamped {len(missing)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
