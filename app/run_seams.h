// The places where a build of the program may reach into a run to make it fail or wait
// on purpose, handed in by the program's entry. flowe hands none: each one left null
// changes nothing, and the run holds no code of its own for them.
#pragma once

#include <vector>

#include "console/crash_copy.h"
#include "editor/command.h"

struct RunSeams {
    // Given the table of commands, the table the editor runs.
    std::vector<EditorCommand> (*commands)(std::vector<EditorCommand> commands) = nullptr;
    // Given the crash copy's image writer and its sync, the ones the copy uses; both run
    // in the crash handler, so what they give must be async-signal-safe.
    ImageWriter (*image_writer)(ImageWriter writer) = nullptr;
    FileSync (*sync)(FileSync sync) = nullptr;
    // Called as the run comes to the point named: "judged", once the hang-up copy's state
    // folder has been judged and before the copy is made in it; "temporary", once the
    // hang-up copy's temporary exists; "whole", once every byte of it is written and
    // synced, before it takes its name; "kept", once the hang-up copy has its name and
    // before the crash copy is given up; "listing", once a start has judged a state folder
    // that may hold copies and before it lists it.
    void (*hold)(const char* point) = nullptr;

    void hold_at(const char* point) const {
        if (hold) hold(point);
    }
};
