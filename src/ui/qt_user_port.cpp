#include "ui/qt_user_port.h"

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QMessageBox>
#include <QPushButton>

#include "ui/fortschritt.h"
#include "ui/prefix_choice_dialog.h"
#include "ui/text_conversion.h"

namespace vek::ui {

QtUserPort::~QtUserPort() = default;

namespace {

// A box without a caption of its own carries the program's name: the window
// manager adds nothing to captions (see main), so none is cut.
QString CaptionOr(std::string_view caption) {
  return caption.empty() ? QStringLiteral("Vek UKW Nordsee") : ToQt(caption);
}

// Keeps the letters and digits an operator types on while a message box is
// up (the box itself has no use for them) for the field that has the cursor
// once the box is gone: a typist who has not yet seen the box loses nothing.
class TypedAhead final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && text.size() == 1 && text.at(0).isPrint() && text.at(0) != ' ') {
      typed_ += text;
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

  // Hands the kept keys to the widget with the focus after the caller has
  // moved the cursor on.
  void Replay(QWidget* parent) const {
    if (typed_.isEmpty()) return;
    QTimer::singleShot(0, qApp, [typed = typed_, window = QPointer<QWidget>(parent ? parent->window() : nullptr)] {
      QPointer<QWidget> to = QApplication::focusWidget();
      if (!to && window) to = window->focusWidget();
      for (const QChar c : typed) {
        if (!to) return;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(to, &press);
        if (!to) return;
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(to, &release);
      }
    });
  }

 private:
  QString typed_;
};

}  // namespace

void QtUserPort::Inform(std::string_view message, std::string_view caption) {
  // The core joins lines with CR; Qt wants LF.
  QString text = ToQt(message);
  text.replace('\r', '\n');
  QMessageBox box(QMessageBox::Information, CaptionOr(caption), text, QMessageBox::Ok, parent_);
  TypedAhead ahead;
  box.installEventFilter(&ahead);
  for (QWidget* child : box.findChildren<QWidget*>()) child->installEventFilter(&ahead);
  box.exec();
  ahead.Replay(parent_);
}

// The questions are German, so are their buttons: J and N answer them (a
// message box takes a button's letter without Alt), Esc is No.
bool QtUserPort::AskYesNo(std::string_view question, std::string_view caption) {
  QMessageBox box(QMessageBox::Question, CaptionOr(caption), ToQt(question), QMessageBox::NoButton, parent_);
  QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

void QtUserPort::Beep() { QApplication::beep(); }

int QtUserPort::ChoosePrefixCountry(std::string_view prefix, const std::vector<Text>& rows) {
  TPrefAuswahl dialog{Text(prefix), rows, parent_};
  dialog.exec();
  return dialog.taken();
}

int QtUserPort::Choose(std::string_view caption, const std::vector<Text>& entries, int preselected) {
  QStringList items;
  for (const Text& e : entries) items << ToQt(e);
  bool ok = false;
  const QString picked = QInputDialog::getItem(parent_, ToQt(caption), ToQt(caption), items, preselected, false, &ok);
  return ok ? static_cast<int>(items.indexOf(picked)) : -1;
}

void QtUserPort::ProgressBegin(std::string_view caption, int total) {
  progress_ = std::make_unique<TFortschrittAusgabe>(ToQt(caption), total, parent_);
  progress_->show();
  QApplication::processEvents();  // paint it once; the run does not come back before its end
}

void QtUserPort::ProgressStep(int done) {
  if (progress_) progress_->SetPosition(done);
}

void QtUserPort::ProgressEnd() { progress_.reset(); }

}  // namespace vek::ui
