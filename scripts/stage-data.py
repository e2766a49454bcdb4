#!/usr/bin/env python3
"""Stages the repo's data folder into the run directory; the stage_data
target runs it on every build:

    stage-data.py <data folder> <run directory> <record>

Every file of the data folder is copied to the same place under the run
directory unless the copy there already holds the same bytes. A file that an
earlier staging copied and the data folder no longer has is removed, and so
is each folder that this leaves empty and the data folder does not have as
a folder; such a file is kept when it no longer holds what was staged
(something was saved over it). Files that no staging put there (the
programs, a map saved into the run directory) are never touched. A folder
linked into the data folder stages as if it were there.

The record lists what was staged: one "<SHA-256> <path>" for each file, the
path relative to both folders, each entry ended by a NUL byte. A file name
may hold any byte but NUL and "/", a newline included, so that is the one
separator every name leaves intact. Paths are handled as the file system's
bytes throughout, whatever their encoding. A record in the form that
earlier builds wrote (beside it, its name ending in ".txt" instead: one
entry a line) is read when there is no record yet, and removed once the new
one is written.
"""

import filecmp
import hashlib
import os
import shutil
import sys

HASH_LENGTH = 64


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest().encode("ascii")


def parse_entry(entry):
    """Returns (path, hash) of one "<SHA-256> <path>" entry, or None when it
    is not one (an empty line, or a piece of a name that held a newline in
    the line-based record)."""
    if len(entry) <= HASH_LENGTH + 1 or entry[HASH_LENGTH:HASH_LENGTH + 1] != b" ":
        return None
    digest = entry[:HASH_LENGTH]
    path = entry[HASH_LENGTH + 1:]
    if any(c not in b"0123456789abcdef" for c in digest):
        return None
    # Staging only records paths inside both folders; anything else (a piece
    # of a name with a newline in the line-based record) is not one of them.
    if path.startswith(b"/") or b".." in path.split(b"/"):
        return None
    return path, digest


def read_record(record, line_record):
    """What the last staging copied: {relative path: SHA-256 it had}."""
    if os.path.exists(record):
        path, separator = record, b"\0"
    elif os.path.exists(line_record):
        path, separator = line_record, b"\n"
    else:
        return {}
    with open(path, "rb") as f:
        entries = f.read().split(separator)
    staged = {}
    for entry in entries:
        parsed = parse_entry(entry)
        if parsed:
            staged[parsed[0]] = parsed[1]
    return staged


def data_files(data_dir):
    """Every file under data_dir, relative to it, in a stable order. A link
    to a folder is followed, as if the folder were there, unless it leads
    back up to a folder that holds it."""
    found = []

    def walk(folder, relative, above):
        with os.scandir(folder) as scan:
            entries = sorted(scan, key=lambda entry: entry.name)
        for entry in entries:
            path = os.path.join(relative, entry.name) if relative else entry.name
            if entry.is_dir():
                status = entry.stat()
                identity = (status.st_dev, status.st_ino)
                if identity not in above:
                    walk(entry.path, path, above | {identity})
            else:
                found.append(path)

    if os.path.isdir(data_dir):
        status = os.stat(data_dir)
        walk(data_dir, b"", {(status.st_dev, status.st_ino)})
    return found


def remove_emptied_folders(data_dir, run_dir, path):
    """Removes the folders above `path` (relative) that are empty and that
    the data folder does not have as folders, up to the run directory."""
    folder = os.path.dirname(path)
    while folder:
        copy = os.path.join(run_dir, folder)
        if os.path.isdir(os.path.join(data_dir, folder)) or os.path.islink(copy) \
                or not os.path.isdir(copy) or os.listdir(copy):
            return
        os.rmdir(copy)
        folder = os.path.dirname(folder)


def report(message, path):
    sys.stdout.buffer.write(message.encode() % path + b"\n")
    sys.stdout.buffer.flush()


def stage(data_dir, run_dir, record):
    line_record = os.path.splitext(record)[0] + b".txt"
    staged_before = read_record(record, line_record)
    files = data_files(data_dir)
    present = set(files)

    # First what the data folder no longer has, so that a file that became a
    # folder (or the other way round) can take its place.
    for path, digest in staged_before.items():
        if path in present:
            continue
        copy = os.path.join(run_dir, path)
        if os.path.islink(copy) or not os.path.isfile(copy):
            continue
        if sha256_of(copy) == digest:
            os.remove(copy)
            remove_emptied_folders(data_dir, run_dir, path)
        else:
            report("Kept %s: no longer in the data folder, and changed since it was staged", copy)

    os.makedirs(run_dir, exist_ok=True)
    entries = []
    for path in files:
        source = os.path.join(data_dir, path)
        copy = os.path.join(run_dir, path)
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        if os.path.islink(copy) or not (os.path.isfile(copy) and filecmp.cmp(source, copy, shallow=False)):
            # Removed first: a link is replaced rather than what it points at,
            # and a copy made read-only (as its source was) is replaced too.
            if os.path.lexists(copy) and not os.path.isdir(copy):
                os.remove(copy)
            shutil.copyfile(source, copy)
            shutil.copymode(source, copy)
        entries.append(sha256_of(source) + b" " + path + b"\0")

    # Written whole and then renamed, so that a staging cut short leaves the
    # last complete record.
    with open(record + b".new", "wb") as f:
        f.write(b"".join(entries))
    os.replace(record + b".new", record)
    if line_record != record and os.path.exists(line_record):
        os.remove(line_record)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: stage-data.py <data folder> <run directory> <record>")
    # Bytes, so that a name in any encoding is copied and recorded as it is.
    data_dir, run_dir, record = (os.fsencode(a) for a in sys.argv[1:])
    try:
        stage(data_dir, run_dir, record)
    except OSError as error:
        sys.exit("Staging the run directory failed: %s" % error)


if __name__ == "__main__":
    main()
