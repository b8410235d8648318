/*
 * A side panel listing the known calls that match the call field, with a line of history for the
 * partner and a checkbox for prefilling from history. Refresh remembers the call, band, save count
 * and known-call count it last showed, and rebuilds only when one of them changes or it is forced.
 * SetNotes always forces a rebuild. The list never takes focus, so MoveChoice and ChosenCall let
 * the entry window pick a row by key, and a double click hands the call to on_take.
 */
#include "ui/partner_panel.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "base/date_time_format.h"
#include "refdata/bands.h"
#include "ui/text_conversion.h"

namespace vek::ui {

namespace {

// Wide enough for a portable call, a locator, a DOK and a band.
constexpr int kRowChars = 30;

QString Row(const PartialMatch& m) {
  // A negative field width left-justifies the text, padding the call to 13 characters and the
  // locator to 6. "DL1ABC" is followed by 7 spaces before its locator.
  QString row = QStringLiteral("%1 %2 %3")
                    .arg(ToQt(m.known->call), -13)
                    .arg(ToQt(m.known->locator), -6)
                    .arg(ToQt(m.known->dok));
  // Duplicate takes precedence over worked_other. trimmed() drops the padding that an empty DOK
  // would leave at the end of the row.
  if (m.duplicate) return row.trimmed() + QString::fromUtf8("  Dupe");
  if (m.worked_other) {
    QStringList bands;
    for (char b : m.known->worked_bands) bands << ToQt(BandName(b, true));
    // The bands on a line of their own: beside the call they would not fit.
    return row.trimmed() + "\n   (" + bands.join(", ") + ")";
  }
  return row.trimmed();
}

}  // namespace

PartnerPanel::PartnerPanel(EntrySession& session, ProgramSettings& settings, QWidget* parent)
    : QFrame(parent), session_(session), settings_(settings) {
  setObjectName("panelPartner");
  setFrameShape(QFrame::StyledPanel);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(6, 4, 6, 4);
  v->setSpacing(3);
  auto* title = new QLabel("Partner");
  title->setObjectName("lPartner");
  title->setStyleSheet("color: teal; font-weight: bold;");
  v->addWidget(title);
  notes_ = new QLabel;
  notes_->setObjectName("lPartnerNotes");
  notes_->setStyleSheet("color: grey;");
  notes_->setWordWrap(true);
  notes_->hide();
  v->addWidget(notes_);
  list_ = new QListWidget;
  list_->setObjectName("listPartner");
  // The system fixed-width font keeps the padded columns aligned.
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  list_->setFont(mono);
  list_->setFocusPolicy(Qt::NoFocus);  // the cursor stays in the call field
  // The minimum width is 30 'W's, the widest usual glyph, plus 24 pixels.
  const int width = QFontMetrics(mono).horizontalAdvance(QString(kRowChars, QChar('W'))) + 24;
  list_->setMinimumWidth(width);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // The item's UserRole holds the bare call, so on_take gets the call without the locator, DOK
    // or bands. on_take may be unset.
    if (on_take) on_take(item->data(Qt::UserRole).toString());
  });
  v->addWidget(list_, 1);
  history_ = new QLabel;
  history_->setObjectName("lPartnerHistory");
  history_->setWordWrap(true);
  history_->setStyleSheet("color: navy;");
  v->addWidget(history_);
  prefill_ = new QCheckBox("Austausch aus der &Historie vorbelegen");  // Alt+H
  prefill_->setObjectName("cbHistorie");
  prefill_->setFocusPolicy(Qt::NoFocus);
  prefill_->setChecked(session_.history_prefill());
  // A toggle updates the session and the settings at once. A failed save shows its message in the
  // notes label, which a later SetNotes replaces.
  connect(prefill_, &QCheckBox::toggled, this, [this](bool on) {
    session_.SetHistoryPrefill(on);
    settings_.SetBool(kHistoryPrefillKey, on);
    if (settings_.Save() != 0) {
      notes_->setText(QString::fromUtf8("Die Einstellung konnte nicht gespeichert werden."));
      notes_->show();
    }
  });
  v->addWidget(prefill_);
  const QMargins m = v->contentsMargins();
  // The panel is fixed to the wider of the list and the checkbox, plus the layout margins and the
  // frame on both sides.
  setFixedWidth(std::max(width, prefill_->sizeHint().width()) + m.left() + m.right() + 2 * frameWidth());
}

void PartnerPanel::SetNotes(const std::vector<Text>& notes) {
  QStringList lines;
  for (const Text& n : notes) lines << ToQt(n);
  notes_->setText(lines.join("; "));
  // An empty list of notes hides the label, so it takes no space.
  notes_->setVisible(!lines.isEmpty());
  Refresh(true);
}

void PartnerPanel::Refresh(bool force) {
  const Text& call = session_.field(EntryFieldId::eCall).text;
  const KnownCalls* known = session_.known_calls();
  // With no known calls, the size counts as 0.
  const std::size_t size = known ? known->size() : 0;
  // A new save changes saves(), so a rebuild follows even when the call is unchanged, and a fresh
  // duplicate turns red.
  if (!force && call == shown_call_ && session_.band() == shown_band_ && session_.saves() == shown_saves_ &&
      size == shown_size_)
    return;
  shown_call_ = call;
  shown_band_ = session_.band();
  shown_saves_ = session_.saves();
  shown_size_ = size;
  list_->clear();
  for (const PartialMatch& m : session_.PartnerMatches()) {
    auto* item = new QListWidgetItem(Row(m), list_);
    item->setData(Qt::UserRole, ToQt(m.known->call));
    // Red marks a duplicate, blue a call worked on another band, and bold an exact match.
    if (m.duplicate) item->setForeground(QColor("red"));
    else if (m.worked_other) item->setForeground(QColor("blue"));
    if (m.exact) {
      QFont f = list_->font();
      f.setBold(true);
      item->setFont(f);
    }
  }
  QString text;
  if (const KnownCall* h = session_.PartnerHistory()) {
    QStringList parts;
    if (!h->dok.empty()) parts << "DOK " + ToQt(h->dok);
    if (!h->locator.empty()) {
      QString loc = ToQt(h->locator);
      // A negative locator_date means no date is known, and the locator is shown alone.
      if (h->locator_date >= 0) loc += " (" + ToQt(FormatDate(h->locator_date, DateForm::kDdMmYyyy)) + ")";
      parts << loc;
    }
    QString who = ToQt(h->name);
    if (!h->qth.empty()) who += (who.isEmpty() ? "" : ", ") + ToQt(h->qth);
    if (!who.isEmpty()) parts << who;
    // The parts are joined by two spaces. A history entry with no DOK, locator, name or QTH shows
    // as "call: bekannt". With no history entry, the label is empty.
    text = ToQt(h->call) + ": " + (parts.isEmpty() ? QString::fromUtf8("bekannt") : parts.join("  "));
  }
  history_->setText(text);
}

void PartnerPanel::MoveChoice(int delta) {
  const int rows = list_->count();
  if (rows == 0) return;
  // With no current row, moving down starts at the first row and moving up at the last. Otherwise
  // the step is clamped: with 3 rows, row 2 plus 1 gives 3, which becomes 2.
  const int row = list_->currentRow() < 0 ? (delta > 0 ? 0 : rows - 1) : list_->currentRow() + delta;
  list_->setCurrentRow(std::clamp(row, 0, rows - 1));
}

QString PartnerPanel::ChosenCall() const {
  // With no current row the first row's call is taken. An empty list gives an empty string.
  const QListWidgetItem* item = list_->currentItem() ? list_->currentItem() : list_->item(0);
  return item ? item->data(Qt::UserRole).toString() : QString();
}

}  // namespace vek::ui
