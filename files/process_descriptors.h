// The process's descriptors as a start finds them: a standard one left closed is taken
// before any file is opened, so no file of the user's ever lands behind 0, 1 or 2; and the
// limit on open files is raised to what the run needs, or found too low to raise.
#pragma once

// Which of standard input, output and error (by number) were closed when the run began.
struct ClosedStandardDescriptors {
    bool closed[3] = {};
    // False when one of them could be taken neither way: the next file opened would land
    // behind it, so the run must open none.
    bool taken = true;
};

// Each standard descriptor found closed is opened on `null_device`: reads end at once,
// writes go nowhere. Where it cannot be opened (a bare chroot), a pipe's reading end with
// no writer holds the number instead: reads end at once, writes fail. Called first in
// main, before anything can open a file.
ClosedStandardDescriptors take_closed_standard_descriptors(
    const char* null_device = "/dev/null");

struct DescriptorRoom {
    bool enough = true;
    long needed = 0;  // when not enough: the count wanted, those a parent left open included
    long limit = 0;   // and the hard limit that cannot give it
};

// Makes room for `needed` descriptors in all (the standard three among them): the soft limit
// on open files is raised towards the hard one when it is lower, counting the descriptors
// a parent left open, which take room below it too. Not enough when even the hard limit
// is lower.
DescriptorRoom make_descriptor_room(long needed);
