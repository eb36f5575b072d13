// What the test build adds to the editor so tests can make it fail on purpose; the
// program as shipped adds nothing.
#pragma once

#include <vector>

#include "console/crash_copy.h"
#include "editor/command.h"

// In the test build with FLOWE_TEST_CRASH set, F5 crashes the program instead of showing
// the about box: "segv" by a write through a null pointer, "abort" by abort(), "overflow"
// by a stack that grows without end. Elsewhere `commands` come back as they were.
std::vector<EditorCommand> with_test_hooks(std::vector<EditorCommand> commands);

// In the test build with FLOWE_TEST_SLOW_COPY set, a crash's copy takes a second to make
// (a disk that hangs); elsewhere `writer` comes back as it was.
ImageWriter with_test_delay(ImageWriter writer);
