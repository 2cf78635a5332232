// Field labels of the card types and the text of one card field.
#include "ansichten/kartenfelder.hpp"

namespace ferolith {

namespace {

// U+2400 "␀" to U+241F picture the C0 controls in order; U+2421 "␡" pictures DEL.
constexpr char16_t bildAnfang = 0x2400;
constexpr char16_t bildEntf = 0x2421;
constexpr char16_t entf = 0x7f;

}  // namespace

const std::map<std::string, std::vector<QString>>& kartenFeldNamen() {
  static const std::map<std::string, std::vector<QString>> tabelle = {
      {"GW", {"Tag", "Segmente", "X1", "Y1", "Z1", "X2", "Y2", "Z2", "Radius"}},
      {"GA", {"Tag", "Segmente", "Bogenradius", "Winkel 1", "Winkel 2", "Drahtradius"}},
      {"GH", {"Tag", "Segmente", "Ganghöhe", "Länge", "A1", "B1", "A2", "B2", "Radius", "–"}},
      {"GS", {"–", "–", "Faktor"}},
      {"GM",
       {"Tag-Zuwachs", "Kopien", "Rot X°", "Rot Y°", "Rot Z°", "Versatz X", "Versatz Y",
        "Versatz Z", "ab Tag"}},
      {"GR", {"Tag-Zuwachs", "Anzahl"}},
      {"GX", {"Tag-Zuwachs", "Ebenen (XYZ)"}},
      {"GE", {"Boden (0/1/−1)"}},
      {"GN", {"Typ (−1/0/1/2)", "Radials", "–", "–", "εr", "σ (S/m)", "–", "–", "–", "–"}},
      {"EX", {"Art", "Tag", "Segment", "Ausgabe", "U real", "U imag", "–", "–", "–", "–"}},
      {"LD", {"Art", "Tag", "Seg. von", "Seg. bis", "R / Leitw.", "L / X", "C"}},
      {"TL",
       {"Tag 1", "Seg 1", "Tag 2", "Seg 2", "Z0", "Länge", "Y1 re", "Y1 im", "Y2 re", "Y2 im"}},
      {"FR", {"Art", "Schritte", "–", "–", "Start MHz", "Schritt MHz"}},
      {"RP",
       {"Modus", "N Theta", "N Phi", "XNDA", "Theta 0", "Phi 0", "ΔTheta", "ΔPhi", "Radius",
        "Norm."}},
  };
  return tabelle;
}

QString feldName(const std::string& typ, int i) {
  const auto& tabelle = kartenFeldNamen();
  const auto it = tabelle.find(typ);
  if (it != tabelle.end() && i < int(it->second.size())) return it->second[i];
  const int ganz = Karte::felder(typ).ganz;
  return i < ganz ? QStringLiteral("I%1").arg(i + 1) : QStringLiteral("F%1").arg(i - ganz + 1);
}

std::string feldLesen(const Karte& karte, bool ganzzahl, int index) {
  const std::vector<std::string>& werte = ganzzahl ? karte.ganz : karte.reell;
  return index >= 0 && index < int(werte.size()) ? werte[index] : std::string();
}

void feldSchreiben(Karte& karte, bool ganzzahl, int index, const std::string& text) {
  std::vector<std::string>& werte = ganzzahl ? karte.ganz : karte.reell;
  while (int(werte.size()) <= index) werte.push_back("0");
  werte[index] = text;
}

QString feldAnzeige(const std::string& text) {
  QString anzeige = QString::fromStdString(text);
  for (QChar& c : anzeige) {
    const char16_t u = c.unicode();
    if (u < 0x20)
      c = QChar(char16_t(bildAnfang + u));
    else if (u == entf)
      c = QChar(bildEntf);
  }
  return anzeige;
}

std::string feldEingabe(const QString& text) {
  QString roh = text;
  for (QChar& c : roh) {
    const char16_t u = c.unicode();
    if (u >= bildAnfang && u < bildAnfang + 0x20)
      c = QChar(char16_t(u - bildAnfang));
    else if (u == bildEntf)
      c = QChar(entf);
  }
  return roh.toStdString();
}

}  // namespace ferolith
