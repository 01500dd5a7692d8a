# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT

"""The maps a newcomer reads first agree with the tree, so that a file moved,
renamed or added without its line in them fails a test instead of misleading
the next reader:

- every path docs/layout.md names (in backquotes) exists, and every folder
  of the tree has its place in it;
- where it says `FILE` (`NAME`, ...), each NAME is in that file, and where it
  says `FOLDER/` (`NAME`, ...), each NAME is in that folder;
- its build folders are the ones tools/project.sh names;
- the top of src/rebondo.h names every source file that takes over one of
  the game's SDL calls through the link (__wrap_NAME).

Usage: map_test.py SOURCE_DIR
"""

import fnmatch
import os
import re
import subprocess
import sys
import unittest

ROOT = None
# What a tree without git holds that is not the project's: build folders,
# installs, caches (.gitignore).
NOT_OURS = ("build*", "_build*", "node_modules", "__pycache__", ".git")
CODE = (".c", ".cpp", ".h")
# `PATH` (`NAME`, `NAME`): names that PATH holds.
CLAIM = r"`([^`\n]+)`\s*\(((?:\s*`[^`\n]+`\s*,?)+)\s*\)"
# The definition of a function that the link puts in front of NAME
# (--wrap=NAME).
WRAP = r"__wrap_(\w+)\([^;{]*\)\s*\{"


def read(relative):
    with open(os.path.join(ROOT, relative), encoding="utf-8") as f:
        return f.read()


def repository_files():
    """The files that git holds (its index) when ROOT is the top of a git
    work tree, else None: a build folder of any name, made inside the tree,
    is not the project's; a new file counts once it is added."""
    try:
        top = subprocess.run(["git", "-C", ROOT, "rev-parse", "--show-toplevel"],
                             capture_output=True, text=True, check=True).stdout.strip()
        if os.path.realpath(top) != os.path.realpath(ROOT):
            return None  # a tree that merely lies in another repository
        listed = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"],
                                capture_output=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    # A file deleted but not yet committed is still in the index.
    return sorted({p for p in os.fsdecode(listed).split("\0")
                   if p and os.path.lexists(os.path.join(ROOT, p))})


def tree():
    """The project's folders and files, relative to ROOT, "/"-separated: what
    the repository holds, or in a tree without git (a release tarball) what
    is on disk less NOT_OURS."""
    files = repository_files()
    if files is not None:
        folders = sorted({f.rsplit("/", n)[0] for f in files for n in range(1, f.count("/") + 1)})
        return folders, files
    folders, files = [], []
    for here, subdirs, names in os.walk(ROOT):
        subdirs[:] = [d for d in subdirs if not any(fnmatch.fnmatch(d, p) for p in NOT_OURS)]
        rel = os.path.relpath(here, ROOT).replace(os.sep, "/")
        prefix = "" if rel == "." else rel + "/"
        folders += [prefix + d for d in subdirs]
        files += [prefix + n for n in names]
    return folders, files


def is_path(word):
    """A word in backquotes that names a file or folder: it has a slash or a
    file's ending, and no spaces, calls or elisions."""
    return (re.fullmatch(r"[\w.*+/-]+", word) is not None and "..." not in word
            and not word.startswith("-") and not re.fullmatch(r"\.\w+", word)  # a kind: .deb
            and ("/" in word or re.search(r"\.\w+$", word) is not None))


class LayoutMap:
    """docs/layout.md, read: its folder table's rows, its build folders, and
    the rest of its text."""

    def __init__(self, text):
        self.rows = []       # (folder, the row's text)
        self.builds = []     # build folders, "build-test/"
        self.prose = []      # the text outside the folder table
        table = None
        for line in text.splitlines():
            if line.startswith("| folder | what lives there"):
                table = "folders"
            elif line.startswith("| folder | made by"):
                table = "builds"
            elif not line.startswith("|"):
                table = None
            cells = [c.strip() for c in line.strip("|").split("|")]
            if table == "folders" and cells[0].startswith("`"):
                for folder in re.findall(r"`([^`]+)`", cells[0]):
                    self.rows.append((folder, line))
            elif table == "builds" and cells[0].startswith("`"):
                self.builds.append(cells[0].strip("`"))
            elif table is None:
                self.prose.append(line)

    def places(self):
        """(the folder a name is read in, or "", the text around it)."""
        return self.rows + [("", "\n".join(self.prose))]


class TreeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folders, cls.files = tree()
        cls.map = LayoutMap(read("docs/layout.md"))

    def find(self, word, folder):
        """Where in the tree a path of the map is: from the root, from the
        folder of its row, or (a bare name) the one file or folder of that
        name in the row's folder; None when it is nowhere."""
        name = word.rstrip("/")
        everything = self.folders + self.files
        for base in ("", folder):
            full = (base + name).replace("//", "/")
            matches = fnmatch.filter(everything, full)
            if matches:
                return matches[0]
        if "/" not in name:
            under = [p for p in everything
                     if p.startswith(folder) and p.rsplit("/", 1)[-1] == name]
            if len(under) == 1:
                return under[0]
        return None

    def test_every_path_the_map_names_exists(self):
        for folder, text in self.map.places():
            for word in re.findall(r"`([^`\n]+)`", text):
                if is_path(word) and not word.startswith("build"):
                    with self.subTest(row=folder or "text", path=word):
                        self.assertIsNotNone(self.find(word, folder),
                                             "docs/layout.md names %s, which is not in the tree" % word)

    def test_every_folder_has_its_place_in_the_map(self):
        found = {self.find(word, folder)
                 for folder, text in self.map.places()
                 for word in re.findall(r"`([^`\n]+)`", text) if is_path(word)}
        # A folder is named by its own path or by the path of a file in it.
        named = {path.rsplit("/", n)[0] for path in found if path for n in range(path.count("/") + 1)}
        for folder in self.folders:
            with self.subTest(folder=folder):
                self.assertTrue(folder in named, "docs/layout.md does not name %s/" % folder)

    def test_names_in_parentheses_are_where_the_map_says(self):
        claims = [(folder, where, names) for folder, text in self.map.places()
                  for where, names in re.findall(CLAIM, text)
                  if is_path(where) and not where.startswith("build")]
        self.assertTrue(claims, "no `PATH` (`NAME`) in docs/layout.md: the test reads it wrongly")
        for folder, where, names in claims:
            place = self.find(where, folder)
            for name in re.findall(r"`([^`\n]+)`", names):
                with self.subTest(where=where, name=name):
                    self.assertIsNotNone(place, "%s is not in the tree" % where)
                    if place in self.folders:
                        self.assertIsNotNone(self.find(name, place + "/"), "%s is not in %s" % (name, where))
                    else:
                        self.assertTrue(name.rstrip("()") in read(place),
                                        "docs/layout.md says that %s holds %s" % (where, name))

    def test_build_folders_are_those_of_project_sh(self):
        project = set(re.findall(r"^\w+=\$root/(build[\w-]*)$", read("tools/project.sh"), re.M))
        self.assertIn("build-test", project)
        self.assertEqual({b.rstrip("/") for b in self.map.builds}, project)

    def test_rebondo_h_names_every_file_that_wraps_the_games_calls(self):
        top = read("src/rebondo.h").split("#ifndef")[0]
        game = read("src/rebondo.cpp")
        wrapping = {}
        for path in (f for f in self.files if f.endswith(CODE)):
            text = read(path)
            names = re.findall(WRAP, text, re.S)
            if "__wrap_##" in text:  # a macro makes the wraps: SHIM(NAME)
                names += re.findall(r"\b[A-Z]+\((\w+)\)\s*\(", text)
            if any(re.search(r"\b%s\b" % n, game) for n in names):
                wrapping[path] = names
        self.assertIn("tests/harness.cpp", wrapping, "the test reads the tree wrongly")
        for path, names in wrapping.items():
            with self.subTest(path=path):
                self.assertTrue(path in top, "src/rebondo.h does not say that %s takes over %s from "
                                             "the game" % (path, ", ".join(names)))

if __name__ == "__main__":
    ROOT = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
