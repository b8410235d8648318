/*
 * Dialog for importing ADIF files into the current log session: the operator picks a file, maps
 * its tags onto log fields and starts the import. All state lives in the model built on the
 * EntrySession, and the widgets only show it. After each change that succeeds, Sync rebuilds both
 * lists, the file label and the Start button from the model. A tag is mapped in one of two ways:
 * by dragging it from the left list onto a row of the right one (AdifFieldList), or by pressing
 * Enter on it, which maps it onto the row marked in the right list. Both paths go through MapTag.
 */
#include "ui/adif_import_dialog.h"
#include "ui/program_services.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/os_file.h"
#include "ui/text_conversion.h"

namespace vek::ui {

TAdifImport::TAdifImport(EntrySession& session, QWidget* parent) : QDialog(parent), model_(session) {
  setObjectName("TAdifImport");
  AddHelpKey(this, kHelpAdif);  // F1
  setWindowTitle("ADIF-Import");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      QString::fromUtf8("Mit dieser Funktion können ADIF-Dateien anderer Logbücher eingelesen werden."),
      this));
  auto* file_row = new QHBoxLayout;
  auto* choose = new QPushButton(QString::fromUtf8("ADIF-Datei auswählen"), this);
  choose->setObjectName("btnDatei");
  // Auto-default is off on every button, so Enter is left to the tag list's filter instead of
  // pressing a button of the dialog.
  choose->setAutoDefault(false);
  connect(choose, &QPushButton::clicked, this, &TAdifImport::btnDateiClick);
  file_ = new QLabel(this);
  file_->setObjectName("lDatei");
  file_row->addWidget(choose);
  file_row->addWidget(file_, 1);
  layout->addLayout(file_row);
  auto* hint =
      new QLabel(QString::fromUtf8("Feldzuordnung: Ziehen Sie mit der Maus die gewünschten Einträge aus der "
                                   "linken in die rechte Liste."),
                 this);
  hint->setWordWrap(true);
  layout->addWidget(hint);

  auto* lists = new QGridLayout;
  lists->addWidget(new QLabel("Felder der ADIF-Datei", this), 0, 0);
  lists->addWidget(new QLabel("Felder im Log", this), 0, 1);
  tags_ = new QListWidget(this);
  tags_->setObjectName("lbADIF");
  // The left list only gives drags and the right list only takes them, so tags move one way and a
  // drop never changes the left list.
  tags_->setDragEnabled(true);
  tags_->setDragDropMode(QAbstractItemView::DragOnly);
  // The dialog's eventFilter catches Enter in this list.
  tags_->installEventFilter(this);
  fields_ = new AdifFieldList(this);
  fields_->setObjectName("lbLog");
  fields_->setAcceptDrops(true);
  fields_->setDragDropMode(QAbstractItemView::DropOnly);
  lists->addWidget(tags_, 1, 0);
  lists->addWidget(fields_, 1, 1);
  layout->addLayout(lists, 1);

  no_check_ = new QCheckBox(QString::fromUtf8("keine Mode/Band-Überprüfung"), this);
  no_check_->setObjectName("cbKeinePruefung");
  layout->addWidget(no_check_);
  auto* buttons = new QHBoxLayout;
  // The fields of the same names (and the locator and DOK by theirs) in one go.
  auto* same = new QPushButton(QString::fromUtf8("&Gleiche Namen zuordnen"), this);
  same->setObjectName("btnGleicheNamen");
  same->setAutoDefault(false);
  connect(same, &QPushButton::clicked, this, &TAdifImport::MapSame);
  buttons->addWidget(same);
  start_ = new QPushButton("Start", this);
  start_->setObjectName("btnStart");
  start_->setAutoDefault(false);
  connect(start_, &QPushButton::clicked, this, &TAdifImport::btnStartClick);
  auto* cancel = new QPushButton("Abbruch", this);
  cancel->setObjectName("btnAbbruch");
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addStretch(1);
  buttons->addWidget(start_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  resize(560, 480);
  // Fills the lists and sets Start's state from the model before any file is chosen.
  Sync();
}

void TAdifImport::Sync() {
  tags_->clear();
  for (const Text& t : model_.tag_list()) tags_->addItem(ToQt(t));
  // The marked field row survives the refill only if the new list still has that many rows;
  // otherwise no row is marked.
  const int marked = fields_->currentRow();
  fields_->clear();
  for (const AdifFieldEntry& e : model_.field_list()) fields_->addItem(ToQt(e.Shown()));
  if (marked >= 0 && marked < fields_->count()) fields_->setCurrentRow(marked);
  start_->setEnabled(model_.start_enabled());
  // The label changes only when the model holds a file name, so a failed load leaves the previous
  // text in place.
  if (!model_.file_name().empty())
    file_->setText(QFile::decodeName(QByteArray::fromStdString(model_.file_name())) +
                   QString::fromUtf8("  (%1 Datensätze)").arg(model_.record_count()));
}

void TAdifImport::LoadFile(const QString& path) {
  // The path is passed in the platform's file-name encoding, and the view is refreshed only when
  // the model reports success.
  if (model_.LoadFile(store::RealFileSystem(), QFile::encodeName(path).toStdString())) Sync();
}

void TAdifImport::btnDateiClick() {
  QFileDialog dialog(this, QString::fromUtf8("ADIF-Datei auswählen"), QString(),
                     "ADIF-Datei (*.adi *.adif *.ADI *.ADIF)");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix("adi");
  // A cancelled dialog or an empty selection loads nothing.
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    LoadFile(dialog.selectedFiles().first());
}

void TAdifImport::MapTag(const QString& tag, int field_row) {
  // A row of -1, which currentRow gives when no field is marked, maps nothing.
  if (field_row < 0) return;
  if (model_.Map(FromQt(tag), static_cast<std::size_t>(field_row))) Sync();
}

void TAdifImport::btnStartClick() {
  // The model is asked again here, and the method does nothing unless the model allows a start.
  if (!model_.start_enabled()) return;
  // The checkbox is read only at this moment, just before Start runs.
  model_.SetNoCheck(no_check_->isChecked());
  model_.Start();
  // Marks the dialog as having imported before it closes as Accepted.
  imported_ = true;
  accept();
}

bool TAdifImport::eventFilter(QObject* watched, QEvent* event) {
  // Enter on a tag maps it onto the field marked in the right list.
  if (watched == tags_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && tags_->currentItem()) {
      MapTag(tags_->currentItem()->text(), fields_->currentRow());
      // The key is consumed whether or not the model took the mapping, so Enter never reaches the
      // list or a button.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void AdifFieldList::dragEnterEvent(QDragEnterEvent* event) {
  // Only drags from this dialog's tag list are accepted; anything else is refused without an
  // action.
  if (event->source() == dialog_->tags()) event->acceptProposedAction();
}

void AdifFieldList::dragMoveEvent(QDragMoveEvent* event) {
  if (event->source() == dialog_->tags()) event->acceptProposedAction();
}

void AdifFieldList::dropEvent(QDropEvent* event) {
  // The tag comes from the tag list's current item, not from the drag's data. A drop on empty
  // space gives row -1 and maps nothing, yet the action is still accepted.
  QListWidgetItem* tag = dialog_->tags()->currentItem();
  const int row = indexAt(event->position().toPoint()).row();
  if (tag && row >= 0) dialog_->MapTag(tag->text(), row);
  event->acceptProposedAction();
}

}  // namespace vek::ui
