// The prefix lookup over the calls of a real list of contest calls, against
// tables built from the real country file (both from hamradio-files), the
// way a batch of `prefix --stdin` runs it.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/recording_port.h"
#include "refdata/cty_import.h"
#include "refdata/prefix_lookup.h"
#include "store/memory_file_system.h"

namespace {

std::string Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void BM_LookupPrefix(benchmark::State& state) {
  const std::string dat = Read("/usr/share/hamradio-files/cty.dat");
  if (dat.empty()) {
    state.SkipWithError("hamradio-files is not installed");
    return;
  }
  std::vector<std::string> calls;
  std::istringstream scp(Read("/usr/share/hamradio-files/MASTER.SCP"));
  for (std::string line; std::getline(scp, line);)
    if (!line.empty() && line[0] != '#') calls.push_back(line);
  vek::store::MemoryFileSystem fs;
  vek::store::StoreEnvironment env;
  env.fs = &fs;
  vek::store::FileManager fm(env);
  fm.InitFileManager();
  vek::SuiteFiles files(fm);
  vek::CtyImportCounts counts;
  vek::ImportCty(files, vek::ParseCtyDat(dat), vek::ParseCtyCsv(Read("/usr/share/hamradio-files/cty.csv")),
                 counts);
  vek::RecordingPort port;
  port.SetDefaultChoice(vek::RecordingPort::kTakePreselected);
  vek::PrefixLookup lookup(files, port, 155000);
  // The batch's way, as `vekcontest-cli prefix --stdin` looks calls up: the
  // tables stay open between the lookups.
  lookup.HoldTables();
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    found += lookup.LookupPrefix(calls[i++ % calls.size()], 0).status == vek::PrefixStatus::kFound;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["found_share"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LookupPrefix)->Unit(benchmark::kMicrosecond);

// The alternative `prefix --stdin` is measured against: a plain resolver of
// the same country file (exact calls, then the longest prefix; no dates,
// redirections or special pairs), which writes the same kind of line.
void BM_PlainResolver(benchmark::State& state) {
  const std::string dat = Read("/usr/share/hamradio-files/cty.dat");
  if (dat.empty()) {
    state.SkipWithError("hamradio-files is not installed");
    return;
  }
  struct Entity {
    std::string name, continent, prefix;
  };
  std::vector<Entity> entities;
  std::unordered_map<std::string, std::size_t> prefixes, exact;
  std::istringstream in(dat);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    if (line[0] != ' ') {
      std::vector<std::string> f;
      std::istringstream cells(line);
      for (std::string c; std::getline(cells, c, ':');) f.push_back(c.substr(c.find_first_not_of(' ')));
      if (f.size() >= 8) entities.push_back({f[0], f[3], f[7]});
      continue;
    }
    std::string item;
    for (char c : line + ",") {
      if (c == ',' || c == ';') {
        const std::string plain = item.substr(0, item.find_first_of("([<{~"));
        if (!plain.empty() && !entities.empty()) {
          if (plain[0] == '=') exact[plain.substr(1)] = entities.size() - 1;
          else prefixes[plain] = entities.size() - 1;
        }
        item.clear();
      } else if (c != ' ') {
        item += c;
      }
    }
  }
  std::vector<std::string> calls;
  std::istringstream scp(Read("/usr/share/hamradio-files/MASTER.SCP"));
  for (std::string line; std::getline(scp, line);)
    if (!line.empty() && line[0] != '#') calls.push_back(line);
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& call = calls[i++ % calls.size()];
    const Entity* e = nullptr;
    if (auto it = exact.find(call); it != exact.end()) e = &entities[it->second];
    for (std::size_t n = call.size(); !e && n > 0; --n)
      if (auto it = prefixes.find(call.substr(0, n)); it != prefixes.end()) e = &entities[it->second];
    out += call;
    out += e ? "\tfound\t" + e->prefix + "\t" + e->continent + "\t" + e->name + "\n" : "\tnot_found\n";
    if (out.size() > (1 << 16)) out.clear();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainResolver)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
