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
  static const std::map<std::string, std::vector<QString>> tabelle = [] {
    std::map<std::string, std::vector<QString>> neu;
    for (const auto& [typ, namen] : Karte::feldNamen())
      for (const std::string& name : namen) neu[typ].push_back(QString::fromStdString(name));
    return neu;
  }();
  return tabelle;
}

QString feldName(const std::string& typ, int i) {
  return QString::fromStdString(Karte::feldName(typ, i));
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
