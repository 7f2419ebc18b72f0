// A resize of the user's terminal arrives as SIGWINCH, which curses turns
// into KEY_RESIZE at its next read. A signal that comes between a read
// that found nothing and the poll after it would wait for the next key, so
// the handler also puts a byte in a pipe the key waits poll.
#pragma once

namespace host {

// Takes over SIGWINCH from curses (its handler still runs first). Called
// once curses is set up.
void resize_wake_install();
// Gives SIGWINCH back to its former handler and closes the pipe.
void resize_wake_remove();
// Readable after a resize not yet read; -1 when not installed.
int resize_wake_fd();
// Empties the pipe. Called just before curses is read, so a resize after
// it leaves a byte for the next poll.
void resize_wake_drain();

} // namespace host
