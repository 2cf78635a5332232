// Work of a job off the GUI thread. A worker thread runs the blocking part (kernel runs, the
// installation's programs); what it came to travels back to the GUI thread as one posted call,
// and that call alone touches the state. Calls posted from one thread arrive in the order they
// were posted, so a job's progress reports are applied before its final outcome.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

namespace ferolith {

// What background work came to: its value, or the description of the error it threw.
template <typename T>
using Ausgang = std::variant<T, QString>;

// Runs `schritt` on the GUI thread after everything posted before it from the calling thread.
// It is dropped when `ziel` is gone by then, so a job never writes into a released state.
template <typename Ziel, typename Schritt>
void aufGuiThread(const QPointer<Ziel>& ziel, Schritt schritt) {
  QCoreApplication* anwendung = QCoreApplication::instance();
  if (anwendung == nullptr) return;
  QMetaObject::invokeMethod(
      anwendung,
      [ziel, schritt = std::move(schritt)]() mutable {
        if (ziel) schritt();
      },
      Qt::QueuedConnection);
}

// Runs `arbeit()` on a worker thread of its own and hands its Ausgang to `fertig` on the GUI
// thread. No exception leaves the worker: an error arrives as its description.
template <typename Ziel, typename Arbeit, typename Fertig>
void imHintergrund(Ziel* ziel, Arbeit arbeit, Fertig fertig) {
  using Wert = std::invoke_result_t<Arbeit&>;
  std::thread([ziel = QPointer<Ziel>(ziel), arbeit = std::move(arbeit),
               fertig = std::move(fertig)]() mutable {
    Ausgang<Wert> ausgang{QString()};
    try {
      ausgang = arbeit();
    } catch (const std::exception& fehler) {
      ausgang = QString::fromStdString(fehler.what());
    } catch (...) {
      ausgang = QStringLiteral("Unbekannter Fehler");
    }
    aufGuiThread(ziel, [ausgang = std::move(ausgang), fertig = std::move(fertig)]() mutable {
      fertig(std::move(ausgang));
    });
  }).detach();
}

}  // namespace ferolith
