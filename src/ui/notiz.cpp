/*
 * A notes editor window, the helper that opens it, and an overview dialog of age counts. TNotiz
 * shows the stamped notes text in a fixed-width, unwrapped editor. It writes the text back through
 * SaveNotes when it prints, when "Speichern" is clicked and when Escape is pressed. EditNotes
 * stamps the file, shows the window at the placement saved last time, and returns the window's
 * final geometry so the caller can store it. TUebersicht keeps the counts for all three step
 * widths. Build turns one set into chart items, and paintEvent draws those items onto the area of
 * an empty panel.
 */
#include "ui/notiz.h"
#include "ui/program_services.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

#include "logging/notes.h"
#include "ui/text_conversion.h"

namespace vek::ui {

TNotiz::TNotiz(store::OsFileSystem& fs, std::string path, const QString& text, QWidget* parent)
    : QDialog(parent), fs_(fs), path_(std::move(path)) {
  setObjectName("TNotiz");
  AddHelpKey(this, kHelpEntry);  // F1
  setWindowTitle(QString::fromStdString(path_));
  auto* v = new QVBoxLayout(this);
  edit_ = new QPlainTextEdit(this);
  edit_->setObjectName("redit");
  QFont mono("Courier New", 10);
  mono.setStyleHint(QFont::TypeWriter);
  edit_->setFont(mono);
  // A monospace font without wrapping keeps column-aligned notes lined up as they are in the file.
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit_->setPlainText(text);
  QTextCursor c = edit_->textCursor();
  c.setPosition(static_cast<int>(kNoteCursor));
  edit_->setTextCursor(c);
  v->addWidget(edit_);
  auto* buttons = new QHBoxLayout;
  auto* print = new QPushButton("Drucken", this);
  print->setObjectName("Button1");
  print->setAutoDefault(false);
  auto* save = new QPushButton("ESC: Speichern und Beenden", this);
  save->setObjectName("btnspeichern");
  save->setAutoDefault(false);
  // The notes are saved before the print dialog opens, so the printed text is also on disk. This
  // result is not stored in saved_.
  connect(print, &QPushButton::clicked, this, [this] {
    SaveNotes(fs_, path_, FromQt(edit_->toPlainText()));
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) PrintTo(printer);
  });
  connect(save, &QPushButton::clicked, this, &TNotiz::btnspeichernClick);
  buttons->addWidget(print);
  buttons->addStretch();
  buttons->addWidget(save);
  v->addLayout(buttons);
  resize(640, 420);
}

// Prints the editor's current text in the editor's font, not the file's contents.
void TNotiz::PrintTo(QPrinter& printer) {
  printer.setDocName(QString::fromStdString(path_));
  QTextDocument doc;
  doc.setDefaultFont(edit_->font());
  doc.setPlainText(edit_->toPlainText());
  doc.print(&printer);
}

void TNotiz::btnspeichernClick() {
  // saved_ keeps SaveNotes' result for the caller. The editor is cleared only after the text has
  // been handed to SaveNotes.
  saved_ = SaveNotes(fs_, path_, FromQt(edit_->toPlainText()));
  edit_->clear();
  accept();
}

// QDialog would reject on Escape. Here Escape saves and accepts, so closing by Escape never
// discards typed notes.
void TNotiz::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    btnspeichernClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

NotePlacement EditNotes(store::OsFileSystem& fs, const std::string& path, const Text& header, NotePlacement at,
                        QWidget* parent) {
  // When StampNotes yields no text, the window opens with only the header.
  const std::optional<Text> text = StampNotes(fs, path, header);
  TNotiz window(fs, path, ToQt(text.value_or(header)), parent);
  // A width of 0 means no stored placement, and the window keeps its default 640 x 420 size.
  if (at.width > 0) window.setGeometry(at.left, at.top, at.width, at.height);
  window.exec();
  const QRect g = window.geometry();
  // The fields follow NotePlacement's order: top, left, width, height.
  return NotePlacement{g.top(), g.left(), g.width(), g.height()};
}

TUebersicht::TUebersicht(AgeCounts ones, AgeCounts fives, AgeCounts tens, QWidget* parent) : QDialog(parent) {
  setObjectName("TUebersicht");
  AddHelpKey(this, kHelpEntry);  // F1
  setWindowTitle(QString::fromUtf8("Übersicht"));
  // All three count sets are kept so the radio buttons can switch step width without being given
  // new data.
  counts_[0] = ones;
  counts_[1] = fives;
  counts_[2] = tens;
  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  const struct {
    const char* name;
    const char* caption;
    AgeStep step;
  } steps[] = {{"r1", "Ein-Jahres-Schritte", AgeStep::kOne},
               {"r5", "5-Jahres-Schritte", AgeStep::kFive},
               {"r10", "10-Jahres-Schritte", AgeStep::kTen}};
  for (const auto& s : steps) {
    auto* r = new QRadioButton(s.caption, this);
    r->setObjectName(s.name);
    r->setChecked(s.step == AgeStep::kOne);
    // The step is copied out of the table so each lambda captures its own value.
    const AgeStep step = s.step;
    connect(r, &QRadioButton::clicked, this, [this, step] { Build(step); });
    top->addWidget(r);
  }
  top->addStretch();
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("btnOK");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  top->addWidget(ok);
  v->addLayout(top);
  panel_ = new QWidget(this);
  panel_->setObjectName("panelausw");
  panel_->setMinimumSize(640, 310);
  v->addWidget(panel_, 1);
  Build(AgeStep::kOne);
}

void TUebersicht::Build(AgeStep step) {
  step_ = step;
  // kOne maps to set 0 and kFive to set 1. Any other step uses set 2.
  const int index = step == AgeStep::kOne ? 0 : (step == AgeStep::kFive ? 1 : 2);
  items_ = BuildAgeChart(counts_[index], step);
  update();
}

void TUebersicht::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter p(this);
  // The items are drawn on the dialog itself, inside the rectangle of panel_. The translation
  // makes item coordinates relative to the panel's top-left corner.
  p.fillRect(panel_->geometry(), Qt::white);
  p.translate(panel_->geometry().topLeft());
  QFont font = p.font();
  for (const ChartItem& item : items_) {
    const QColor colour = item.blue ? QColor("blue") : QColor("black");
    if (item.kind == ChartItem::kRect) {
      p.fillRect(QRect(QPoint(item.x1, item.y1), QPoint(item.x2, item.y2)), colour);
    } else {
      font.setBold(item.bold);
      // The bucket labels stand 5 pixels per year apart: a small font keeps them apart.
      const bool label = item.y1 >= 265 && item.y1 < 290;
      // A default QFont gives the application's normal size, so the texts that follow a small
      // label go back to full size.
      font.setPointSizeF(label ? 6.5 : QFont().pointSizeF());
      p.setFont(font);
      p.setPen(colour);
      // The item's y1 is the top of the text, and drawText expects a baseline, so the ascent is
      // added.
      p.drawText(QPoint(item.x1, item.y1 + p.fontMetrics().ascent()), ToQt(item.text));
    }
  }
}

}  // namespace vek::ui
