// File panels for the state's tests: each answers with what the test put in beforehand and
// records what it was asked.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "zustand/dateidialog.hpp"

namespace ferolith::test {

struct DialogProtokoll {
  std::optional<QString> oeffnenAntwort;  // nothing = the user cancels
  std::optional<QString> sichernAntwort;
  int oeffnenGefragt = 0;
  std::vector<QString> sichernVorschlaege;  // one per save panel shown
  std::optional<QString> messungAntwort;
  int messungGefragt = 0;
  std::vector<QString> exportFilter;  // one per export panel shown, its filters joined by ";;"
};

class TestDialog final : public Dateidialog {
 public:
  explicit TestDialog(std::shared_ptr<DialogProtokoll> protokoll)
      : protokoll_(std::move(protokoll)) {}

  std::optional<QString> oeffnen() override {
    ++protokoll_->oeffnenGefragt;
    return protokoll_->oeffnenAntwort;
  }
  std::optional<QString> sichern(const QString& vorschlag) override {
    protokoll_->sichernVorschlaege.push_back(vorschlag);
    return protokoll_->sichernAntwort;
  }
  std::optional<QString> exportieren(const QString& vorschlag, const QStringList& filter) override {
    protokoll_->exportFilter.push_back(filter.join(QStringLiteral(";;")));
    return sichern(vorschlag);
  }

  std::optional<QString> messungOeffnen() override {
    ++protokoll_->messungGefragt;
    return protokoll_->messungAntwort;
  }

 private:
  std::shared_ptr<DialogProtokoll> protokoll_;
};

// Puts a test dialog into `app` and hands back its record.
template <typename App>
std::shared_ptr<DialogProtokoll> testDialog(App& app) {
  auto protokoll = std::make_shared<DialogProtokoll>();
  app.setDateidialog(std::make_unique<TestDialog>(protokoll));
  return protokoll;
}

}  // namespace ferolith::test
