#include "ansicht_hilfen.hpp"

#include <QCoreApplication>
#include <QTest>

namespace ferolith::test {

void tippen(QLineEdit* feld, const QString& text) {
  feld->setFocus();
  feld->selectAll();
  QTest::keyClick(feld, Qt::Key_Backspace);
  QTest::keyClicks(feld, text);
}

QString text(const QWidget* wurzel, const QString& name) {
  const auto* label = wurzel->findChild<QLabel*>(name);
  return label ? label->text() : QStringLiteral("<fehlt>");
}

QColor textFarbe(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }

void ereignisseAbarbeiten() {
  // Each round handles what the round before posted.
  for (int runde = 0; runde < 10; ++runde) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

FrequenzErgebnis frequenz(double mhz, Komplex impedanz, double gewinn) {
  FrequenzErgebnis f;
  f.mhz = mhz;
  f.impedanz = impedanz;
  Quelle q;
  q.tag = 1;
  q.segment = 6;
  q.impedanz = impedanz;
  q.strom = {0.02, 0};
  f.quellen = {q};
  f.diagramm = {{90, 0, 0, gewinn, gewinn}, {90, 180, 0, gewinn - 10, gewinn - 10}};
  return f;
}

}  // namespace ferolith::test
