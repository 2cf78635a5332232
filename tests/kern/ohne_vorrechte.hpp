// File permissions as an ordinary user meets them, for the core and application tests that must
// show a refusal also where the tests run as root (as in a fresh container), who may create a
// file in any folder.
#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

namespace ferolith::test {

// While a value lives, the file permissions of this thread are checked as for the user and group
// nobody (65534) when the process runs as root: root's file system identity, and with it the
// right to pass over permissions, is set aside (setfsuid). An ordinary user needs no change.
// access(2) still answers for the real user, root.
class OhneVorrechte {
 public:
  OhneVorrechte() {
    if (::geteuid() != 0) return;
    ::setfsgid(niemand);
    ::setfsuid(niemand);
    gewechselt_ = true;
  }
  ~OhneVorrechte() {
    if (!gewechselt_) return;
    ::setfsuid(0);
    ::setfsgid(0);
  }
  OhneVorrechte(const OhneVorrechte&) = delete;
  OhneVorrechte& operator=(const OhneVorrechte&) = delete;

  // Whether permissions now bind: false where the system did not let root set them aside (no
  // nobody in a user namespace), and a test of a refusal cannot be made.
  bool wirksam() const {
    // setfsuid answers with the identity before the call; -1 is no identity, so nothing changes.
    return !gewechselt_ || static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) == niemand;
  }

 private:
  static constexpr uid_t niemand = 65534;
  bool gewechselt_ = false;
};

}  // namespace ferolith::test
