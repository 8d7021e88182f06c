"""A program on a terminal of its own, typed into and read until a mark:
how the completion sweep and the TAB benchmark drive interactive shells."""

import os
import pty
import select
import shutil
import time

# What a shell prints when it is done with the keys it was sent; never part
# of a line typed into it, which writes it as MARK_ESCAPED.
MARK = "\x1e\x1e"
MARK_ESCAPED = "\\036\\036"
SHELLS = {shell: shutil.which(shell) or shell for shell in ("bash", "zsh", "fish")}


class Terminal:
    """A program on a terminal of its own, read until a mark."""

    def __init__(self, argv, env, cwd):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            os.execve(argv[0], argv, env)
        self.seen = b""

    def send(self, text):
        data = text.encode()
        while data:
            written = os.write(self.fd, data[:512])
            data = data[written:]

    def wait_for(self, mark, timeout=20):
        """What came before MARK; None if it did not come in time."""
        deadline = time.monotonic() + timeout
        mark = mark.encode()
        while mark not in self.seen:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                return None
            try:
                self.seen += os.read(self.fd, 65536)
            except OSError:
                return None
        before, _, self.seen = self.seen.partition(mark)
        return before.decode(errors="replace")

    def close(self):
        os.close(self.fd)
        os.waitpid(self.pid, 0)
