// The bookkeeping of the jobs that AppModell runs on worker threads.
#pragma once

namespace ferolith {

class AppModell;

class Auftraege {
 public:
  explicit Auftraege(AppModell& app);
  ~Auftraege();

 private:
  AppModell& app_;
};

}  // namespace ferolith
