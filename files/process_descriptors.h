// The process's descriptors as a start finds them: a standard one left closed is taken
// before any file is opened, so no file of the user's ever lands behind 0, 1 or 2.
#pragma once

// Which of standard input, output and error (by number) were closed when the run began.
struct ClosedStandardDescriptors {
    bool closed[3] = {};
};

// Each standard descriptor found closed is opened on /dev/null: reads end at once, writes
// go nowhere. Where /dev/null cannot be opened (a bare chroot), a pipe's reading end with
// no writer holds the number instead: reads end at once, writes fail. Called first in
// main, before anything can open a file.
ClosedStandardDescriptors take_closed_standard_descriptors();
