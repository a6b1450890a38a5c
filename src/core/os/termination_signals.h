#pragma once
// The requests to end that reach the process from outside Qt: SIGTERM, SIGHUP
// and SIGINT on POSIX (a logout, a closing terminal, Ctrl+C, a shutdown). Windows has no
// such signals; its end of session comes through Qt's session manager.

namespace pindrel::platform {

// Catches the signals from now on and gives a descriptor that becomes readable when one
// has arrived (a self-pipe: the handler only writes a byte). -1 where there is nothing to
// watch or the pipe cannot be made; the signals then keep their default action. Installs
// once; later calls give the same descriptor.
int watch_termination_signals();

// Empties the descriptor after it became readable; the number of signals taken.
int take_termination_signals(int fd);

} // namespace pindrel::platform
