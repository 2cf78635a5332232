#include "kern/formate/csv_zeilen.hpp"

#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "kern/grund/text.hpp"

namespace ferolith {

namespace {

constexpr std::size_t kStueck = std::size_t{1} << 20;

}  // namespace

CsvZeilen::CsvZeilen(Stueck stueck) : stueck_(std::move(stueck)) {}

CsvZeilen::CsvZeilen(std::string_view kopf, Stueck stueck) : stueck_(std::move(stueck)) {
  // Room for a piece and the row that fills it: the buffer is allocated once.
  puffer_.reserve(kStueck + 256);
  puffer_ += kopf;
  puffer_ += "\r\n";
}

void CsvZeilen::trennen() {
  if (!zeilenAnfang_) puffer_ += ',';
  zeilenAnfang_ = false;
}

void CsvZeilen::zahl(double wert, int stellen) {
  trennen();
  feldAnhaengen(puffer_, wert, stellen);
}

void CsvZeilen::zahl(const std::optional<double>& wert, int stellen) {
  zahl(wert.value_or(NAN), stellen);
}

void CsvZeilen::feld(std::string_view text) {
  trennen();
  puffer_ += text;
}

void CsvZeilen::zeileEnde() {
  puffer_ += "\r\n";
  zeilenAnfang_ = true;
  if (puffer_.size() < kStueck) return;
  stueck_(puffer_);
  puffer_.clear();
}

void CsvZeilen::ende() {
  if (!puffer_.empty()) stueck_(puffer_);
  puffer_.clear();
}

namespace {

// The rows of one frequency, in pieces of about `kStueck`.
using Teile = std::vector<std::string>;

// How many frequencies per thread may lie made and not yet handed on: what a slow `stueck` lets
// the memory grow by.
constexpr std::size_t kVorausJeHelfer = 4;

}  // namespace

void CsvZeilen::jeFrequenz(std::string_view kopf, const std::vector<FrequenzErgebnis>& frequenzen,
                           const Stueck& stueck, const Zeilen& zeilen, std::size_t helfer) {
  const auto zeilenVon = [&](const FrequenzErgebnis& f) {
    Teile teile;
    CsvZeilen datei([&teile](std::string_view teil) { teile.emplace_back(teil); });
    // Formatted once for all the frequency's rows.
    std::string mhz;
    zahlAnhaengen(mhz, f.mhz, kFrequenzStellen);
    zeilen(datei, mhz, f);
    datei.ende();
    return teile;
  };
  // The header and the frequencies' pieces go on gathered into pieces of at most about
  // `kStueck`, so that a file of many small frequencies is not written a few rows at a time.
  std::string puffer;
  puffer.reserve(kStueck + 256);
  puffer += kopf;
  puffer += "\r\n";
  const auto weitergeben = [&](Teile& teile) {
    for (std::string& teil : teile) {
      if (!puffer.empty() && puffer.size() + teil.size() > kStueck) {
        stueck(puffer);
        puffer.clear();
      }
      if (teil.size() >= kStueck)
        stueck(teil);
      else
        puffer += teil;
    }
  };
  const auto nacheinander = [&](std::size_t ab) {
    for (std::size_t i = ab; i < frequenzen.size(); ++i) {
      Teile teile = zeilenVon(frequenzen[i]);
      weitergeben(teile);
    }
  };

  const std::size_t n = frequenzen.size();
  const std::size_t zahl = std::min(helfer, n);
  if (zahl <= 1) {
    nacheinander(0);
  } else {
    const std::size_t voraus = zahl * kVorausJeHelfer;
    std::vector<std::optional<Teile>> fertig(n);
    std::mutex sperre;
    std::condition_variable signal;
    std::size_t naechste = 0;   // the next frequency a thread takes
    std::size_t abgegeben = 0;  // the frequencies handed on
    bool halt = false;
    std::exception_ptr fehler;
    const auto anhalten = [&] {
      {
        const std::scoped_lock lock(sperre);
        halt = true;
      }
      signal.notify_all();
    };
    const auto arbeiter = [&] {
      for (;;) {
        std::size_t i = 0;
        {
          std::unique_lock lock(sperre);
          signal.wait(lock, [&] { return halt || naechste >= n || naechste < abgegeben + voraus; });
          if (halt || naechste >= n) return;
          i = naechste++;
        }
        try {
          Teile teile = zeilenVon(frequenzen[i]);
          {
            const std::scoped_lock lock(sperre);
            fertig[i] = std::move(teile);
          }
          signal.notify_all();
        } catch (...) {
          {
            const std::scoped_lock lock(sperre);
            if (!fehler) fehler = std::current_exception();
          }
          anhalten();
          return;
        }
      }
    };
    std::size_t i = 0;
    {
      std::vector<std::jthread> threads;
      threads.reserve(zahl);
      try {
        for (std::size_t t = 0; t < zahl; ++t) threads.emplace_back(arbeiter);
      } catch (...) {
        // Those that started share out the rows; without any, the caller makes them.
      }
      try {
        for (; !threads.empty() && i < n; ++i) {
          Teile teile;
          {
            std::unique_lock lock(sperre);
            signal.wait(lock, [&] { return halt || fertig[i].has_value(); });
            if (!fertig[i]) break;
            teile = std::move(*fertig[i]);
            fertig[i].reset();
            abgegeben = i + 1;
          }
          signal.notify_all();
          weitergeben(teile);
        }
      } catch (...) {
        anhalten();
        throw;  // the threads end their frequency and join here
      }
    }
    if (fehler) std::rethrow_exception(fehler);
    nacheinander(i);
  }
  if (!puffer.empty()) stueck(puffer);
}

}  // namespace ferolith
