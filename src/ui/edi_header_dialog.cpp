/*
 * Builds a dialog from the EDI header's fields, with one group box per distinct group name. Each
 * field becomes a multi-line edit, a combo box of its choices, or a line edit, stored in controls_
 * under the field's name. Take copies every widget's text back into the header under those same
 * names. done calls Take however the dialog closes. When the header is ascii-only and AsciiProblem
 * names a field, done reports the problem through the port or a message box, focuses that field's
 * widget and keeps the dialog open.
 */
#include "ui/edi_header_dialog.h"
#include "ui/program_services.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/text_conversion.h"

namespace vek::ui {

TEdiKopf::TEdiKopf(EdiHeader& header, const QString& caption, QWidget* parent, UserPort* port)
    : QDialog(parent), header_(header), port_(port) {
  setObjectName("TEdiKopf");
  AddHelpKey(this, kHelpOutputs);  // F1
  setWindowTitle(caption);
  auto* grid = new QGridLayout(this);
  QMap<QString, QFormLayout*> groups;
  int next_group = 0;
  for (const EdiHeaderField& f : header_.fields()) {
    const QString group = ToQt(f.group);
    if (!groups.contains(group)) {
      auto* box = new QGroupBox(group, this);
      auto* form = new QFormLayout(box);
      form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
      groups[group] = form;
      // Two columns: the station on the left, the rest on the right.
      grid->addWidget(box, next_group == 0 ? 0 : next_group - 1, next_group == 0 ? 0 : 1,
                      next_group == 0 ? 3 : 1, 1);
      // The count of groups decides the placement: group 0 sits at row 0, column 0 across three
      // rows, and groups 1, 2 and 3 sit at rows 0, 1 and 2 of column 1. Row 3 is left for the OK
      // button.
      ++next_group;
    }
    QWidget* w = nullptr;
    if (f.multi_line) {
      auto* e = new QPlainTextEdit(ToQt(f.value), this);
      e->setTabChangesFocus(true);
      e->setMinimumHeight(60);
      w = e;
    } else if (!f.choices.empty()) {
      auto* c = new QComboBox(this);
      // The empty first item lets a field hold no choice. setCurrentText selects an item only when
      // one matches, so a stored value outside the choices leaves this empty item selected.
      c->addItem(QString());
      for (const Text& choice : f.choices) c->addItem(ToQt(choice));
      c->setCurrentText(ToQt(f.value));
      w = c;
    } else {
      w = new QLineEdit(ToQt(f.value), this);
    }
    w->setObjectName(QString::fromStdString(f.name));
    // Room for an address line of the station record.
    w->setMinimumWidth(fontMetrics().horizontalAdvance(QString(24, 'x')));
    // Take and done both find widgets through this name, so it has to match the header field's
    // name exactly.
    controls_[QString::fromStdString(f.name)] = w;
    if (f.name == "mope1") {
      // The group's one caption stands above its two lines.
      groups[group]->addRow(new QLabel(ToQt(f.caption), this));
      groups[group]->addRow(w);
    } else if (f.name == "mope2") {
      // The second line goes in without a caption, under the caption that "mope1" added above it.
      groups[group]->addRow(w);
    } else {
      groups[group]->addRow(ToQt(f.caption), w);
    }
  }
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("btnOK");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  grid->addWidget(ok, 3, 1, Qt::AlignRight);
}

void TEdiKopf::Take() {
  for (auto it = controls_.begin(); it != controls_.end(); ++it) {
    QString text;
    // Only these three widget types are created, so exactly one cast matches and supplies the
    // text.
    if (auto* e = qobject_cast<QLineEdit*>(it.value())) text = e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(it.value())) text = e->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(it.value())) text = c->currentText();
    header_.Set(it.key().toStdString(), FromQt(text));
  }
}

void TEdiKopf::done(int result) {
  Take();  // closing it any way writes the values as they stand
  std::string field;
  // The check runs only for an ascii-only header, and AsciiProblem writes the name of the
  // offending field into field for the focus step below.
  if (const Text problem = header_.ascii_only() ? header_.AsciiProblem(&field) : Text(); !problem.empty()) {
    if (port_) port_->Inform(problem);
    else QMessageBox::information(this, windowTitle(), ToQt(problem));
    // An unknown or empty field name gives null from value(), so nothing is focused.
    if (QWidget* w = controls_.value(QString::fromStdString(field))) w->setFocus();
    // Returning before QDialog::done keeps the dialog open, with the values already written by
    // Take.
    return;
  }
  QDialog::done(result);
}

}  // namespace vek::ui
