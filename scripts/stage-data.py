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
linked into the data folder stages as if it were there, and so does a file
linked into it. Anything else there (a link that leads nowhere, such as an
editor's lock, a FIFO, a socket, a device) is skipped with a line naming it;
a FIFO is never opened, since opening one waits for a writer.

The record lists what was staged: one "<SHA-256> <path>" for each file, the
path relative to both folders, each entry ended by a NUL byte. A file name
may hold any byte but NUL and "/", a newline included, so that is the one
separator every name leaves intact. Paths are handled as the file system's
bytes throughout, whatever their encoding. A record in the form that
earlier builds wrote (beside it, its name ending in ".txt" instead: one
entry a line) is read when there is no record yet, and removed once the new
one is written.

The record is written only when staging ends, so a staging cut short
(interrupted, killed, crashed) would leave copies that no record lists.
Before each copy, its entry is therefore added to a journal beside the
record (its name ending in ".journal", entries as in the record), and the
copy is written to a temporary file in the same folder and then renamed
into place: the next staging reads the journal as part of the record and
removes those temporary files, so it finds every copy an earlier one may
have made. The journal goes once a record is written.
"""

import errno
import hashlib
import os
import stat
import sys

HASH_LENGTH = 64
BLOCK = 1 << 20
# What a look at a file fails with when it is gone, or its name (a link)
# leads nowhere.
GONE = (errno.ENOENT, errno.ENOTDIR, errno.ELOOP)


def open_regular(path, follow=True):
    """A descriptor reading `path` when it is a regular file (with `follow`,
    also a link to one), with its status; None when it is anything else or
    gone. What it is comes first, so that a FIFO is never opened (an open
    waits for a writer); O_NONBLOCK keeps one that takes the file's place in
    between from blocking too, and the open file is checked again."""
    flags = os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY | os.O_CLOEXEC
    if not follow:
        flags |= os.O_NOFOLLOW
    try:
        status = os.stat(path, follow_symlinks=follow)
        if not stat.S_ISREG(status.st_mode):
            return None
        fd = os.open(path, flags)
    except OSError as error:
        if error.errno in GONE:
            return None
        raise
    status = os.fstat(fd)
    if not stat.S_ISREG(status.st_mode):
        os.close(fd)
        return None
    return fd, status


def sha256_of(path):
    """SHA-256 of the regular file `path` (not followed if a link), or None
    when it is not one."""
    opened = open_regular(path, follow=False)
    if opened is None:
        return None
    fd, status = opened
    digest = hashlib.sha256()
    try:
        for block in iter(lambda: os.read(fd, min(BLOCK, status.st_size + 1)), b""):
            digest.update(block)
    finally:
        os.close(fd)
    return digest.hexdigest().encode("ascii")


def hash_and_compare(source_fd, source_status, copy):
    """SHA-256 of the open source, and whether `copy` is a regular file (not
    a link) holding the same bytes; reads each once."""
    digest = hashlib.sha256()
    copy_fd = None
    opened = open_regular(copy, follow=False)
    if opened is not None:
        copy_fd, copy_status = opened
        if copy_status.st_size != source_status.st_size:
            os.close(copy_fd)
            copy_fd = None
    same = copy_fd is not None
    try:
        size = min(BLOCK, source_status.st_size + 1)
        for block in iter(lambda: os.read(source_fd, size), b""):
            digest.update(block)
            if same:
                same = os.read(copy_fd, len(block)) == block
        if same:
            same = os.read(copy_fd, 1) == b""
    finally:
        if copy_fd is not None:
            os.close(copy_fd)
    return digest.hexdigest().encode("ascii"), same


def copy_into(source_fd, mode, temporary):
    """Copies the open source into a new file `temporary` with the source's
    permissions; returns the SHA-256 of what it wrote."""
    os.lseek(source_fd, 0, os.SEEK_SET)
    digest = hashlib.sha256()
    out = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o600)
    try:
        for block in iter(lambda: os.read(source_fd, BLOCK), b""):
            digest.update(block)
            view = memoryview(block)
            while view:
                view = view[os.write(out, view):]
        os.fchmod(out, stat.S_IMODE(mode))
    finally:
        os.close(out)
    return digest.hexdigest().encode("ascii")


def temporary_for(copy):
    """Where the copy to `copy` is written before it is renamed into place:
    beside it (a rename stays on one file system), under a name made from a
    hash of its own, which fits whatever the length of the copy's name."""
    folder, name = os.path.split(copy)
    return os.path.join(folder, b".staging-" + hashlib.sha256(name).hexdigest()[:16].encode("ascii"))


def remove_unless_folder(path):
    try:
        if not stat.S_ISDIR(os.lstat(path).st_mode):
            os.remove(path)
    except OSError as error:
        if error.errno not in GONE:
            raise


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


def read_entries(path, separator):
    try:
        with open(path, "rb") as f:
            entries = f.read().split(separator)
    except FileNotFoundError:
        return []
    return [parsed for parsed in map(parse_entry, entries) if parsed]


def read_record(record, line_record):
    """What the last complete staging copied: [(relative path, SHA-256 it
    had)]."""
    if os.path.exists(record):
        return read_entries(record, b"\0")
    return read_entries(line_record, b"\n")


class Journal:
    """The entries of the copies this staging is about to make, each added
    before its copy begins, in one unbuffered write: once written, it outlives
    this process however that ends. Nothing is synced to the disk (that would
    slow every build that copies), so a machine that loses power may lose
    the last entries."""

    def __init__(self, path):
        self.path = path
        self.fd = None

    def add(self, digest, path):
        if self.fd is None:
            self.fd = os.open(self.path, os.O_WRONLY | os.O_APPEND | os.O_CREAT | os.O_CLOEXEC, 0o666)
        os.write(self.fd, digest + b" " + path + b"\0")

    def remove(self):
        if self.fd is not None:
            os.close(self.fd)
        try:
            os.remove(self.path)
        except FileNotFoundError:
            pass


def why_skipped(path):
    """Why the entry at `path` is not staged, for the line that names it."""
    try:
        mode = os.stat(path).st_mode
    except OSError:
        if os.path.islink(path):
            return "a link that leads nowhere, not a file or folder"
        return "gone since the data folder was listed"
    if stat.S_ISFIFO(mode):
        return "a FIFO, not a file or folder"
    if stat.S_ISSOCK(mode):
        return "a socket, not a file or folder"
    if stat.S_ISCHR(mode) or stat.S_ISBLK(mode):
        return "a device, not a file or folder"
    if stat.S_ISDIR(mode) or stat.S_ISREG(mode):
        return "changed while it was staged"
    return "not a file or folder"


def skip(path, why):
    sys.stdout.buffer.write(b"Skipped " + path + b": " + why.encode() + b"\n")
    sys.stdout.buffer.flush()


def data_files(data_dir):
    """Every file under data_dir, relative to it, in a stable order. A link
    to a folder is followed, as if the folder were there, unless it leads
    back up to a folder that holds it. Anything but files and folders is
    skipped."""
    found = []

    def walk(folder, relative, above):
        try:
            with os.scandir(folder) as scan:
                entries = sorted(scan, key=lambda entry: entry.name)
        except OSError as error:
            if error.errno not in GONE:
                raise
            skip(folder, "gone since the data folder was listed")
            return
        for entry in entries:
            path = os.path.join(relative, entry.name) if relative else entry.name
            try:
                is_dir = entry.is_dir()
                is_file = not is_dir and entry.is_file()
                identity = None
                if is_dir:
                    status = entry.stat()
                    identity = (status.st_dev, status.st_ino)
            except OSError as error:
                # A link round in a loop, or an entry gone since the listing.
                if error.errno not in GONE:
                    raise
                is_dir = is_file = False
            if is_dir:
                if identity not in above:
                    walk(entry.path, path, above | {identity})
            elif is_file:
                found.append(path)
            else:
                skip(entry.path, why_skipped(entry.path))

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


def unstage(data_dir, run_dir, path, digests):
    """Removes the copy of `path` that staging made (it holds one of the
    `digests`), and the folders that this leaves empty; keeps it when
    something else was saved over it."""
    copy = os.path.join(run_dir, path)
    if not os.path.lexists(copy):
        # Also where a staging cut short made the folders and no copy yet.
        remove_emptied_folders(data_dir, run_dir, path)
        return
    digest = sha256_of(copy)
    if digest is None:
        return
    if digest in digests:
        os.remove(copy)
        remove_emptied_folders(data_dir, run_dir, path)
    else:
        report("Kept %s: no longer in the data folder, and changed since it was staged", copy)


def report(message, path):
    sys.stdout.buffer.write(message.encode() % path + b"\n")
    sys.stdout.buffer.flush()


def stage(data_dir, run_dir, record):
    base = os.path.splitext(record)[0]
    line_record = base + b".txt"
    journal = Journal(base + b".journal")
    journalled = read_entries(journal.path, b"\0")
    staged_before = {}
    for path, digest in read_record(record, line_record) + journalled:
        staged_before.setdefault(path, set()).add(digest)
    # A staging cut short while it copied leaves the temporary file.
    for path in {path for path, _ in journalled}:
        remove_unless_folder(temporary_for(os.path.join(run_dir, path)))
    files = data_files(data_dir)
    present = set(files)

    # First what the data folder no longer has, so that a file that became a
    # folder (or the other way round) can take its place.
    for path, digests in staged_before.items():
        if path not in present:
            unstage(data_dir, run_dir, path, digests)

    os.makedirs(run_dir, exist_ok=True)
    entries = []
    for path in files:
        source = os.path.join(data_dir, path)
        copy = os.path.join(run_dir, path)
        opened = open_regular(source)
        if opened is None:
            # Gone, or no longer a file, since the data folder was listed:
            # as if it had not been there.
            skip(source, why_skipped(source))
            if path in staged_before:
                unstage(data_dir, run_dir, path, staged_before[path])
            continue
        fd, status = opened
        try:
            digest, same = hash_and_compare(fd, status, copy)
            if not same:
                journal.add(digest, path)
                os.makedirs(os.path.dirname(copy), exist_ok=True)
                temporary = temporary_for(copy)
                remove_unless_folder(temporary)
                written = copy_into(fd, status.st_mode, temporary)
                if written != digest:
                    # Changed while it was read: what the copy holds counts.
                    journal.add(written, path)
                    digest = written
                # Renamed over a link rather than what it points at, and over
                # a copy made read-only (as its source was).
                os.replace(temporary, copy)
        finally:
            os.close(fd)
        entries.append(digest + b" " + path + b"\0")

    # Written whole and then renamed, so that a staging cut short leaves the
    # last complete record.
    with open(record + b".new", "wb") as f:
        f.write(b"".join(entries))
    os.replace(record + b".new", record)
    journal.remove()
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
