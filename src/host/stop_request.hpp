// A request from outside to end the program the way its own exit does:
// SIGTERM, SIGHUP, or the user's terminal going away. Nothing is done in
// the signal handler but noting the request; the waits of the host layer
// return at once from then on, so the program's loops see it and leave
// through their normal shutdown.
#pragma once

namespace host {

// From now on SIGTERM and SIGHUP (unless they are ignored) no longer end
// the program: they request a stop, and so does a terminal that hangs up.
void stop_on_termination_signals();
// True once a stop has been requested.
bool stop_requested();
// Requests a stop. Async-signal-safe.
void request_stop();
// True when the signal is one stop_on_termination_signals took over.
bool stop_handles_signal(int sig);
// Readable once a stop has been requested: polls include it to wake up.
// -1 before stop_on_termination_signals.
int stop_wake_fd();
// Back to program start: no request, the signals' former actions back. For
// tests.
void reset_stop_request();

} // namespace host
