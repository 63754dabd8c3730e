#!/usr/bin/env python3
"""Checks the include direction of the folders under src/.

Each folder is one concern; includes go from left to right along

    app -> view -> files -> analysis -> graph -> sensors -> acquisition -> platform -> resources

and never back. The Bluetooth folder stands beside that line: only the view
and the start-up include it, and it includes sensors, acquisition, platform
and resources. A subfolder (ui/, testing/, icons/) belongs to its parent.
tests/, bench/, tools/ and fuzz/ lie outside src/ and may include anything.

Every `#include "..."` of every file under src/ is resolved as the compiler
does (beside the including file first, then from src/); system headers
(`#include <...>`) and names found in neither place are left alone.

    scripts/check_includes.py [SRC_DIR]   check the tree (default: src/ beside this script)
    scripts/check_includes.py --self-test check the checker on small trees of its own

Exit status 0 when every include keeps the direction, 1 when one runs back
(each is named with its file, line and the two folders).
"""
import os
import re
import sys
import tempfile

ORDER = ["app", "view", "files", "analysis", "graph", "sensors", "acquisition", "platform", "resources"]
BLUETOOTH = "bluetooth"
# Who may include the Bluetooth folder, and what it may include itself.
BLUETOOTH_USERS = {"app", "view"}
BLUETOOTH_REACHES = {"sensors", "acquisition", "platform", "resources"}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".cxx", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def allowed(src, dst):
    """True when a file of folder src may include a header of folder dst."""
    if src == dst:
        return True
    if dst == BLUETOOTH:
        return src in BLUETOOTH_USERS
    if src == BLUETOOTH:
        return dst in BLUETOOTH_REACHES
    if src in ORDER and dst in ORDER:
        return ORDER.index(dst) > ORDER.index(src)
    # A folder the order does not name yet: nothing may go in or out of it
    # until it has its place.
    return False


def folder_of(path, root):
    """The top folder under root that path lies in, or None for a file at the top."""
    rel = os.path.relpath(path, root)
    parts = rel.split(os.sep)
    return parts[0] if len(parts) > 1 else None


def resolve(name, including_file, root):
    """The file an `#include "name"` reaches, or None when it is not under root."""
    for base in (os.path.dirname(including_file), root):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            inside = os.path.relpath(candidate, root)
            if inside.startswith(os.pardir + os.sep) or inside == os.pardir:
                return None
            return candidate
    return None


def breaks(root):
    """Every include under root that runs against the direction, as text lines."""
    root = os.path.abspath(root)
    found = []
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        for filename in sorted(filenames):
            if not filename.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(dirpath, filename)
            src = folder_of(path, root)
            if src is None:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = resolve(m.group(1), path, root)
                    if target is None:
                        continue
                    dst = folder_of(target, root)
                    if dst is None or allowed(src, dst):
                        continue
                    found.append(f"{os.path.relpath(path, root)}:{number}: {src} includes {dst} "
                                 f"(\"{m.group(1)}\"); {src} may not include {dst}")
    return found


def check(root):
    found = breaks(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) against the direction "
              + " -> ".join(ORDER) + f" ({BLUETOOTH}: used by {', '.join(sorted(BLUETOOTH_USERS))}; "
              + f"uses {', '.join(sorted(BLUETOOTH_REACHES))})")
        return 1
    print("Every include under " + root + " keeps the direction.")
    return 0


def self_test():
    """Small trees, each with one include, and whether the checker must name it."""
    cases = [
        # (including file, its include line, the other files that exist, expected break "src dst" or None)
        ("app/Main.cpp", '#include "view/HostView.h"', "view/HostView.h", None),
        ("view/HostView.cpp", '#include "app/HostApp.h"', "app/HostApp.h", "view app"),
        ("graph/Points.cpp", '#include "analysis/Magnitude.h"', "analysis/Magnitude.h", "graph analysis"),
        ("files/Export.h", '#include "analysis/Magnitude.h"', "analysis/Magnitude.h", None),
        ("platform/Pool.cpp", '#include "resources/Strings.h"', "resources/Strings.h", None),
        ("resources/Strings.cpp", '#include "platform/Pool.h"', "platform/Pool.h", "resources platform"),
        # Same folder, spelled bare, and a subfolder of the same folder.
        ("graph/Points.cpp", '#include "Points.h"', "graph/Points.h", None),
        ("graph/ui/Dlg.cpp", '#include "graph/Points.h"', "graph/Points.h", None),
        ("graph/Points.cpp", '#include "ui/Dlg.h"', "graph/ui/Dlg.h", None),
        # A ui/ subfolder is its parent's, in both directions.
        ("sensors/ui/Dlg.cpp", '#include "view/HostView.h"', "view/HostView.h", "sensors view"),
        ("view/HostView.cpp", '#include "sensors/ui/Dlg.h"', "sensors/ui/Dlg.h", None),
        # A name found beside the includer is that folder's, even if src/ holds one too.
        ("analysis/Runs.cpp", '#include "ui/Dlg.h"', ("analysis/ui/Dlg.h", "ui/Dlg.h"), None),
        ("analysis/Runs.cpp", '#include "ui/Dlg.h"', ("ui/Dlg.h",), "analysis ui"),
        # A bare name only src/ knows resolves from src/ (a file at the top belongs to none).
        ("analysis/Runs.cpp", '#include "config.h"', "config.h", None),
        # The Bluetooth folder.
        ("view/HostView.cpp", '#include "bluetooth/Ble.h"', "bluetooth/Ble.h", None),
        ("app/MainFrame.cpp", '#include "bluetooth/Ble.h"', "bluetooth/Ble.h", None),
        ("files/Export.cpp", '#include "bluetooth/Ble.h"', "bluetooth/Ble.h", "files bluetooth"),
        ("sensors/Catalogue.cpp", '#include "bluetooth/Ble.h"', "bluetooth/Ble.h", "sensors bluetooth"),
        ("bluetooth/Ble.cpp", '#include "sensors/Catalogue.h"', "sensors/Catalogue.h", None),
        ("bluetooth/Ble.cpp", '#include "acquisition/Frame.h"', "acquisition/Frame.h", None),
        ("bluetooth/Ble.cpp", '#include "resources/Strings.h"', "resources/Strings.h", None),
        ("bluetooth/Ble.cpp", '#include "graph/Points.h"', "graph/Points.h", "bluetooth graph"),
        ("bluetooth/ui/Dlg.cpp", '#include "view/HostView.h"', "view/HostView.h", "bluetooth view"),
        # System headers and names outside the tree are not the checker's business.
        ("graph/Points.cpp", '#include <analysis/Magnitude.h>', "analysis/Magnitude.h", None),
        ("graph/Points.cpp", '#include "gtest/gtest.h"', None, None),
        ("graph/Points.cpp", '#include "../../outside.h"', None, None),
        # Spacing the preprocessor accepts.
        ("graph/Points.cpp", '  #  include   "analysis/Magnitude.h"', "analysis/Magnitude.h", "graph analysis"),
        # A folder the order does not name may not be reached.
        ("view/HostView.cpp", '#include "extra/Thing.h"', "extra/Thing.h", "view extra"),
        # A commented-out include is no include.
        ("graph/Points.cpp", '// #include "analysis/Magnitude.h"', "analysis/Magnitude.h", None),
    ]
    failures = 0
    for number, (including, line, existing, expected) in enumerate(cases, 1):
        with tempfile.TemporaryDirectory() as root:
            if existing is None:
                existing = ()
            elif isinstance(existing, str):
                existing = (existing,)
            for rel, text in [(including, line + "\n")] + [(e, "") for e in existing]:
                full = os.path.join(root, rel)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                if not os.path.exists(full):
                    with open(full, "w", encoding="utf-8") as f:
                        f.write(text)
            found = breaks(root)
            if expected is None:
                ok = not found
            else:
                src, dst = expected.split()
                ok = (len(found) == 1 and found[0].startswith(f"{including}:1: {src} includes {dst} "))
            if not ok:
                failures += 1
                print(f"case {number}: {including}: {line!r}: expected "
                      f"{'nothing' if expected is None else expected}, found {found}")
    # The whole report: the exit status, the file, the line and both folders.
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "graph"))
        os.makedirs(os.path.join(root, "analysis"))
        with open(os.path.join(root, "graph", "Points.cpp"), "w") as f:
            f.write('#include <vector>\n\n#include "graph/Points.h"\n#include "analysis/Magnitude.h"\n')
        open(os.path.join(root, "graph", "Points.h"), "w").close()
        open(os.path.join(root, "analysis", "Magnitude.h"), "w").close()
        found = breaks(root)
        if found != ['graph/Points.cpp:4: graph includes analysis ("analysis/Magnitude.h"); '
                     'graph may not include analysis']:
            failures += 1
            print(f"report: {found}")
        if check(root) != 1:
            failures += 1
            print("a tree with a break must fail")
    print(f"self-test: {len(cases) + 1 - failures} of {len(cases) + 1} cases hold")
    return 1 if failures else 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    if not os.path.isdir(root):
        print(f"{root}: no such folder")
        return 2
    return check(os.path.normpath(root))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
