// What flowe-hooked, the program the end-to-end tests run, adds to the editor so tests can
// make it fail on purpose; flowe as shipped adds nothing.
#pragma once

#include <vector>

#include "console/crash_copy.h"
#include "editor/command.h"

// In flowe-hooked with FLOWE_TEST_CRASH set, F5 crashes the program instead of showing
// the about box: "segv" by a write through a null pointer, "abort" by abort(), "overflow"
// by a stack that grows without end. Elsewhere `commands` come back as they were.
std::vector<EditorCommand> with_test_hooks(std::vector<EditorCommand> commands);

// In flowe-hooked with FLOWE_TEST_SLOW_COPY set, a crash's copy takes a second to make
// (a disk that hangs); elsewhere `writer` comes back as it was.
ImageWriter with_test_delay(ImageWriter writer);
// In flowe-hooked with FLOWE_TEST_SLOW_SYNC set to a number of milliseconds, each sync of
// a crash's copy takes that long first (a disk that is slow to sync); elsewhere `sync`
// comes back as it was.
FileSync with_test_slow_sync(FileSync sync);
// In flowe-hooked with FLOWE_TEST_HOLD set to POINT:FILE, the run makes FILE when it
// comes to the point named POINT, and waits there until FILE is gone again (ten seconds
// at most), so a test can act at that very moment. The points: "judged", once the hang-up
// copy's state folder has been judged and before the copy is made in it; "temporary", once
// the hang-up copy's temporary exists; "whole", once every byte of it is written and synced,
// before it takes its name; "kept", once the hang-up copy has its name and before
// the crash copy is given up; "listing", once a start has judged a state folder that may
// hold copies and before it lists it. Elsewhere nothing happens.
void test_hold(const char* point);
