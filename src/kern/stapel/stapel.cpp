// The run without a window. Everything the command line gets wrong is found before a kernel
// starts, and so is an output that could not be written for want of its folder: a script learns
// of its mistake at once, not after minutes of computing.
#include "kern/stapel/stapel.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ostream>
#include <string_view>
#include <system_error>

#include "kern/analysen/analyse.hpp"
#include "kern/analysen/messvergleich.hpp"
#include "kern/ausgabe/nec2_ablauf.hpp"
#include "kern/formate/exportdatei.hpp"
#include "kern/formate/touchstone.hpp"
#include "kern/grund/datei.hpp"
#include "kern/grund/text.hpp"
#include "kern/grund/zeichen.hpp"
#include "kern/lauf/kernliste.hpp"
#include "kern/lauf/nec2c_kern.hpp"
#include "kern/lauf/parallel.hpp"
#include "kern/modell/beispiele.hpp"
#include "kern/stapel/programmoptionen.hpp"

namespace ferolith::Stapel {

namespace {

using Programmoptionen::Geltung;

std::string genannt(const std::string& text) { return "„" + text + "“"; }

// Why the deck gives a file nothing, judged by the tables nec2c prints for it ("Das Deck
// rechnet kein Nahfeld (keine NE- oder NH-Karte)"); empty when it gives it.
using Fehlt = std::string_view (*)(const Nec2Ablauf::Ablauf& ablauf);

// One output file of the run, with the option that names it and what it holds; `fehlt` is
// null for a file that every deck gives something for.
struct Ausgabe {
  const char* option;
  const std::optional<std::filesystem::path>& pfad;
  Exportdatei::Art art;
  Fehlt fehlt = nullptr;
};

std::vector<Ausgabe> ausgaben(const Auftrag& auftrag) {
  return {
      {"--csv", auftrag.csv, Exportdatei::Art::frequenzgang},
      {"--s1p", auftrag.s1p, Exportdatei::Art::touchstone},
      {"--diagramm-csv", auftrag.diagrammCsv, Exportdatei::Art::diagramm},
      {"--stroeme-csv", auftrag.stroemeCsv, Exportdatei::Art::stroeme,
       [](const Nec2Ablauf::Ablauf& ablauf) {
         return ablauf.keineStroeme ? "Das Deck druckt keine Ströme (PT -1)" : std::string_view();
       }},
      {"--nahfeld-csv", auftrag.nahfeldCsv, Exportdatei::Art::nahfeld,
       [](const Nec2Ablauf::Ablauf& ablauf) {
         return ablauf.nahfelder.empty() ? "Das Deck rechnet kein Nahfeld (keine NE- oder NH-Karte)"
                                         : std::string_view();
       }}};
}

double z0Lesen(const std::string& wert) {
  const auto z0 = zahlLesen(wert);
  if (!z0 || !std::isfinite(*z0) || *z0 <= 0)
    throw Aufruffehler("--z0 " + genannt(wert) +
                       " ist keine Impedanz: verlangt ist eine positive Zahl in Ohm, etwa 50.");
  return *z0;
}

Bereich bereichLesen(const std::string& wert) {
  const std::string falsch = "--bereich " + genannt(wert) + " ";
  std::vector<std::string> teile;
  std::size_t anfang = 0;
  for (std::size_t stelle; (stelle = wert.find(':', anfang)) != std::string::npos;
       anfang = stelle + 1)
    teile.push_back(wert.substr(anfang, stelle - anfang));
  teile.push_back(wert.substr(anfang));
  const auto von = teile.size() == 3 ? zahlLesen(teile[0]) : std::nullopt;
  const auto bis = teile.size() == 3 ? zahlLesen(teile[1]) : std::nullopt;
  const auto punkte = teile.size() == 3 ? ganzzahlLesen(teile[2]) : std::nullopt;
  if (!von || !bis || !punkte || !std::isfinite(*von) || !std::isfinite(*bis))
    throw Aufruffehler(falsch +
                       "hat nicht die Form VON:BIS:PUNKTE aus drei Zahlen, etwa 13.8:14.6:41.");
  if (*von <= 0) throw Aufruffehler(falsch + "beginnt nicht über 0 MHz.");
  if (*von >= *bis) throw Aufruffehler(falsch + "endet nicht über seinem Anfang: VON < BIS.");
  if (*punkte < 1) throw Aufruffehler(falsch + "hat weniger als einen Punkt.");
  return {*von, *bis, *punkte};
}

// Two outputs (or an output and the deck or the measurement) that are one file would overwrite
// each other.
void verschiedenPruefen(const Auftrag& auftrag) {
  std::vector<std::pair<std::string, std::filesystem::path>> dateien;
  if (auftrag.datei) dateien.emplace_back("--datei", *auftrag.datei);
  if (auftrag.messung) dateien.emplace_back("--messung", *auftrag.messung);
  for (const Ausgabe& a : ausgaben(auftrag))
    if (a.pfad) dateien.emplace_back(a.option, *a.pfad);
  for (std::size_t i = 0; i < dateien.size(); ++i) {
    for (std::size_t j = i + 1; j < dateien.size(); ++j) {
      std::error_code fehler;
      // A link, "./" or ".." names the same file as its target.
      const auto a =
          std::filesystem::weakly_canonical(std::filesystem::absolute(dateien[i].second), fehler);
      const auto b =
          std::filesystem::weakly_canonical(std::filesystem::absolute(dateien[j].second), fehler);
      if (a == b)
        throw Aufruffehler(dateien[i].first + " und " + dateien[j].first +
                           " nennen dieselbe Datei " + genannt(dateien[j].second.string()) + ".");
    }
  }
}

void wertSetzen(Auftrag& auftrag, const std::string& name, const std::string& wert) {
  if (name == "--kern") auftrag.kern = wert;
  if (name == "--datei") auftrag.datei = wert;
  if (name == "--beispiel") auftrag.beispiel = wert;
  if (name == "--bereich") auftrag.bereich = bereichLesen(wert);
  if (name == "--z0") auftrag.z0 = z0Lesen(wert);
  if (name == "--csv") auftrag.csv = wert;
  if (name == "--s1p") auftrag.s1p = wert;
  if (name == "--diagramm-csv") auftrag.diagrammCsv = wert;
  if (name == "--stroeme-csv") auftrag.stroemeCsv = wert;
  if (name == "--nahfeld-csv") auftrag.nahfeldCsv = wert;
  if (name == "--messung") auftrag.messung = wert;
}

Modell modellVon(const Auftrag& auftrag) {
  if (auftrag.datei) {
    std::string text;
    if (const auto grund = Datei::deckLesen(*auftrag.datei, text))
      throw std::runtime_error(genannt(*auftrag.datei) +
                               " konnte nicht geöffnet werden: " + *grund + ".");
    return Modell::lesen(text, Datei::dokumentName(*auftrag.datei));
  }
  if (!auftrag.beispiel) return Beispiele::yagi();
  const std::string gesucht = Zeichen::klein(*auftrag.beispiel);
  std::string namen;
  for (const Beispiele::Eintrag& eintrag : Beispiele::alle()) {
    if (!gesucht.empty() && Zeichen::klein(eintrag.name).find(gesucht) != std::string::npos)
      return eintrag.modell();
    namen += (namen.empty() ? "" : "; ") + eintrag.name;
  }
  throw Aufruffehler("Kein Beispiel passt zu " + genannt(*auftrag.beispiel) +
                     " (--beispiel). Beispiele: " + namen + ".");
}

RechenkernZeiger kernVon(const Auftrag& auftrag) {
  const std::string kennung = auftrag.kern.value_or("nec2c");
  std::string bekannt;
  for (const RechenkernZeiger& kern : Kernliste::kerne()) {
    bekannt += (bekannt.empty() ? "" : ", ") + kern->kennung();
    if (kern->kennung() != kennung) continue;
    // nec2c says itself when its program is missing.
    if (!kern->verfuegbar() && kennung != Nec2cKern().kennung())
      throw std::runtime_error("Rechenkern " + genannt(kennung) +
                               " (--kern) ist nicht installiert.");
    return kern;
  }
  throw Aufruffehler("Rechenkern " + genannt(kennung) + " (--kern) gibt es nicht; bekannt sind " +
                     bekannt + ".");
}

// An output whose folder is missing or write-protected, or that the deck gives nothing for,
// would fail only after the run.
void ausgabenPruefen(const Auftrag& auftrag, const Modell& modell) {
  const std::vector<Ausgabe> liste = ausgaben(auftrag);
  std::optional<Nec2Ablauf::Ablauf> ablauf;
  // The deck is written only when a file asks: a deck of many wires takes its time.
  if (std::any_of(liste.begin(), liste.end(), [](const Ausgabe& a) { return a.pfad && a.fehlt; })) {
    try {
      ablauf = Nec2Ablauf::ablauf(Nec2Ablauf::karten(modell.deck()));
    } catch (const std::exception&) {
      // A deck that cannot be written is the pre-check's to refuse, with its own message.
    }
  }
  for (const Ausgabe& a : liste) {
    if (!a.pfad) continue;
    const std::string_view fehlt = a.fehlt && ablauf ? a.fehlt(*ablauf) : "";
    if (!fehlt.empty())
      throw std::runtime_error(std::string(fehlt) + ": " + genannt(a.pfad->string()) +
                               " wird nicht geschrieben.");
    const std::filesystem::path ordner =
        a.pfad->parent_path().empty() ? std::filesystem::path(".") : a.pfad->parent_path();
    const std::string vorn = genannt(a.pfad->string()) + " (" + a.option + ") kann nicht ";
    std::error_code fehler;
    if (!std::filesystem::is_directory(ordner, fehler))
      throw std::runtime_error(vorn + "geschrieben werden: der Ordner " + genannt(ordner.string()) +
                               " fehlt.");
    if (::access(ordner.c_str(), W_OK) != 0)
      throw std::runtime_error(vorn + "geschrieben werden: " + Datei::systemGrund(errno) + ".");
  }
}

// The deck's own frequencies, as the window computes them, in parallel chunks where the deck
// allows.
std::vector<FrequenzErgebnis> deckRechnen(const Modell& modell, const Rechenkern& kern,
                                          const Fortschritt& fortschritt) {
  return Analyse::deckErgebnisse(modell, kern, static_cast<long long>(prozessorAnzahl()),
                                 fortschritt);
}

std::vector<FrequenzErgebnis> bereichRechnen(const Modell& modell, const Rechenkern& kern,
                                             const Bereich& bereich,
                                             const Fortschritt& fortschritt) {
  if (bereich.punkte == 1) {
    // One frequency is no sweep: the deck runs once with its FR card in place of the others.
    Modell einzeln = modell;
    std::erase_if(einzeln.karten, [](const Karte& k) { return k.typ == "FR"; });
    Analyse::frequenzkarteEinsetzen(
        einzeln.karten, Karte("FR", {"0", "1", "0", "0"}, {Modell::zahl(bereich.von), "0"}));
    return deckRechnen(einzeln, kern, fortschritt);
  }
  return Analyse::frequenzErgebnisse(modell, kern, bereich.von, bereich.bis, bereich.punkte, true,
                                     static_cast<long long>(prozessorAnzahl()), fortschritt);
}

// A figure of the table, `breite` wide with `stellen` decimals, or "-" where there is none.
std::string spalte(int breite, int stellen, const std::optional<double>& wert) {
  return wert ? lesbarFormatiert("%*.*f", breite, stellen, *wert) : formatiert("%*s", breite, "-");
}

}  // namespace

Auftrag lesen(const std::vector<std::string>& argumente) {
  Auftrag auftrag;
  std::vector<std::string> gesehen;
  std::optional<std::string> dokument;
  for (std::size_t i = 1; i < argumente.size(); ++i) {
    const std::string& argument = argumente[i];
    const Programmoptionen::Option* option = Programmoptionen::finden(argument);
    // A plain argument is the deck, as the window opens one ("ferolith --stapel antenne.nec").
    if (option == nullptr && !argument.empty() && argument.front() != '-') {
      if (dokument)
        throw Aufruffehler("Zweite Datei " + genannt(argument) + " neben " + genannt(*dokument) +
                           ": gerechnet wird ein Deck je Lauf.");
      dokument = argument;
      continue;
    }
    if (option == nullptr)
      throw Aufruffehler("Unbekanntes Argument " + genannt(argument) +
                         ". Alle Optionen zeigt ferolith --hilfe.");
    if (std::find(gesehen.begin(), gesehen.end(), argument) != gesehen.end())
      throw Aufruffehler(argument + " ist zweimal angegeben.");
    gesehen.push_back(argument);
    std::optional<std::string> wert;
    if (!option->wert.empty()) {
      if (i + 1 >= argumente.size() || Programmoptionen::finden(argumente[i + 1]) != nullptr)
        throw Aufruffehler(argument + " ohne Wert: verlangt ist " + argument + " " +
                           std::string(option->wert) + ".");
      wert = argumente[++i];
    }
    if (option->geltung == Geltung::fenster) {
      auftrag.uebergangen.push_back(argument + (wert ? " " + *wert : "") +
                                    " gilt nur im Fenster und wird übergangen.");
      continue;
    }
    if (wert) wertSetzen(auftrag, argument, *wert);
  }
  if (dokument && auftrag.datei)
    throw Aufruffehler("Datei " + genannt(*dokument) + " neben --datei " + genannt(*auftrag.datei) +
                       ": gerechnet wird ein Deck je Lauf.");
  if (dokument) auftrag.datei = dokument;
  verschiedenPruefen(auftrag);
  if (auftrag.bereich && (auftrag.stroemeCsv || auftrag.nahfeldCsv))
    throw Aufruffehler(std::string(auftrag.stroemeCsv ? "--stroeme-csv" : "--nahfeld-csv") +
                       " neben --bereich: ein Frequenzgang behält weder Ströme noch Nahfelder; "
                       "ohne --bereich rechnet der Lauf die Frequenzen der FR-Karte des Decks.");
  return auftrag;
}

Lauf rechnen(const Auftrag& auftrag, const Fortschritt& fortschritt) {
  Modell modell = modellVon(auftrag);
  const RechenkernZeiger kern = kernVon(auftrag);
  if (auftrag.z0) modell.z0 = *auftrag.z0;
  ausgabenPruefen(auftrag, modell);
  Lauf lauf;
  if (auftrag.messung) lauf.messung = Touchstone::lesen(*auftrag.messung);
  lauf.z0 = modell.z0;
  lauf.deck = modell.name;
  lauf.kern = kern->name();
  lauf.frequenzen = auftrag.bereich ? bereichRechnen(modell, *kern, *auftrag.bereich, fortschritt)
                                    : deckRechnen(modell, *kern, fortschritt);
  return lauf;
}

std::string tabelle(const Lauf& lauf) {
  std::string text = formatiert("%12s %11s %11s %8s %11s %9s\n", "MHz", "R/Ohm", "X/Ohm", "SWR",
                                "Gewinn/dBi", "V/R/dB");
  for (const FrequenzErgebnis& f : lauf.frequenzen) {
    const auto beste = f.maxGewinn();
    text += spalte(12, 6, f.mhz) + " " +
            spalte(11, 3, f.impedanz ? std::optional(f.impedanz->re) : std::nullopt) + " " +
            spalte(11, 3, f.impedanz ? std::optional(f.impedanz->im) : std::nullopt) + " " +
            spalte(8, 3, f.swr(lauf.z0)) + " " +
            spalte(11, 2, beste ? std::optional(beste->gesamt) : std::nullopt) + " " +
            spalte(9, 2, f.vorRueck()) + "\n";
  }
  return text;
}

std::vector<std::string> schreiben(const Auftrag& auftrag, const Lauf& lauf) {
  const Touchstone::Kopf kopf{lauf.deck, lauf.kern, Touchstone::heute()};
  // The files go to the disk side by side: each waits for its flush while the others are made.
  std::vector<std::function<std::optional<std::string>(std::stop_token)>> aufgaben;
  for (const Ausgabe& datei : ausgaben(auftrag)) {
    if (!datei.pfad) continue;
    aufgaben.push_back([&, datei](std::stop_token) -> std::optional<std::string> {
      std::string grund;
      try {
        const auto fehler = Datei::atomarSchreiben(
            *datei.pfad, Exportdatei::quelle(datei.art, lauf.frequenzen, lauf.z0, kopf));
        if (!fehler) return std::nullopt;
        grund = fehler->grund;
      } catch (const Touchstone::SchreibFehler& e) {
        grund = e.what();
      }
      return genannt(datei.pfad->string()) + " (" + datei.option +
             ") konnte nicht geschrieben werden: " + grund + ".";
    });
  }
  std::vector<std::string> fehler;
  for (auto& meldung : parallelAusfuehren(aufgaben, aufgaben.size()))
    if (meldung) fehler.push_back(std::move(*meldung));
  return fehler;
}

int ausfuehren(const std::vector<std::string>& argumente, std::ostream& aus, std::ostream& fehler,
               bool fortschrittZeigen) {
  const auto melden = [&fehler](const std::string& zeile) {
    fehler << "ferolith: " << zeile << '\n' << std::flush;
  };
  Auftrag auftrag;
  try {
    auftrag = lesen(argumente);
  } catch (const Aufruffehler& e) {
    melden(e.what());
    return kAufrufFehler;
  }
  for (const std::string& zeile : auftrag.uebergangen) melden(zeile);

  bool fortschrittGezeigt = false;
  Fortschritt fortschritt;
  if (fortschrittZeigen)
    fortschritt = [&](long long fertig, long long alle) {
      fehler << "\rferolith: " << fertig << " von " << alle << " Frequenzen gerechnet"
             << std::flush;
      fortschrittGezeigt = true;
    };
  Lauf lauf;
  try {
    lauf = rechnen(auftrag, fortschritt);
  } catch (const Aufruffehler& e) {
    melden(e.what());
    return kAufrufFehler;
  } catch (const std::system_error& e) {
    if (fortschrittGezeigt) fehler << '\n';
    melden(std::string("Der Lauf scheiterte: ") + e.what());
    return kLaufFehler;
  } catch (const std::exception& e) {
    if (fortschrittGezeigt) fehler << '\n';
    melden(e.what());
    return kLaufFehler;
  }
  if (fortschrittGezeigt) fehler << '\n';
  aus << tabelle(lauf);
  if (lauf.messung) {
    std::vector<Frequenzpunkt> gang;
    for (const FrequenzErgebnis& f : lauf.frequenzen) gang.push_back(Analyse::punkt(f, lauf.z0));
    aus << Messvergleich::minimaZeile(gang, *lauf.messung, lauf.z0) << '\n';
  }
  aus << std::flush;
  const std::vector<std::string> nichtGeschrieben = schreiben(auftrag, lauf);
  for (const std::string& zeile : nichtGeschrieben) melden(zeile);
  return nichtGeschrieben.empty() ? kGeschrieben : kLaufFehler;
}

}  // namespace ferolith::Stapel
