// The test program's own renameat2, unlinkat and unlink in front of the C library's: a
// test runs an outside program's step at the very moment the code under test is about to
// change a name, so a race that lasts microseconds happens every time.
#pragma once

#include <functional>

namespace test_support {

// A change of names the code under test is about to make: which one it is (1 for the first
// held), the call's name, the name it takes away (renameat2's first, unlink's only one)
// and, for renameat2, the new one and its flags.
struct NameChange {
    int number;
    const char* call;
    const char* from;
    const char* to;  // nullptr for unlink and unlinkat
    unsigned int flags;
};

// While it lives, `before` runs ahead of each such call (not of its own), and the call
// then goes ahead as the code made it.
class HeldNames {
  public:
    explicit HeldNames(std::function<void(const NameChange&)> before);
    ~HeldNames();
    HeldNames(const HeldNames&) = delete;
    HeldNames& operator=(const HeldNames&) = delete;
    // How many calls were held so far.
    int calls() const;
};

}  // namespace test_support
