// The jobs of AppModell. Each job does its kernel work on a worker thread of its own (kernel runs
// block for up to their time limit, so a shared pool would starve) and hands its results to the
// GUI thread, where each step is applied in one go, so no view ever sees half of a result.
//
// How a job is written (a member function of AppModell, so its steps may write private fields):
//
//   void AppModell::frequenzgangRechnen() {
//     auftraege_->starten(Auftraege::Art::gang, [modell = std::shared_ptr<const Modell>(modell_),
//                                                kern = kernWaehlen(), von = gangVon_](Auftrag& a)
//                                                {
//       // Worker thread: only what is captured above, never `this`. May block and throw.
//       auto punkte = Analyse::frequenzgang(*modell, *kern, von, ...);
//       a.anwenden([punkte = std::move(punkte)](AppModell& app) {
//         app.setGang(punkte);  // GUI thread, one step, only while the job is current
//       });
//     });
//   }
//
// - Copy everything the work needs when the job is started; the work runs on another thread.
//   The document is shared, not copied: AppModell changes it in place only while no job holds
//   it, else it changes a copy of its own.
// - `Auftrag::anwenden` posts one step; the steps of a job are applied in the order posted, and
//   only while the job is current: not superseded by a newer job of its kind (`ersetzen`, and
//   every start of a kind that keeps only its newest job) and the program not quitting.
// - `Auftrag::abgebrochen()` tells the work that nothing it posts will be applied any more: check
//   it before each further kernel run.
// - Each job has a stop token (`Auftrag::stopp()`), stopped when the job is superseded, when its
//   kind is halted (`anhalten`) and at quit. The work runs inside a `Prozess::AbbruchBereich` over
//   it: its kernel runs, those of the pieces it runs in parallel included, end at once, and any
//   further run throws `Prozess::Abgebrochen` before it starts. A superseded job thus frees the
//   machine at once instead of waiting for its kernels.
// - An exception that leaves the work ends the job; for the kinds that report failures its text
//   goes to `fehler` (when the job is current). `Prozess::Abgebrochen` is always silent: the job
//   was ended on purpose. Catch what else must stay silent yourself.
// - The running flag of the kind (`rechnetGerade`, `gueteLaeuft`, `feldLaeuft`,
//   `selbsttestLaeuft`, `gangLaeuft`) is true from `starten` until the work of every job of that
//   kind has ended, superseded ones included, and its last step has been applied. A superseded
//   job's kernel runs end at once, so the flag follows the newest job closely.
#pragma once

#include <QTimer>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace ferolith {

class AppModell;

namespace auftrag_detail {
struct Kanal;  // auftraege.cpp: what the worker threads share with the GUI thread
}

// One running job as its work sees it. Cheap to copy.
class Auftrag {
 public:
  // Nothing the job posts from now on will be applied: it has been superseded, or the program
  // quits. The work should start no further kernel run.
  bool abgebrochen() const;

  // Applies `schritt` on the GUI thread, after the steps posted before, if the job is still
  // current then. Safe from any thread.
  void anwenden(std::function<void(AppModell&)> schritt) const;

  // Stopped when the job is superseded or halted, or the program quits; its kernel runs have
  // then been ended.
  std::stop_token stopp() const { return stopp_; }

 private:
  friend class Auftraege;
  Auftrag(std::shared_ptr<auftrag_detail::Kanal> kanal, int art, std::uint64_t stempel,
          std::stop_token stopp)
      : kanal_(std::move(kanal)), art_(art), stempel_(stempel), stopp_(std::move(stopp)) {}

  std::shared_ptr<auftrag_detail::Kanal> kanal_;
  int art_;
  std::uint64_t stempel_;  // the generation of its kind the job was started in
  std::stop_token stopp_;
};

// The bookkeeping of the jobs of one AppModell. Lives on the GUI thread; every member function is
// called there.
class Auftraege {
 public:
  enum class Art {
    rechnen,       // the compute job; a new one supersedes the old; `rechnetGerade`
    guete,         // the quality test; a new one supersedes the old; `gueteLaeuft`
    gang,          // the sweep; `rechnetGerade` and `gangLaeuft`
    optimierung,   // the optimisation
    feld,          // the field map; `feldLaeuft`
    selbsttest,    // the kernel self-test; `selbsttestLaeuft`
    installation,  // the solver installation
    angaben        // what the kernel programs say of their versions; a new one supersedes the old
  };
  static constexpr int artAnzahl = 8;

  using Arbeit = std::function<void(Auftrag&)>;

  explicit Auftraege(AppModell& app);
  ~Auftraege();
  Auftraege(const Auftraege&) = delete;
  Auftraege& operator=(const Auftraege&) = delete;

  // Starts `arbeit` on a worker thread of its own; the kind's running flag is set at once.
  void starten(Art art, Arbeit arbeit);

  // Starts the work that `machen` gives after `verzoegerung`; `machen` is called on the GUI
  // thread only then, so the work copies what it needs when it starts, not at every call while
  // the user types. Superseding the kind (a further call, `starten` of a kind that keeps only its
  // newest job, `ersetzen`) cancels the wait; the job then never starts.
  void spaeterStarten(Art art, std::chrono::milliseconds verzoegerung,
                      std::function<Arbeit()> machen);

  // Every job of the kind started so far stores nothing more and its kernel runs end at once,
  // and a waiting start is cancelled.
  void ersetzen(Art art);

  // The kernel runs of every job of the kind end at once, and so does the work of those jobs
  // (a run they start throws `Prozess::Abgebrochen`); the jobs stay current, so the steps they
  // post on their way out still apply. The optimiser's "Stopp".
  void anhalten(Art art);

  // At quit: drops every result still to come, cancels waiting starts, ends every kernel run
  // under way with its process group and removes its folder, and waits for the worker threads,
  // all within the runner's grace time. No job starts afterwards.
  void beenden();

 private:
  void laufendAendern(Art art, int schritt);
  void fahnenSetzen();
  void stoppen(Art art);
  void arbeitBeendet(Art art, const std::stop_source& stopp);

  AppModell& app_;
  std::shared_ptr<auftrag_detail::Kanal> kanal_;
  std::array<int, artAnzahl> laufend_{};  // jobs of each kind whose work has not ended
  // The stop sources of those jobs.
  std::array<std::vector<std::stop_source>, artAnzahl> stopps_;
  std::array<std::unique_ptr<QTimer>, artAnzahl> wartend_;
  std::array<std::function<Arbeit()>, artAnzahl> wartendeArbeit_;
};

}  // namespace ferolith
