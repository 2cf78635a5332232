#include "kern/formate/csv_zeilen.hpp"

#include <cmath>
#include <utility>

#include "kern/grund/text.hpp"

namespace ferolith {

namespace {

constexpr std::size_t kStueck = std::size_t{1} << 20;

}  // namespace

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

void CsvZeilen::jeFrequenz(std::string_view kopf, const std::vector<FrequenzErgebnis>& frequenzen,
                           const Stueck& stueck, const Zeilen& zeilen) {
  CsvZeilen datei(kopf, stueck);
  for (const FrequenzErgebnis& f : frequenzen) {
    // Formatted once for all the frequency's rows.
    std::string mhz;
    zahlAnhaengen(mhz, f.mhz, kFrequenzStellen);
    zeilen(datei, mhz, f);
  }
  datei.ende();
}

}  // namespace ferolith
