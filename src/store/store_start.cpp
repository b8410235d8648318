/*
 * Starts the record store and turns what it finds into messages for the operator. StartStore
 * initialises the file manager under one error-log name and switches to a second once the store
 * runs. It then installs the lock-question routine that AskThrough builds, unless the manager
 * already has one. TellRepairs drains the manager's disagreements and repair notes and reports
 * each through the user port, with DisagreementText choosing the wording by error number. The
 * texts are composed in UTF-8 and converted to CP1252 only where they are handed to the port.
 */
#include "store/store_start.h"

#include "base/cp1252.h"

namespace vek::store {

LockQuestionRoutine AskThrough(UserPort& port, bool german) {
  // The routine keeps a reference to port, so the port must outlive every copy of the routine;
  // german is copied into it.
  return [&port, german](const std::string& display_name, LockQuestion type) {
    // Rebuild and create questions never reach the operator: the routine answers yes at once. Only
    // held files and missing paths are asked, and the operator's answer is returned.
    if (type == LockQuestion::kRebuildIndex || type == LockQuestion::kCreateFiles) return true;
    return port.AskYesNo(LockQuestionText(display_name, type, german));
  };
}

bool StartStore(FileManager& fm, UserPort& port, bool german) {
  // The first name is in force only while InitFileManager runs, so failures during initialisation
  // are logged apart from those of the running store.
  fm.SetErrorLogName("KX.ERR");
  // Any nonzero result counts as a refused start; the log name then stays at the first one.
  if (fm.InitFileManager(FileManager::kPageBuffers, 32) != 0) {
    port.Inform(german ? "Dateiverwaltung konnte nicht initialisiert werden" : "Error initializising file manager");
    return false;
  }
  fm.SetErrorLogName("IFD.ERR");
  // A routine that is already set is kept; only a manager without one gets AskThrough.
  if (!fm.HasLockQuestion()) fm.SetLockQuestion(AskThrough(port, german));  // a companion brings its own
  return true;
}

Text DisagreementText(const FileManager::Disagreement& d, bool german) {
  const std::string& n = d.file_name;
  // The case is chosen by error number. Both count mismatches print room against listed: room 40
  // and listed 42 gives "has room for 40 record(s) where its index ... lists 42". Every other
  // number falls through to the record text.
  if (d.error == kRecordsMissing)
    return german ? "Die Datei " + n + ".DAT hat Platz für " + std::to_string(d.room) + " Datensätze, ihr Index " + n +
                        ".IX nennt " + std::to_string(d.listed) +
                        ". Sie wurde geleert, gekürzt oder ersetzt; es wurde nichts geändert. Legen Sie die richtige "
                        "Datei zurück, oder bauen Sie den Index neu auf, um mit dem weiterzuarbeiten, was sie hält."
                  : "The file " + n + ".DAT has room for " + std::to_string(d.room) + " record(s) where its index " + n +
                        ".IX lists " + std::to_string(d.listed) +
                        ": it was emptied, cut or replaced; nothing was changed. Put the right file back, or rebuild " +
                        n + " to go on with what it holds.";
  if (d.error == kRecordsNotListed)
    return german ? "Die Datei " + n + ".DAT hält " + std::to_string(d.room) + " Datensätze, ihr Index " + n + ".IX nennt " +
                        std::to_string(d.listed) +
                        ", und keine Änderung wurde unterbrochen: eine andere Datei liegt an ihrer Stelle; es wurde "
                        "nichts geändert. Legen Sie die richtige Datei zurück, oder bauen Sie den Index neu auf, um mit "
                        "dem weiterzuarbeiten, was sie hält."
                  : "The file " + n + ".DAT holds " + std::to_string(d.room) + " record(s) where its index " + n +
                        ".IX lists " + std::to_string(d.listed) +
                        ", and no change was cut short: another file lies in its place; nothing was changed. Put the "
                        "right file back, or rebuild " + n + " to go on with what it holds.";
  // Reached for kRecordNotAsIndexed and for any number not matched above; of the counts, only
  // d.record is used.
  return german ? "Der Datensatz " + std::to_string(d.record) + " der Datei " + n +
                      ".DAT passt nicht zu seinem Indexeintrag (überschrieben oder eine fremde Datei); es wurde nichts "
                      "geändert. Prüfen Sie die Datei und bauen Sie sie neu auf oder legen Sie die richtige zurück."
                : "Record " + std::to_string(d.record) + " of " + n +
                      ".DAT does not carry the key its index entry names (overwritten, or another file's); nothing "
                      "was changed. Check the file, and rebuild it or put the right one back.";
}

void TellRepairs(FileManager& fm, UserPort& port, bool german) {
  // Disagreements are reported before repair notes, one message each, converted from UTF-8 to
  // CP1252 for the port.
  for (const FileManager::Disagreement& d : fm.TakeDisagreements()) port.Inform(Utf8ToCp1252(DisagreementText(d, german)));
  for (const FileManager::RepairNote& n : fm.TakeRepairNotes()) {
    const std::string count = std::to_string(n.records_dropped);
    Text text = german ? "Die Datei " + n.file_name + ".DAT war beschädigt. " + count +
                             " Datensatz/Datensätze konnte(n) nicht übernommen werden; die Bytes stehen in " +
                             n.file_name + ".MSG."
                       : "The file " + n.file_name + ".DAT was damaged. " + count +
                             " record(s) could not be kept; their bytes are in " + n.file_name + ".MSG.";
    // The sentence naming the copy is added only when the note carries one.
    if (!n.copy.empty())
      text += german ? " Die Datei vor der Reparatur ist " + n.copy + "." : " The file as it was is " + n.copy + ".";
    port.Inform(Utf8ToCp1252(text));
  }
}

}  // namespace vek::store
