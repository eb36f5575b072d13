// What flowe-hooked, the program the end-to-end tests run, hands its run so tests can make
// it fail or wait on purpose; compiled into flowe-hooked alone, never into flowe.
#pragma once

#include "app/run_seams.h"

// Each seam does something only when its variable is set in the environment, and leaves
// the run as flowe has it otherwise:
// - FLOWE_TEST_CRASH: F5 crashes the program instead of showing the about box, "segv" by
//   a write through a null pointer, "abort" by abort(), "overflow" by a stack that grows
//   without end;
// - FLOWE_TEST_SLOW_COPY: a crash's copy takes a second to make (a disk that hangs);
// - FLOWE_TEST_SLOW_SYNC, a number of milliseconds: each sync of a crash's copy takes that
//   long first (a disk that is slow to sync);
// - FLOWE_TEST_HOLD, POINT:FILE: coming to the point named POINT (app/run_seams.h names
//   them), the run makes FILE and waits there until FILE is gone again (ten seconds at
//   most), so a test can act at that very moment.
extern const RunSeams TEST_SEAMS;
