#include "kern/analyse.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <mutex>
#include <stop_token>
#include <utility>

#include "kern/modellpruefung.hpp"
#include "kern/parallel.hpp"
#include "kern/text.hpp"

namespace ferolith {

namespace {

// One contiguous block of sweep points, computed by one kernel run.
struct Abschnitt {
  long long erster = 0;  // index of its first point
  long long anzahl = 0;  // number of points
};

std::vector<Abschnitt> abschnitte(long long n, long long parallel) {
  const long long k = parallel < 1 ? 1 : std::min(n, parallel);
  const auto groesse = static_cast<long long>(std::ceil(static_cast<double>(n) / k));
  std::vector<Abschnitt> liste;
  for (long long c = 0; c < k; ++c) {
    const long long a = c * groesse;
    const long long m = std::min(n - a, groesse);
    if (m >= 1) liste.push_back({a, m});
  }
  return liste;
}

// The chunk's FR card: linear stepping, `anzahl` frequencies from `start` MHz on.
Karte frKarte(long long anzahl, double start, double schritt) {
  return Karte("FR", {"0", formatiert("%lld", anzahl), "0", "0"},
               {Modell::zahl(start), Modell::zahl(schritt)});
}

// The document's cards as a chunk's deck holds them: without RP cards when no pattern is wanted,
// and with the chunk's FR card in place of the first FR card (the others left out), or before
// the first EX card when the document has none. Passed to the deck writer with the chunk's card
// to put in place of the first FR card, they give the deck that the pre-check judges.
std::vector<Karte> abschnittKarten(const std::vector<Karte>& karten, const Karte& fr,
                                   bool mitDiagramm) {
  std::vector<Karte> liste;
  bool ersetzt = false;
  for (const Karte& karte : karten) {
    if (!mitDiagramm && karte.typ == "RP") continue;
    if (karte.typ == "FR") {
      if (!ersetzt) liste.push_back(fr);
      ersetzt = true;
      continue;
    }
    liste.push_back(karte);
  }
  if (!ersetzt) Analyse::frequenzkarteEinsetzen(liste, fr);
  return liste;
}

// The sweep's own frequency for a point the kernel gave back at `mhz`. The chunk's deck carries
// its first frequency and step with nine digits, and the kernel returns the frequencies of the
// deck; these differ from the planned points in the last bits, and differently for every way
// of cutting the sweep into chunks. A frequency that agrees with a planned point to the deck's
// digits becomes that point; any other stays as the kernel gave it.
double geplanteFrequenz(double mhz, double von, double schritt, const Abschnitt& abschnitt) {
  const auto erster = static_cast<double>(abschnitt.erster);
  double k = schritt != 0 ? std::round((mhz - von) / schritt - erster) : 0;
  if (!(k >= 0)) k = 0;
  k = std::min(k, static_cast<double>(abschnitt.anzahl - 1));
  const double geplant = von + schritt * (erster + k);
  const double toleranz =
      1e-8 * (std::fabs(geplant) + std::fabs(schritt) * static_cast<double>(abschnitt.anzahl));
  return std::fabs(mhz - geplant) <= toleranz ? geplant : mhz;
}

std::string verbunden(const std::vector<std::string>& zeilen, const char* trenner) {
  std::string text;
  for (const std::string& zeile : zeilen) {
    if (!text.empty()) text += trenner;
    text += zeile;
  }
  return text;
}

// A run that stopped early (a rejected deck gives no frequency, one ended at the time limit
// only a part) would leave a gap in the curve without a word; it fails the sweep instead.
void vollstaendigPruefen(const NECErgebnis& ergebnis, long long erwartet, double start) {
  const auto geliefert = static_cast<long long>(ergebnis.frequenzen.size());
  if (geliefert >= erwartet) return;
  std::string text =
      formatiert("Frequenzgang: der Kern lieferte %lld von %lld Frequenzen ab %s MHz", geliefert,
                 erwartet, Modell::zahl(start).c_str());
  if (!ergebnis.warnungen.empty()) text += ": " + verbunden(ergebnis.warnungen, "; ");
  throw KernFehler(text);
}

// A complex number as JSON: {"re": ..., "im": ...}.
Json komplexJson(const Komplex& z) { return Json::Objekt{{"re", z.re}, {"im", z.im}}; }
Komplex komplexAusJson(const Json& json) { return {json.zahlFeld("re"), json.zahlFeld("im")}; }

}  // namespace

Json Frequenzpunkt::json() const {
  Json json = Json::Objekt{{"mhz", mhz}};
  if (impedanz) json.setzen("impedanz", komplexJson(*impedanz));
  for (const auto& [name, wert] :
       {std::pair{"swr", swr}, {"gewinn", gewinn}, {"vorRueck", vorRueck}})
    if (wert) json.setzen(name, *wert);
  return json;
}

Frequenzpunkt Frequenzpunkt::ausJson(const Json& json) {
  Frequenzpunkt p;
  p.mhz = json.zahlFeld("mhz");
  if (const Json* z = json.feld("impedanz")) p.impedanz = komplexAusJson(*z);
  p.swr = json.zahlFeldWennDa("swr");
  p.gewinn = json.zahlFeldWennDa("gewinn");
  p.vorRueck = json.zahlFeldWennDa("vorRueck");
  return p;
}

Frequenzpunkt Analyse::punkt(const FrequenzErgebnis& f, double z0) {
  Frequenzpunkt p;
  p.mhz = f.mhz;
  p.impedanz = f.impedanz;
  p.swr = f.swr(z0);
  if (const auto richtung = f.maxGewinn()) p.gewinn = richtung->gesamt;
  p.vorRueck = f.vorRueck();
  return p;
}

const Frequenzpunkt* Analyse::swrMinimum(const std::vector<Frequenzpunkt>& gang) {
  const Frequenzpunkt* minimum = nullptr;
  for (const Frequenzpunkt& p : gang) {
    if (p.swr && (!minimum || *p.swr < *minimum->swr)) minimum = &p;
  }
  return minimum;
}

void Analyse::frequenzkarteEinsetzen(std::vector<Karte>& karten, const Karte& fr) {
  karten.insert(
      std::find_if(karten.begin(), karten.end(), [](const Karte& k) { return k.typ == "EX"; }), fr);
}

std::vector<Frequenzpunkt> Analyse::frequenzgang(const Modell& modell, const Rechenkern& kern,
                                                 double von, double bis, long long punkte,
                                                 bool mitDiagramm, long long parallel) {
  std::vector<Frequenzpunkt> gang;
  for (const FrequenzErgebnis& f :
       frequenzErgebnisse(modell, kern, von, bis, punkte, mitDiagramm, parallel))
    gang.push_back(punkt(f, modell.z0));
  return gang;
}

std::vector<FrequenzErgebnis> Analyse::frequenzErgebnisse(const Modell& modell,
                                                          const Rechenkern& kern, double von,
                                                          double bis, long long punkte,
                                                          bool mitDiagramm, long long parallel,
                                                          const Fortschritt& fortschritt) {
  const long long n = std::max(punkte, 2LL);
  const double schritt = (bis - von) / static_cast<double>(n - 1);
  const auto plan = abschnitte(n, parallel);

  // Every chunk's deck is written and checked before the first run: a chunk the pre-check
  // refuses would fail the sweep anyway, after the others had taken their time for nothing.
  Modellpruefung::Lauf lauf;
  lauf.zeitlimit = kern.zeitlimit();
  lauf.frequenzen = "Punkte im Frequenzgang";
  // The chunks run at once, so each must fit into the temporary folder beside the others.
  std::vector<Modell> kopien;
  std::vector<Modellpruefung::Aufwand> aufwaende;
  std::vector<std::string> decks;
  for (const Abschnitt abschnitt : plan) {
    const Karte fr =
        frKarte(abschnitt.anzahl, von + schritt * static_cast<double>(abschnitt.erster), schritt);
    Modell& kopie = kopien.emplace_back(modell);
    kopie.karten = abschnittKarten(modell.karten, fr, mitDiagramm);
    decks.push_back(kopie.deck({}, fr, false));
    aufwaende.push_back(Modellpruefung::aufwand(kopie).value_or(Modellpruefung::Aufwand{}));
  }
  // One kernel process per processor at most, whatever the caller asked for.
  const auto gleichzeitig = std::min(plan.size(), prozessorAnzahl());
  for (std::size_t i = 0; i < kopien.size(); ++i) {
    // Beside a chunk run at most as many others as may run at once, the largest at worst.
    lauf.daneben = aufwaende;
    lauf.daneben.erase(lauf.daneben.begin() + static_cast<std::ptrdiff_t>(i));
    std::sort(lauf.daneben.begin(), lauf.daneben.end(),
              [](const auto& a, const auto& b) { return a.ausgabeBytes > b.ausgabeBytes; });
    lauf.daneben.resize(std::min(lauf.daneben.size(), gleichzeitig - 1));
    if (const auto meldung = Modellpruefung::vorpruefen(kopien[i], lauf))
      throw KernFehler(*meldung);
  }

  std::mutex meldeSperre;
  long long fertig = 0;
  std::vector<std::function<std::vector<FrequenzErgebnis>(std::stop_token)>> aufgaben;
  for (std::size_t i = 0; i < plan.size(); ++i)
    aufgaben.push_back([&, abschnitt = plan[i], deck = decks[i]](std::stop_token) {
      NECErgebnis ergebnis = ganzRechnen(kern, deck);
      vollstaendigPruefen(ergebnis, abschnitt.anzahl,
                          von + schritt * static_cast<double>(abschnitt.erster));
      for (FrequenzErgebnis& f : ergebnis.frequenzen) {
        f.mhz = geplanteFrequenz(f.mhz, von, schritt, abschnitt);
        f.segmente = {};
        f.nahfeldE = {};
        f.nahfeldH = {};
      }
      if (fortschritt) {
        const std::scoped_lock sperre(meldeSperre);
        fertig += abschnitt.anzahl;
        fortschritt(fertig, n);
      }
      return std::move(ergebnis.frequenzen);
    });

  std::vector<FrequenzErgebnis> alle;
  for (auto& liste : parallelAusfuehren(aufgaben, gleichzeitig))
    alle.insert(alle.end(), std::make_move_iterator(liste.begin()),
                std::make_move_iterator(liste.end()));
  std::stable_sort(
      alle.begin(), alle.end(),
      [](const FrequenzErgebnis& a, const FrequenzErgebnis& b) { return a.mhz < b.mhz; });
  return alle;
}

}  // namespace ferolith
