// The job machinery: worker threads, steps posted to the GUI thread, generations per kind that
// tell a superseded job from the current one, running flags counted per kind, and the quit path.
#include "zustand/auftraege.hpp"

#include <QMetaObject>
#include <QString>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "kern/lauf/prozess.hpp"
#include "zustand/app_modell.hpp"
#include "zustand/dateien.hpp"

namespace ferolith {

namespace auftrag_detail {

// Shared by the GUI thread and every worker thread of one AppModell; outlives it while workers
// still run.
struct Kanal {
  std::mutex sperre;
  std::condition_variable threadEnde;
  AppModell* app = nullptr;  // cleared when the state goes away; guarded by `sperre`
  int threads = 0;           // worker threads not yet ended; guarded by `sperre`

  // The generation of each kind: a job is current while its stamp equals it.
  std::array<std::atomic<std::uint64_t>, Auftraege::artAnzahl> generation{};
  std::atomic<bool> beendet{false};

  bool aktuell(int art, std::uint64_t stempel) const {
    return !beendet.load() && generation[static_cast<std::size_t>(art)].load() == stempel;
  }

  // Queued to the GUI thread under the lock, so the state cannot go away between the test and
  // the post; a post to a state that is gone is dropped by Qt with the object.
  void posten(std::function<void(AppModell&)> schritt) {
    const std::scoped_lock halten(sperre);
    if (app == nullptr) return;
    AppModell* ziel = app;
    QMetaObject::invokeMethod(
        ziel, [ziel, schritt = std::move(schritt)] { schritt(*ziel); }, Qt::QueuedConnection);
  }
};

}  // namespace auftrag_detail

namespace {

using auftrag_detail::Kanal;

std::size_t index(Auftraege::Art art) { return static_cast<std::size_t>(art); }

// The kinds of which only the newest job counts.
bool nurNeuester(Auftraege::Art art) {
  using A = Auftraege::Art;
  return art == A::rechnen || art == A::guete || art == A::angaben;
}

// The kinds whose failure the user reads in `fehler`; the quality test stays silent, the
// self-test never fails and the installation reports in its own text.
bool meldetFehler(Auftraege::Art art) {
  using A = Auftraege::Art;
  return art == A::rechnen || art == A::gang || art == A::optimierung || art == A::feld;
}

QString fehlerText(std::exception_ptr fehler) {
  try {
    std::rethrow_exception(fehler);
  } catch (const std::exception& e) {
    return fehlerMeldung(e);
  } catch (...) {
    return QStringLiteral("Unbekannter Fehler");
  }
}

}  // namespace

bool Auftrag::abgebrochen() const { return !kanal_->aktuell(art_, stempel_); }

void Auftrag::anwenden(std::function<void(AppModell&)> schritt) const {
  kanal_->posten([kanal = kanal_, art = art_, stempel = stempel_,
                  schritt = std::move(schritt)](AppModell& app) {
    if (kanal->aktuell(art, stempel)) schritt(app);
  });
}

Auftraege::Auftraege(AppModell& app) : app_(app), kanal_(std::make_shared<Kanal>()) {
  kanal_->app = &app;
}

Auftraege::~Auftraege() {
  // Whatever the jobs would still deliver has nowhere to go: their kernel runs end now.
  for (std::size_t art = 0; art < stopps_.size(); ++art) stoppen(static_cast<Art>(art));
  const std::scoped_lock halten(kanal_->sperre);
  kanal_->app = nullptr;
}

void Auftraege::starten(Art art, Arbeit arbeit) {
  if (kanal_->beendet.load()) return;
  if (nurNeuester(art)) ersetzen(art);
  const std::stop_source stopp;
  Auftrag auftrag(kanal_, static_cast<int>(art), kanal_->generation[index(art)].load(),
                  stopp.get_token());
  stopps_[index(art)].push_back(stopp);
  laufendAendern(art, +1);
  {
    const std::scoped_lock halten(kanal_->sperre);
    ++kanal_->threads;
  }
  auto lauf = [auftrag, art, stopp, arbeit = std::move(arbeit)]() mutable {
    try {
      const Prozess::AbbruchBereich bereich(auftrag.stopp());
      arbeit(auftrag);
    } catch (const Prozess::Abgebrochen&) {
      // Superseded, halted or quitting: the job was ended on purpose, which needs no word.
    } catch (...) {
      if (meldetFehler(art)) {
        auftrag.anwenden(
            [text = fehlerText(std::current_exception())](AppModell& app) { app.setFehler(text); });
      }
    }
    // The flag goes down after the job's last step, whether or not that step was applied.
    Kanal& kanal = *auftrag.kanal_;
    kanal.posten([art, stopp](AppModell& app) { app.auftraege_->arbeitBeendet(art, stopp); });
    const std::scoped_lock halten(kanal.sperre);
    --kanal.threads;
    kanal.threadEnde.notify_all();
  };
  try {
    std::thread(std::move(lauf)).detach();
  } catch (const std::system_error& fehler) {
    // No thread to be had: the job never ran, and says so where its kind reports.
    {
      const std::scoped_lock halten(kanal_->sperre);
      --kanal_->threads;
    }
    arbeitBeendet(art, stopp);
    if (meldetFehler(art)) app_.setFehler(fehlerMeldung(fehler));
  }
}

void Auftraege::spaeterStarten(Art art, std::chrono::milliseconds verzoegerung,
                               std::function<Arbeit()> machen) {
  if (kanal_->beendet.load()) return;
  ersetzen(art);
  auto& uhr = wartend_[index(art)];
  if (!uhr) {
    uhr = std::make_unique<QTimer>();
    uhr->setSingleShot(true);
    QObject::connect(uhr.get(), &QTimer::timeout, &app_, [this, art] {
      if (const auto machen = std::exchange(wartendeArbeit_[index(art)], {}))
        starten(art, machen());
    });
  }
  wartendeArbeit_[index(art)] = std::move(machen);
  uhr->start(verzoegerung);
}

void Auftraege::ersetzen(Art art) {
  // The generation first: the work that sees its runs end already finds itself superseded.
  ++kanal_->generation[index(art)];
  if (wartend_[index(art)]) wartend_[index(art)]->stop();
  wartendeArbeit_[index(art)] = {};
  stoppen(art);
}

void Auftraege::anhalten(Art art) { stoppen(art); }

void Auftraege::stoppen(Art art) {
  for (std::stop_source& stopp : stopps_[index(art)]) stopp.request_stop();
}

void Auftraege::arbeitBeendet(Art art, const std::stop_source& stopp) {
  std::erase(stopps_[index(art)], stopp);
  laufendAendern(art, -1);
}

void Auftraege::beenden() {
  const auto ende = std::chrono::steady_clock::now() + Prozess::nachfrist;
  kanal_->beendet = true;
  for (std::size_t art = 0; art < wartend_.size(); ++art) {
    if (wartend_[art]) wartend_[art]->stop();
    wartendeArbeit_[art] = {};
    stoppen(static_cast<Art>(art));
  }
  Prozess::alleBeenden();
  std::unique_lock halten(kanal_->sperre);
  kanal_->threadEnde.wait_until(halten, ende, [this] { return kanal_->threads == 0; });
}

void AppModell::beenden() { auftraege_->beenden(); }

void Auftraege::laufendAendern(Art art, int schritt) {
  laufend_[index(art)] += schritt;
  fahnenSetzen();
}

void Auftraege::fahnenSetzen() {
  const auto laeuft = [this](Art art) { return laufend_[index(art)] > 0; };
  app_.setRechnetGerade(laeuft(Art::rechnen) || laeuft(Art::gang));
  app_.setGangLaeuft(laeuft(Art::gang));
  app_.setGueteLaeuft(laeuft(Art::guete));
  app_.setFeldLaeuft(laeuft(Art::feld));
  app_.setSelbsttestLaeuft(laeuft(Art::selbsttest));
}

}  // namespace ferolith
