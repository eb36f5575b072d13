// A save's rename watch that runs a test's own function: to look at the finished file, act
// at that very moment, or refuse the rename.
#pragma once

#include <functional>
#include <utility>

#include "files/replace_file.h"

namespace test_support {

class RenameCall final : public RenameWatch {
  public:
    explicit RenameCall(std::function<bool(int fd)> call) : call_(std::move(call)) {}
    bool before_rename(int fd) override { return call_(fd); }

  private:
    std::function<bool(int fd)> call_;
};

}  // namespace test_support
