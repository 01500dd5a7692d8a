# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT

"""Each program's --wrap list (cmake/game.cmake, REBONDO_WRAPS_OWNER) and the
__wrap_ functions that the file taking over those calls defines agree: a
hook added, renamed or dropped on one side only fails here rather than at
the link (an undefined __wrap_) or, worse, not at all (a __wrap_ that no
--wrap sends a call to, and a call that reaches SDL unseen).

The build writes one line per target built with hooks (wrap_test.txt):
  TARGET <tab> OWNER=FILE[,OWNER=FILE...] <tab> FUNCTIONS <tab> OBJECTS
where FUNCTIONS lists, per owner in the same order, its calls joined by
"+" and the owners' lists by ",", and OBJECTS are the target's object
files (";"-separated). Each owner's object must define exactly its list,
and the target's other objects no __wrap_ at all.

Usage: wrap_test.py NM LINES_FILE
"""

import os
import subprocess
import sys
import unittest

NM = None
LINES = None


def wraps_defined(obj):
    """The NAMEs of the __wrap_NAME functions an object file defines."""
    out = subprocess.run([NM, "--defined-only", "--extern-only", obj], check=True,
                         capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        symbol = line.split()[-1] if line.split() else ""
        if symbol.startswith("__wrap_"):
            names.add(symbol[len("__wrap_"):])
    return names


def object_of(objects, source):
    """The object compiled from SOURCE (a file name): NAME.o or NAME.obj."""
    found = [o for o in objects if os.path.basename(o) in (source + ".o", source + ".obj")]
    if len(found) != 1:
        raise AssertionError("%d objects for %s among %s" % (len(found), source, objects))
    return found[0]


class WrapTest(unittest.TestCase):
    def test_each_hook_file_defines_what_its_programs_wrap(self):
        with open(LINES, encoding="utf-8") as f:
            lines = [line.rstrip("\n").split("\t") for line in f if line.strip()]
        self.assertTrue(lines, "no targets in %s" % LINES)
        for target, owners, functions, objects in lines:
            objects = [o for o in objects.split(";") if o]
            owned = set()
            for owner, wrapped in zip(owners.split(","), functions.split(",")):
                name, source = owner.split("=")
                obj = object_of(objects, source)
                owned.add(obj)
                with self.subTest(target=target, owner=name):
                    self.assertEqual(wraps_defined(obj), set(wrapped.split("+")),
                                     "%s defines other __wrap_ functions than REBONDO_WRAPS_%s "
                                     "(cmake/game.cmake) lists" % (source, name))
            for obj in objects:
                if obj not in owned:
                    with self.subTest(target=target, object=os.path.basename(obj)):
                        self.assertEqual(wraps_defined(obj), set(),
                                         "%s defines __wrap_ functions that no --wrap list of "
                                         "cmake/game.cmake names" % obj)


if __name__ == "__main__":
    NM, LINES = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
