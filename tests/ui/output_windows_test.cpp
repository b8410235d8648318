// The outputs on the desktop: the output menu running its items, the
// editor window, printed pages of a long log, and vekcontest --print.
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include "base/cp1252.h"
#include "base/number_picture.h"
#include "catalogue/catalogue_records.h"
#include "export/export_inputs.h"
#include "logging/contest_log.h"
#include "logging/qso_record.h"
#include "logging/entry_context.h"
#include "ui/adif_import_dialog.h"
#include "ui/edi_header_dialog.h"
#include "ui/output_printing.h"
#include "ui_fixture.h"

namespace vek::ui::testing {
namespace {

// Stands in for the desktop's output host: it saves nothing to disk itself, accepts every proposed
// file name under "/out/" and records what would have been asked of the operator, so the tests can
// check file names and editor calls afterwards.
class MemoryHost : public OutputHost {
 public:
  // Each proposal is kept in call order and accepted unchanged. For example, "DL1ABC-Sektion
  // A.ALL" comes back as "/out/DL1ABC-Sektion A.ALL", and the tests then read that path from fs_.
  std::optional<std::string> ChooseSaveFile(std::string_view, std::string_view, std::string_view proposed) override {
    proposals.emplace_back(proposed);
    return "/out/" + std::string(proposed);
  }
  // Hands out no page sink. The printing test in this file draws through its own QtPageSink
  // instead.
  std::unique_ptr<PageSink> BeginPrint(int, std::string_view) override { return nullptr; }
  void EndPrint(PageSink&) override {}
  // Records each path handed to the editor, so a test can tell which outputs open an editor window
  // and which do not.
  void ShowEditor(const std::string& path) override { editors.push_back(path); }
  std::vector<std::string> proposals, editors;
};

// Adds contact writing and export inputs to the main-window fixture. The tests call StartProgram
// first, so that a current log exists.
class OutputWindowsTest : public MainWindowTest {
 protected:
  // Contacts written straight into the current log.
  void AddContacts(int count) {
    // Writes the records straight through fm_ into the current log, without the entry window. The
    // qvkk totals are then set by hand, as the entry window would store them.
    auto& c = window_->controller();
    const std::int32_t number = c.CurrentLogNumber();
    ContestLog log(c.files(), number);
    ASSERT_TRUE(log.OpenContestLog());
    // Counting starts at 1, so entry number, serial number and band number all equal i.
    for (int i = 1; i <= count; ++i) {
      fm_->ClearRecord(log.log());
      Bytes r = fm_->RecordBuffer(log.log());
      PutI32(r, qso::kEntryNo.offset, i);
      PutI32(r, qso::kSerialNo.offset, i);
      PutI32(r, qso::kBandNoB.offset, i);
      // Builds the call from i % 10 and a letter 'A' + i % 26. For i = 1 this gives "DL1AB" and
      // for i = 12 it gives "DL2AM". The calls repeat every 130 contacts, so longer logs hold
      // duplicate calls.
      PutText(r, qso::kCall, "DL" + std::to_string(i % 10) + "A" + std::string(1, static_cast<char>('A' + i % 26)));
      PutI32(r, qso::kDate.offset, *DayNumberFromDate(2008, 11, 15));
      // The time is 14:00 plus i minutes and wraps after 180 minutes. Contact 1 is at 14:01, which
      // is the time the CSV check below expects.
      PutI32(r, qso::kTime.offset, 14 * 3600 + (i % 180) * 60);
      PutText(r, qso::kMode, "CW");
      // Band letter 'k', the same letter the EDI test further down sets as edi_band.
      PutU8(r, qso::kBand.offset, 'k');
      // Points cycle from 1 to 4. Contact 1 gets 2 points, matching ";2;" in the CSV row.
      PutU16(r, qso::kPoints.offset, static_cast<std::uint16_t>(1 + i % 4));
      // Only every seventh contact gets a multiplier mark, "JO" followed by 30 + i % 50. For
      // example, i = 7 gives "JO37"; all other contacts get an empty text.
      PutText(r, qso::kMultiMark1, i % 7 == 0 ? "JO" + std::to_string(30 + i % 50) : "");
      // The number is zero-padded to three digits. For i = 5 the sent exchange is
      // "599005/JO43/I38".
      StoreSentExchange(r, "599" + ZeroPadded(i, 3) + "/JO43/I38");
      StoreRcvdExchange(r, "599" + ZeroPadded(i, 3) + "/JO31AB/I23");
      // AddRecord returns 0 on success. A failed ASSERT leaves the helper early, so the log is
      // then not closed and the totals are not written.
      ASSERT_EQ(fm_->AddRecord(log.log()), 0);
    }
    // The log is closed before the qvkk record is written.
    log.CloseContestLog();
    // Totals as the entry window would have stored them.
    Bytes kk = fm_->RecordBuffer(c.qvkk());
    // Only the first and third values follow the contacts (count and 2 * count). The other values
    // are fixed numbers.
    qvkk::PutColumnTotals(kk, 1, {count, 12, 2 * count, 12, 0});
    ASSERT_EQ(fm_->PutRecord(c.qvkk()), 0);
  }
  // Builds the export inputs for the current log with the fixture's clock, the same inputs the
  // command-line writer is given below.
  ExportInputs Inputs() {
    auto& c = window_->controller();
    auto in = ExportInputsFor(c, c.CurrentLogNumber(), clock_);
    EXPECT_TRUE(in.has_value());
    return *in;
  }
};

// The setup dialog's output menu, opened, its files going to `host`.
QMenu* ShowOutputMenu(TEingContestStd& d, MemoryHost& host) {
  // The host has to be set before the menu opens, so that its items choose files and open editors
  // through `host`.
  d.SetOutputHost(&host);
  d.show();
  Click(&d, "btnDruck");
  return d.output_menu();
}

// Finds an action by its exact caption. Returns nullptr when no action matches, which the callers
// assert against.
QAction* MenuItem(QMenu* menu, const QString& caption) {
  for (QAction* a : menu->actions())
    if (a->text() == caption) return a;
  return nullptr;
}

TEST_F(OutputWindowsTest, MenuItemsWriteTheFilesTheCompanionWrites) {
  StartProgram("Nordsee 2008");
  AddContacts(12);
  TEingContestStd d(window_->controller().SetupContextFor(), true, false);
  MemoryHost host;
  QMenu* menu = ShowOutputMenu(d, host);
  auto item = [&](const char* caption) { return MenuItem(menu, caption); };
  ASSERT_NE(item("E-Log QSO-Liste"), nullptr);
  item("E-Log QSO-Liste")->trigger();
  item("CSV- Exportdatei der QSO-Liste")->trigger();
  menu->close();
  // The proposed names are built from call, section and the output's extension, one name per item
  // triggered, in order.
  EXPECT_EQ(host.proposals, (std::vector<std::string>{"DL1ABC-Sektion A.ALL", "DL1ABC-Sektion A.CSV"}));
  EXPECT_EQ(host.editors, (std::vector<std::string>{"/out/DL1ABC-Sektion A.ALL"}));
  // The same bytes as the companion's writer gives.
  const ExportInputs in = Inputs();
  // Uses a separate port, so this write adds no message to port_, whose last message is checked
  // below.
  ScriptedUserPort quiet;
  ASSERT_EQ(WriteOutputFile(OutputKind::kQsoListFile, in, "/cli.ALL", quiet).result, OutputResult::kWritten);
  // The menu's list file must match the command-line writer's file byte for byte.
  EXPECT_EQ(fs_.Text("/out/DL1ABC-Sektion A.ALL"), fs_.Text("/cli.ALL"));
  // This is contact 1's row: date 151108, time 14:01, call DL1AB, 2 points, mode CW.
  EXPECT_NE(fs_.Text("/out/DL1ABC-Sektion A.CSV").find("151108;14:01;DL1AB;2;CW;"), std::string::npos);
  const auto messages = port_.Messages();
  EXPECT_EQ(messages.back(), "Datei /out/DL1ABC-Sektion A.CSV wurde erstellt.");
}

TEST_F(OutputWindowsTest, ScreenshotOfTheOutputMenu) {
  StartProgram("Nordsee 2008");
  TEingContestStd d(window_->controller().SetupContextFor(), true, false);
  d.show();
  Click(&d, "btnDruck");
  QMenu* menu = d.output_menu();
  // Waits until the popup is on screen, so the screenshot does not catch an empty window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  Shoot(menu, "output_menu");
  menu->close();
}

TEST(EditorWindowTest, ShowsTheFileAndSavesItBackInTheFilesOwnForm) {
  QTemporaryDir dir;
  const std::string path = (dir.path() + "/DL1ABC.SUM").toStdString();
  {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is written with CRLF line ends and single-byte umlauts. The editor must show it
    // with plain newlines and as "Grüße".
    f.write("     Ort: Oldenburg\r\n     Datum: 17.11.2008 Gr\xFC\xDF" "e\r\n");
  }
  TEditorFenster editor(path);
  editor.show();
  EXPECT_EQ(editor.windowTitle(), QString::fromStdString(path));
  EXPECT_EQ(editor.editor()->toPlainText(), QString::fromUtf8("     Ort: Oldenburg\n     Datum: 17.11.2008 Grüße\n"));
  EXPECT_EQ(editor.editor()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(editor.editor()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  // "Courier New" or the metric-compatible face the system puts in its place.
  const QString family = QFontInfo(editor.editor()->font()).family();
  EXPECT_TRUE(family.contains("Courier") || family.contains("Liberation Mono")) << family.toStdString();
  Shoot(&editor, "editor_window");
  // Typing goes to the end of the text, after the last CRLF, so the saved file ends without a line
  // break.
  editor.editor()->moveCursor(QTextCursor::End);
  QTest::keyClicks(editor.editor(), "Unterschrift: Hans M");
  // Adds a non-ASCII character, to check that it is saved back as the single byte 0xF6.
  editor.editor()->insertPlainText(QString::fromUtf8("ö"));
  // Saving also closes the window.
  Click(&editor, "btnSpeichern");
  EXPECT_FALSE(editor.isVisible());
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The original CRLF ends are kept, and the new text is written in the same single-byte form.
  EXPECT_EQ(f.readAll().toStdString(),
            "     Ort: Oldenburg\r\n     Datum: 17.11.2008 Gr\xFC\xDF" "e\r\nUnterschrift: Hans M\xF6");
}

TEST_F(OutputWindowsTest, FiveHundredContactsPrintWithTitleAndHeadOnEveryPage) {
  StartProgram("Nordsee 2008");
  AddContacts(500);
  const ExportInputs in = Inputs();
  QTemporaryDir dir;
  const QString pdf = dir.path() + "/list.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setPageSize(QPageSize(QPageSize::A4));
  QtPageSink pages(printer, 9);
  // The sink must have started its print job before anything is produced into it.
  ASSERT_TRUE(pages.Started());
  ContestLog log(*in.files, in.log_number);
  ASSERT_TRUE(log.OpenContestLog());
  ASSERT_TRUE(ProduceOutput(OutputKind::kPaperQsoList, in, log.log(), pages));
  log.CloseContestLog();
  // Ends the print job, so the PDF is complete before it is read below.
  pages.Finish();
  // 1.4 cm at the printer's resolution, and lines at least as high as the font.
  EXPECT_EQ(pages.left_margin(), static_cast<int>(printer.logicalDpiX() * 1.4 / 2.54));
  EXPECT_GT(pages.line_height(), printer.logicalDpiY() * 9 / 72);

  const auto& drawn = pages.drawn();
  int page = 0, rows = 0;
  // Walks the drawn lines. Each time the page number changes, it must go up by exactly one, the
  // first line must be the bold title with that page number, and two lines later the column head
  // must follow.
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    if (drawn[i].page == page) continue;
    EXPECT_EQ(drawn[i].page, page + 1);
    page = drawn[i].page;
    // Checks that the column head two lines on exists before it is read.
    ASSERT_LT(i + 2, drawn.size());
    // The title is padded to 77 characters, then "Page :" and the page number padded to 4
    // characters.
    EXPECT_EQ(drawn[i].text, PadRight("UKW Nordsee-Contest 2008  -  QSO-Liste     CALL: DL1ABC", 77) + "Page :" +
                                 FormatNumber(page, 4));
    EXPECT_TRUE(drawn[i].bold);
    EXPECT_EQ(drawn[i + 2].text.substr(0, 16), "Nr   DATE   UTC ");
  }
  // A data row has the date 151108 at columns 5 to 10. The length test keeps substr from reading
  // short lines.
  for (const auto& d : drawn) rows += d.text.size() > 11 && d.text.substr(5, 6) == "151108";
  EXPECT_EQ(rows, 500);
  // 500 rows take at least six A4 pages at this font size.
  EXPECT_GE(page, 6);
  // The last line drawn carries the points total.
  EXPECT_NE(drawn.back().text.find(" Punkte"), std::string::npos);
  // The PDF holds as many pages as were drawn.
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The PDF's page count entry must equal the last page number drawn.
  EXPECT_TRUE(f.readAll().contains(QStringLiteral("/Count %1").arg(page).toLatin1()));
}

// The save dialog opens where the operator saved last time (a USB stick,
// the submission folder), kept in the settings file; a folder gone since
// leaves the dialog where it would open anyway.
TEST(SaveDialogTest, OpensInTheFolderLastSavedTo) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("abgabe"));
  const QString folder = QDir(dir.path()).absoluteFilePath("abgabe");
  store::MemoryFileSystem fs;
  ScriptedUserPort port;
  ProgramSettings settings(fs);
  QtOutputHost host(nullptr, port, &settings);
  // Runs when the file dialog appears and accepts it with a file chosen in the folder.
  WhenModal<QFileDialog>([folder](QFileDialog* d) {
    d->selectFile(folder + "/DL0ABC-Sektion A.SUM");
    static_cast<QDialog*>(d)->accept();  // as the "Save" button does
  });
  // The filter argument has the form "description|proposed name".
  const auto first = host.ChooseSaveFile("E-Log Deckblatt (*.SUM)|DL0ABC-Sektion A.SUM", "SUM", "DL0ABC-Sektion A.SUM");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(QString::fromStdString(*first), folder + "/DL0ABC-Sektion A.SUM");
  // The next dialog, from a fresh start of the program: the same folder.
  ProgramSettings again(fs);
  again.Load();
  EXPECT_EQ(QString::fromStdString(again.Get(kOutputFolderKey)), folder);
  QtOutputHost next(nullptr, port, &again);
  QString opened;
  WhenModal<QFileDialog>([&opened](QFileDialog* d) {
    opened = d->directory().absolutePath();
    d->reject();
  });
  EXPECT_FALSE(next.ChooseSaveFile("E-Log Liste (*.ALL)|DL0ABC-Sektion A.ALL", "ALL", "DL0ABC-Sektion A.ALL"));
  EXPECT_EQ(opened, folder);
  // The folder removed: no error, the dialog opens elsewhere.
  ASSERT_TRUE(QDir(folder).removeRecursively());
  WhenModal<QFileDialog>([&opened](QFileDialog* d) {
    opened = d->directory().absolutePath();
    d->reject();
  });
  EXPECT_FALSE(next.ChooseSaveFile("E-Log Liste (*.ALL)|DL0ABC-Sektion A.ALL", "ALL", "DL0ABC-Sektion A.ALL"));
  EXPECT_NE(opened, folder);
}

TEST(PrintCommandTest, PrintsIntoAPdfWithoutAWindowAndFailsForAMissingLog) {
  QTemporaryDir dir;
  // Runs a program in the temporary folder, waits up to 60 seconds and returns its exit code.
  const auto run = [&](const QString& program, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return p.exitCode();
  };
  // Creates log 1 with the command-line tool and then adds one contact to it, so the printing
  // below has data.
  ASSERT_EQ(run(VEK_CLI_PATH, {"new-log", "--name", "Nordsee", "--call", "DL1ABC", "--locator", "JO43KD", "--dok",
                               "I38", "--class", "1", "--postcode-town", "26129 Oldenburg"}),
            0);
  ASSERT_EQ(run(VEK_CLI_PATH, {"add-qso", "1", "--call", "DL2XYZ", "--date", "15.11.2008", "--time", "14:12",
                               "--rcvd2", "001", "--rcvd3", "JO42AB", "--rcvd4", "I23"}),
            0);
  // Each kind must produce a file that begins with the PDF header.
  for (const char* kind : {"summary", "qso-list", "band-list", "multi-check"}) {
    const QString pdf = dir.path() + "/" + kind + ".pdf";
    EXPECT_EQ(run(VEK_GUI_PATH, {"--print", kind, "1", "--pdf", pdf}), 0) << kind;
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << kind;
    EXPECT_TRUE(f.readAll().startsWith("%PDF")) << kind;
  }
  // Log 7 does not exist: the command must exit with 1 and leave no file behind.
  EXPECT_EQ(run(VEK_GUI_PATH, {"--print", "summary", "7", "--pdf", dir.path() + "/none.pdf"}), 1);
  EXPECT_FALSE(QFile::exists(dir.path() + "/none.pdf"));
  // "cabrillo" is not a printable kind here, so the command must also exit with 1.
  EXPECT_EQ(run(VEK_GUI_PATH, {"--print", "cabrillo", "1", "--pdf", dir.path() + "/c.pdf"}), 1);
}

}  // namespace
}  // namespace vek::ui::testing

namespace vek::ui::testing {
namespace {

TEST_F(OutputWindowsTest, AdifImportDialogMapsByKeyboardAndImportsThroughTheEntrySession) {
  StartProgram("Nordsee 2008");
  auto& c = window_->controller();
  auto ctx = EntryContextFor(c, c.CurrentLogNumber(), clock_, port_);
  ASSERT_TRUE(ctx.has_value());
  EntrySession session(std::move(*ctx));
  ASSERT_TRUE(session.Open());
  QTemporaryDir dir;
  const QString path = dir.path() + "/contest.adi";
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two records after the header, which give eight distinct tags: CALL, QSO_DATE, TIME_ON, BAND,
    // MODE, SRX, GRIDSQUARE and DARC_DOK.
    f.write("Exported by another logbook\n<EOH>\n"
            "<CALL:6>DL1AAA <QSO_DATE:8>20081115 <TIME_ON:4>1413 <BAND:2>2m <MODE:2>CW <SRX:3>001\n"
            "<GRIDSQUARE:6>JO31AB <DARC_DOK:3>I23 <EOR>\n"
            "<CALL:6>DL2BBB <QSO_DATE:8>20081115 <TIME_ON:4>1420 <BAND:4>70cm <MODE:3>SSB <SRX:3>002 "
            "<GRIDSQUARE:6>JO42CD <DARC_DOK:3>I12 <EOR>\n");
  }
  TAdifImport d(session);
  d.show();
  // Start stays disabled until a file is loaded and mapped.
  EXPECT_FALSE(d.findChild<QPushButton*>("btnStart")->isEnabled());
  d.LoadFile(path);
  EXPECT_EQ(d.findChild<QLabel*>("lDatei")->text(), path + QString::fromUtf8("  (2 Datensätze)"));
  EXPECT_EQ(d.tags()->count(), 8);
  // By keyboard: mark "Loc" on the right, then Enter on GRIDSQUARE on the left.
  d.fields()->setCurrentRow(8);
  d.tags()->setCurrentRow(0);
  // Finds GRIDSQUARE by its text, not by its row, because the order of the tags is left to the
  // dialog.
  for (int i = 0; i < d.tags()->count(); ++i)
    if (d.tags()->item(i)->text() == "GRIDSQUARE") d.tags()->setCurrentRow(i);
  d.tags()->setFocus();
  // Return maps the current tag onto the current field, and the field then shows both names.
  QTest::keyClick(d.tags(), Qt::Key_Return);
  EXPECT_EQ(d.fields()->item(8)->text(), "Loc (GRIDSQUARE)");
  // The rest by their names, DARC_DOK onto the DOK among them.
  Click(&d, "btnGleicheNamen");
  EXPECT_EQ(d.tags()->count(), 0);
  EXPECT_EQ(d.fields()->item(8)->text(), "Loc (GRIDSQUARE)");
  EXPECT_EQ(d.fields()->item(9)->text(), "DOK (DARC_DOK)");
  EXPECT_TRUE(d.findChild<QPushButton*>("btnStart")->isEnabled());
  Shoot(&d, "adif_import_dialog");
  Click(&d, "btnStart");
  EXPECT_TRUE(d.imported());
  EXPECT_EQ(port_.Messages().back(), W("2 Datensätze importiert"));
  EXPECT_EQ(session.saves(), 2);
  // The multiplier mark is the first four characters of the last square imported: JO42CD gives
  // JO42.
  EXPECT_EQ(GetText(session.last_saved(), qso::kMultiMark1), "JO42");
}

}  // namespace
}  // namespace vek::ui::testing

namespace vek::ui::testing {
namespace {

TEST_F(OutputWindowsTest, EdiHeaderDialogShowsThePreFilledValuesAndKeepsWhatWasTypedHoweverItCloses) {
  StartProgram("Nordsee 2008");
  ExportInputs in = Inputs();
  // Even with the country cleared, the header below shows "DL" for rcoun.
  in.station.country.clear();
  EdiHeader header = EdiHeader::For(in);
  {
    // The dialog is scoped, so it is destroyed before the checks. Values typed before Escape must
    // still reach `header`.
    TEdiKopf d(header, "UKW Nordsee-Contest 2008");
    d.show();
    EXPECT_EQ(d.windowTitle(), "UKW Nordsee-Contest 2008");
    EXPECT_EQ(qobject_cast<QLineEdit*>(d.control("pcall"))->text(), "DL1ABC");
    EXPECT_EQ(qobject_cast<QLineEdit*>(d.control("rcoun"))->text(), "DL");
    EXPECT_EQ(qobject_cast<QLineEdit*>(d.control("psect"))->text(), "S");
    ASSERT_NE(d.findChild<QPushButton*>("btnOK"), nullptr);
    Type(&d, "rtrx", "IC-9700");
    Shoot(&d, "edi_header_dialog");
    QTest::keyClick(&d, Qt::Key_Escape);
  }
  // The typed rig survives Escape, and the pre-filled club stays as it was.
  EXPECT_EQ(header.Value("rtrx"), "IC-9700");
  EXPECT_EQ(header.Value("pclub1"), "DARC");
}

// The locator contest's robots take one file per band: the menu offers them
// beside its fixed items, and the header dialog does not let a text through
// that such a file cannot carry.
TEST_F(OutputWindowsTest, TheMenuWritesOneCheckedEdiFilePerBandAndTheHeaderRefusesWhatItCannotCarry) {
  StartProgram("Nordsee 2008");
  AddContacts(12);
  TEingContestStd d(window_->controller().SetupContextFor(), true, false);
  MemoryHost host;
  QMenu* menu = ShowOutputMenu(d, host);
  QAction* fixed = MenuItem(menu, "EDI-Datei");
  QAction* per_band = MenuItem(menu, kBandEdiMenuCaption);
  ASSERT_NE(fixed, nullptr);
  // The contest's own EDI item stays disabled, while the per-band item works.
  EXPECT_FALSE(fixed->isEnabled());  // the contest's own item stays as it is
  ASSERT_NE(per_band, nullptr);
  ASSERT_TRUE(per_band->isEnabled());
  per_band->trigger();
  menu->close();
  ASSERT_FALSE(host.proposals.empty());
  // The proposed name is the call followed by the band's frequency in MHz.
  EXPECT_EQ(host.proposals.front(), "DL1ABC-144.EDI");
  const std::string text = fs_.Text("/out/DL1ABC-144.EDI");
  EXPECT_NE(text.find("PBand=144 MHz\r\n"), std::string::npos);
  const auto messages = port_.Messages();
  ASSERT_FALSE(messages.empty());
  // rfind with position 0 checks that the message begins with this text. The rest of the message
  // is the EDI check's report.
  EXPECT_EQ(messages.back().rfind("Datei /out/DL1ABC-144.EDI wurde erstellt. Die EDI-Pr\xFC" "fung fand", 0), 0u)
      << messages.back();

  ExportInputs in = Inputs();
  // Selects band 'k', the band every contact from AddContacts was written on.
  in.edi_band = 'k';
  EdiHeader header = EdiHeader::For(in);
  ScriptedUserPort told;
  // Has its own port, so the dialog's refusal can be counted apart from port_.
  TEdiKopf dialog(header, "UKW Nordsee-Contest 2008", nullptr, &told);
  dialog.show();
  // This city text has a character the file cannot carry. OK must show one message naming the
  // field "Stadt", keep the dialog open and put focus back on that field.
  qobject_cast<QLineEdit*>(dialog.control("rcity"))->setText(QString::fromUtf8("Köln €"));
  Click(&dialog, "btnOK");
  ASSERT_EQ(told.Messages().size(), 1u);
  EXPECT_NE(told.Messages().front().find("\"Stadt\""), std::string::npos);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.focusWidget(), dialog.control("rcity"));
  // Without that character the dialog accepts and closes, with no further message. The header then
  // holds the city in single-byte form.
  qobject_cast<QLineEdit*>(dialog.control("rcity"))->setText(QString::fromUtf8("Köln"));
  Click(&dialog, "btnOK");
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(told.Messages().size(), 1u);
  EXPECT_EQ(header.Value("rcity"), "K\xF6ln");
}

}  // namespace
}  // namespace vek::ui::testing
