#pragma once
// The configuration of the process: the few settings fixed when a program
// starts and read everywhere below it, instead of being handed through
// every call. Each is set by the program's main (or a test's set-up) before
// any session exists, and none changes while a session runs:
//   - the number and date conventions, formatSettings() (FormatSettings.h):
//     the system's, taken by the window at start and by pimctl at first use;
//     tests pin them;
//   - the program folder, programFolder() (DataPath.h), below which every
//     kept file lives; a batch worker points it at --out, tests at a
//     temporary folder;
//   - the trace folder, traceFolder() (DataPath.h): the current folder in
//     the window, --trace or the data folder in pimctl.
// Nothing else is the process's. A session's state lives in its
// DeviceSession; the waiter and the imitator of a link belong to whoever
// owns the link (the window, a pimctl run, a test) and are handed to its
// engine; the operator's dialogs belong to the window. A batch reading runs
// each calculator in a pimctl process of its own, so the settings above are
// per calculator there.

#include "base/DataPath.h"
#include "base/FormatSettings.h"
