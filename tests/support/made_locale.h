// A locale made with localedef in a scratch folder of its own, for LOCPATH, so a test runs
// in a real locale whatever the machine has installed. A test that needs one fails, and
// says what to install, when it cannot be made: passing without it would prove nothing.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/files.h"

namespace test_support {

class MadeLocale {
  public:
    // `source` and `charmap` as localedef's -i and -f take them (fr_CA, UTF-8); the locale
    // is named source.charmap.
    MadeLocale(const std::string& source, const std::string& charmap)
        : name_(source + "." + charmap) {
        const std::string command = "localedef -i " + source + " -f " + charmap + " '" +
                                    dir_.file(name_) + "' </dev/null >/dev/null 2>&1";
        made_ = std::system(command.c_str()) == 0;
    }

    bool made() const { return made_; }
    const std::string& name() const { return name_; }
    const std::string& folder() const { return dir_.path(); }  // for LOCPATH
    std::string cannot_make() const {
        return "localedef could not make " + name_ +
               ": the locales package is needed (scripts/deps.sh test installs it as root)";
    }

  private:
    TempDir dir_;
    std::string name_;
    bool made_ = false;
};

}  // namespace test_support
