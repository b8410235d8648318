/*
 * Printing and editing of the output files on the desktop. QtPageSink paints the lines a PageSink
 * writer produces onto a QPrinter. PdfHost is an OutputHost without dialogs that sends everything
 * to one A4 PDF file, and PrintToPdf runs an output through it. QtOutputHost is the interactive
 * host: it runs a save dialog that remembers the folder last used, a print dialog whose QPrinter
 * it keeps alive until the sink finishes, and the EDI header and editor dialogs. TEditorFenster
 * loads a written file with LF line ends and saves it back with CR LF.
 */
#include "ui/output_printing.h"
#include "ui/program_services.h"

#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include "store/os_file.h"
#include "store/replacing_file.h"
#include "ui/edi_header_dialog.h"
#include "ui/text_conversion.h"

namespace vek::ui {

QFont OutputFont(int points) {
  QFont font("Courier New", points);
  // The TypeWriter hint and fixed pitch steer Qt's font matching toward a monospace substitute
  // when "Courier New" is missing, so the padded columns still line up.
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  return font;
}

QtPageSink::QtPageSink(QPrinter& printer, int font_points)
    : printer_(printer), regular_(OutputFont(font_points)), bold_(OutputFont(font_points)) {
  bold_.setBold(true);
  // When the painter cannot begin, the sink stays inactive: Started() is false, and Draw and
  // StartSheet do nothing.
  if (!painter_.begin(&printer_)) return;
  painter_.setFont(regular_);
  const QFontMetrics metrics = painter_.fontMetrics();
  // 1.4 cm in printer pixels, and 1.1 times the height of "XygW".
  left_ = static_cast<int>(printer_.logicalDpiX() * 1.4 / 2.54);
  ascent_ = metrics.ascent();
  const int line = static_cast<int>(1.1 * metrics.boundingRect("XygW").height() + 0.5);
  SetGeometry(painter_.viewport().height(), line, 0);
}

QtPageSink::~QtPageSink() { Finish(); }

// Ends the painter only while it is active, so a call to Finish followed by the destructor ends it
// once.
void QtPageSink::Finish() {
  if (painter_.isActive()) painter_.end();
}

void QtPageSink::Draw(int y, std::string_view text, bool bold) {
  if (!painter_.isActive()) return;
  painter_.setFont(bold ? bold_ : regular_);
  // y is the top of the line, and drawText needs a baseline, hence the added ascent.
  painter_.drawText(left_, y + ascent_, ToQt(text));
}

void QtPageSink::StartSheet() {
  if (painter_.isActive()) printer_.newPage();
}

namespace {

// Paper kinds into a PDF file, for --print and for tests of the printed pages.
class PdfHost final : public OutputHost {
 public:
  explicit PdfHost(const QString& path) {
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(path);
    printer_.setPageSize(QPageSize(QPageSize::A4));
  }
  std::optional<std::string> ChooseSaveFile(std::string_view, std::string_view, std::string_view) override {
    // There is no dialog here, so no output file is ever chosen.
    return std::nullopt;
  }
  std::unique_ptr<PageSink> BeginPrint(int font_points, std::string_view job_title) override {
    printer_.setDocName(ToQt(job_title));
    auto sink = std::make_unique<QtPageSink>(printer_, font_points);
    // With no painter started, null is returned and nothing is drawn into the PDF.
    if (!sink->Started()) return nullptr;
    return sink;
  }
  // The cast relies on the sink having come from this host's BeginPrint.
  void EndPrint(PageSink& pages) override { static_cast<QtPageSink&>(pages).Finish(); }
  void ShowEditor(const std::string&) override {}

 private:
  QPrinter printer_{QPrinter::HighResolution};
};

// decodeName turns a file name in the local 8-bit encoding into a QString.
QString PathToQt(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

bool PrintToPdf(OutputKind kind, const ExportInputs& in, const QString& pdf_path, UserPort& port) {
  PdfHost host(pdf_path);
  const OutputOutcome r = RunOutput(kind, in, host, port);
  // Any cancelled run is reported to the user as the PDF not having been created. Only kWritten
  // counts as success.
  if (r.result == OutputResult::kCancelled)
    port.Inform("Die Datei " + FromQt(pdf_path) + " konnte nicht erstellt werden.");
  return r.result == OutputResult::kWritten;
}

TEditorFenster::TEditorFenster(const std::string& path, QWidget* parent) : QDialog(parent), path_(path) {
  setObjectName("TEditorFenster");
  AddHelpKey(this, kHelpOutputs);  // F1
  setWindowTitle(PathToQt(path));
  setModal(true);
  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName("editor");
  editor_->setFont(OutputFont(10));
  editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QString text = ToQt(store::ReadWholeFile(store::RealFileSystem(), path));
  // The CRs are removed so the editor holds plain LF lines. SaveText puts CR LF back.
  text.remove(QChar('\r'));
  editor_->setPlainText(text);

  auto* save = new QPushButton("Speichern und Beenden", this);
  save->setObjectName("btnSpeichern");
  save->setAutoDefault(false);
  connect(save, &QPushButton::clicked, this, &TEditorFenster::btnSpeichernClick);
  auto* print = new QPushButton("Drucken", this);
  print->setObjectName("btnDrucken");
  print->setAutoDefault(false);
  connect(print, &QPushButton::clicked, this, &TEditorFenster::btnDruckenClick);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save);
  buttons->addWidget(print);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(editor_, 1);
  layout->addLayout(buttons);
  // Wide enough for a list line of 100 characters.
  const int width = QFontMetrics(editor_->font()).horizontalAdvance(QString(100, 'X'));
  resize(width + 60, 620);
}

bool TEditorFenster::SaveText() {
  QString text = editor_->toPlainText();
  text.replace(QChar('\n'), QStringLiteral("\r\n"));
  // ReplaceFileContents reports success as 0.
  return store::ReplaceFileContents(store::RealFileSystem(), path_, FromQt(text)) == 0;
}

void TEditorFenster::btnSpeichernClick() {
  // A text that could not be written stays in the window, so nothing typed is lost.
  if (!SaveText()) {
    QMessageBox::information(
        this, windowTitle(),
        QString::fromUtf8("Die Datei %1 konnte nicht gespeichert werden.").arg(windowTitle()));
    return;
  }
  accept();
}

void TEditorFenster::PrintTo(QPrinter& printer) {
  // The job name is just the file name, without its folder.
  printer.setDocName(QFileInfo(PathToQt(path_)).fileName());
  QTextDocument document;
  document.setDefaultFont(OutputFont(9));
  document.setPlainText(editor_->toPlainText());
  document.print(&printer);
}

void TEditorFenster::btnDruckenClick() {
  // The save result is not checked, so printing goes ahead even when the write failed.
  SaveText();
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() == QDialog::Accepted) PrintTo(printer);
}

std::optional<std::string> QtOutputHost::ChooseSaveFile(std::string_view filter,
                                                        std::string_view default_extension,
                                                        std::string_view proposed_name) {
  // The filter has the form "description|pattern". Only the part before the first '|' reaches Qt,
  // so "Text (*.txt)|*.txt" becomes "Text (*.txt)". Without a '|', find gives npos and the whole
  // string is used.
  const Text f(filter);
  QFileDialog dialog(parent_, QString(), QString(), ToQt(f.substr(0, f.find('|'))));
  dialog.setObjectName("saveDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(ToQt(default_extension));
  if (settings_) {
    const QString folder = QFile::decodeName(settings_->Get(kOutputFolderKey).c_str());
    // A remembered folder that no longer exists is ignored, and the dialog opens in its default
    // place.
    if (!folder.isEmpty() && QDir(folder).exists()) dialog.setDirectory(folder);
  }
  dialog.selectFile(ToQt(proposed_name));
  // Cancelling, or accepting with no file chosen, gives nullopt.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().first();
  if (settings_) {
    // A settings file that cannot be written costs only the folder next time.
    settings_->Set(kOutputFolderKey, QFile::encodeName(QFileInfo(chosen).absolutePath()).toStdString());
    settings_->Save();
  }
  // The name is converted back to the local 8-bit encoding used for file paths.
  return QFile::encodeName(chosen).toStdString();
}

std::unique_ptr<PageSink> QtOutputHost::BeginPrint(int font_points, std::string_view job_title) {
  // The sink keeps a reference to this printer, so it lives in a member until the next BeginPrint
  // replaces it.
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer_->setDocName(ToQt(job_title));
  QPrintDialog dialog(printer_.get(), parent_);
  // A cancelled print dialog gives null silently. Only a printer that cannot be opened produces a
  // message.
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  auto sink = std::make_unique<QtPageSink>(*printer_, font_points);
  if (!sink->Started()) {
    port_.Inform(W("Der Drucker konnte nicht geöffnet werden."));
    return nullptr;
  }
  return sink;
}

void QtOutputHost::EndPrint(PageSink& pages) { static_cast<QtPageSink&>(pages).Finish(); }

void QtOutputHost::EditEdiHeader(EdiHeader& header, std::string_view caption) {
  TEdiKopf dialog(header, ToQt(caption), parent_, &port_);
  dialog.exec();
}

void QtOutputHost::ShowEditor(const std::string& path) {
  TEditorFenster editor(path, parent_);
  editor.exec();
}

}  // namespace vek::ui
