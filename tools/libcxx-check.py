#!/usr/bin/env python3
"""Checks that our sources compile against libc++ (Apple's standard library stands in for here by
Debian's libc++-14-dev): each of our .cpp files in BUILD/compile_commands.json is run through
`clang++ -stdlib=libc++ -fsyntax-only` with its own flags. Catches what GCC's library and newer
compilers accept but Xcode's toolchain does not (structured bindings captured by lambdas,
std::from_chars for floating point, ...).

usage: tools/libcxx-check.py [BUILD_DIR] [path-substring ...]
"""
import json
import re
import os
import shlex
import subprocess
import sys

build = sys.argv[1] if len(sys.argv) > 1 else "build"
only = sys.argv[2:]
source_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
entries = json.load(open(os.path.join(build, "compile_commands.json")))

def sources_of(entry):
    """The entry's source, or for a unity build's batch (a generated file that includes several of
    our sources) each source it includes, checked with the batch's flags."""
    source = entry["file"]
    if re.search(r"/Unity/unity_[^/]*\.cxx$", source):
        with open(source) as batch:
            return [m.group(1) for m in re.finditer(r'^#include "([^"]+)"', batch.read(), re.M)]
    return [source]


checked, failed = set(), []
for entry, source in [(e, s) for e in entries for s in sources_of(e)]:
    batch = entry["file"]
    # Our own sources only: not JUCE's modules, not generated files in the build folder.
    if not source.startswith(source_root + "/") or source.startswith(os.path.abspath(build) + "/"):
        continue
    if source in checked or (only and not any(o in source for o in only)):
        continue
    checked.add(source)
    words = shlex.split(entry["command"])
    command = ["clang++", "-stdlib=libc++", "-fsyntax-only", "-Wno-unknown-warning-option"]
    skip = False
    for word in words[1:]:
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if word in ("-c", "-MD", "-MMD", batch) or word.startswith("-Werror"):
            continue
        command.append(word)
    command.append(source)
    result = subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True)
    print(("FAIL " if result.returncode else "ok   ") + os.path.relpath(source, source_root), flush=True)
    if result.returncode:
        failed.append(source)
        print("\n".join(l for l in result.stderr.splitlines() if " error: " in l), flush=True)

print(f"{len(checked) - len(failed)} of {len(checked)} files compile with libc++")
sys.exit(1 if failed else 0)
