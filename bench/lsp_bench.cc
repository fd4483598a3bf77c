// tambrix-lsp in process on a listing of 10,000 lines: the first
// diagnostics after didOpen, one-character edits at random lines (each
// timed from the didChange to its published diagnostics), the same with
// every line checked again on every change (--whole-document), and the
// memory the open document takes and keeps over 100,000 edits.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "lsp/server.h"

namespace {

const char kUri[] = "file:///bench/large.bas";

// Lines 0 to 9999 of every statement kind, with targets that exist.
std::string LargeListing() {
  const char* texts[] = {
      "REM block {k}",
      "LET a=INT (RND*100)+1: LET b$=\"text\"+STR$ a",
      "DIM c(10): DIM d$(5,8)",
      "FOR i=1 TO 10 STEP 2: LET c(i)=i*i+{k}: NEXT i",
      "IF a>50 THEN PRINT AT 1,2;\"big\";TAB 10;a: GO TO {next}",
      "PRINT INK 2;PAPER 7;\"small \";b$( TO 3);\" \";d$(2,1 TO 4)",
      "READ x,y$: DATA 1,\"two\",3.5E2",
      "RESTORE {here}: DEF FN f(x,y)=x*y+{k}",
      "LET r=FN f(a,2)/(1+ABS SIN PI)",
      "PLOT 10,20: DRAW 30,-40: DRAW 5,5,PI/2: CIRCLE 128,88,{k}",
      "BEEP 0.1,a/10: POKE 23692,255: PRINT PEEK 23692",
      "IF INKEY$=\"q\" THEN GO SUB {here}",
      "LET p=p+1",
      "PRINT p;",
      "RETURN",
  };
  const size_t count = sizeof texts / sizeof texts[0];
  std::string listing;
  for (int n = 0; n < 10000; ++n) {
    std::string text = texts[static_cast<size_t>(n) % count];
    auto put = [&](const std::string& key, int value) {
      for (size_t at = text.find(key); at != std::string::npos; at = text.find(key)) {
        text.replace(at, key.size(), std::to_string(value));
      }
    };
    put("{k}", n / static_cast<int>(count));
    put("{next}", std::min(n + 1, 9999));
    put("{here}", n - n % static_cast<int>(count));
    listing += std::to_string(n) + " " + text + "\n";
  }
  return listing;
}

std::string Message(const Json& message) { return message.dump(); }

std::string OpenMessage(const std::string& text) {
  return Message({{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"},
                  {"params", {{"textDocument", {{"uri", kUri}, {"languageId", "zxbasic"},
                                                {"version", 1}, {"text", text}}}}}});
}

// Replaces the character at the end of the line's number with itself plus
// nothing: a one-character edit that keeps the program valid (a blank
// typed after the line number, then taken away again).
std::string EditMessage(int version, int line, bool add) {
  Json range = {{"start", {{"line", line}, {"character", 5}}},
                {"end", {{"line", line}, {"character", add ? 5 : 6}}}};
  return Message({{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"},
                  {"params", {{"textDocument", {{"uri", kUri}, {"version", version}}},
                              {"contentChanges", {{{"range", range}, {"text", add ? " " : ""}}}}}}});
}

// The same lines without their numbers, for label mode (numbered from 0
// in steps of 1, so that 10,000 lines fit).
std::string LabelledListing() {
  std::string numbered = LargeListing(), text;
  for (size_t at = 0; at < numbered.size();) {
    size_t end = numbered.find('\n', at);
    size_t blank = numbered.find(' ', at);
    text.append(numbered, blank + 1, end - blank);
    at = end + 1;
  }
  return text;
}

void StartServer(Server& server, bool whole, bool labels = false) {
  server.outFd = open("/dev/null", O_WRONLY);
  server.settings.wholeDocument = whole;
  if (labels) {
    server.settings.labels = CheckSettings::Labels::ON;
    server.settings.labelStart = 0;
    server.settings.labelStep = 1;
  }
  HandleMessage(server, Message({{"jsonrpc", "2.0"}, {"id", 0}, {"method", "initialize"},
                                 {"params", {{"capabilities", Json::object()}}}}));
  HandleMessage(server, Message({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}}));
}

long ResidentBytes() {
  long pages = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(statm);
  return resident * sysconf(_SC_PAGESIZE);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void BM_LspFirstDiagnostics(benchmark::State& state) {
  std::string open = OpenMessage(LargeListing());
  for (auto _ : state) {
    Server server;
    StartServer(server, false);
    HandleMessage(server, open);
    Publish(server);
    close(server.outFd);
  }
}
BENCHMARK(BM_LspFirstDiagnostics)->Unit(benchmark::kMillisecond);

// 1,000 edits at random lines, each timed alone; the counters give the
// median and the 90th percentile in microseconds.
void Edits(benchmark::State& state, bool whole, bool labels = false) {
  std::string listing = labels ? LabelledListing() : LargeListing();
  Server server;
  StartServer(server, whole, labels);
  HandleMessage(server, OpenMessage(listing));
  Publish(server);
  std::mt19937 random(17);
  std::vector<double> times;
  int version = 2;
  for (auto _ : state) {
    int line = static_cast<int>(random() % 10000);
    for (bool add : {true, false}) {
      std::string edit = EditMessage(version++, line, add);
      auto start = std::chrono::steady_clock::now();
      HandleMessage(server, edit);
      Publish(server);
      auto end = std::chrono::steady_clock::now();
      times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
  }
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  state.counters["median_us"] = Median(times);
  state.counters["p90_us"] = sorted.empty() ? 0 : sorted[sorted.size() * 9 / 10];
  close(server.outFd);
}

void BM_LspOneCharacterEdit(benchmark::State& state) { Edits(state, false); }
BENCHMARK(BM_LspOneCharacterEdit)->Iterations(500)->Unit(benchmark::kMicrosecond);

void BM_LspOneCharacterEditWholeDocument(benchmark::State& state) { Edits(state, true); }
BENCHMARK(BM_LspOneCharacterEditWholeDocument)->Iterations(50)->Unit(benchmark::kMicrosecond);

// Label mode: the same edits in the same lines written without numbers.
void BM_LspOneCharacterEditLabelMode(benchmark::State& state) { Edits(state, false, true); }
BENCHMARK(BM_LspOneCharacterEditLabelMode)->Iterations(50)->Unit(benchmark::kMicrosecond);

// Resident memory per byte of open text, beyond what the first document
// brings (the server's buffers and tables): the slope from one open copy of
// the listing to ten. And what 100,000 edits add on top.
void BM_LspMemory(benchmark::State& state) {
  std::string listing = LargeListing();
  for (auto _ : state) {
    long before = ResidentBytes();
    Server server;
    StartServer(server, false);
    HandleMessage(server, OpenMessage(listing));
    Publish(server);
    long opened = ResidentBytes();
    std::mt19937 random(5);
    int version = 2;
    for (int i = 0; i < 50000; ++i) {
      int line = static_cast<int>(random() % 10000);
      HandleMessage(server, EditMessage(version++, line, true));
      Publish(server);
      HandleMessage(server, EditMessage(version++, line, false));
      Publish(server);
    }
    long edited = ResidentBytes();
    for (int copy = 1; copy < 10; ++copy) {
      std::string text = OpenMessage(listing);
      std::string uri = std::string(kUri) + std::to_string(copy);
      text.replace(text.find(kUri), std::string(kUri).size(), uri);
      HandleMessage(server, text);
      Publish(server);
    }
    long ten = ResidentBytes();
    double bytes = static_cast<double>(listing.size());
    state.counters["text_bytes"] = bytes;
    state.counters["first_document_bytes"] = static_cast<double>(opened - before);
    state.counters["bytes_per_text_byte"] = static_cast<double>(ten - edited) / (9 * bytes);
    state.counters["growth_after_100000_edits"] = static_cast<double>(edited - opened);
    close(server.outFd);
  }
}
BENCHMARK(BM_LspMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The same slope for listings in label mode, which keep their whole
// reading and the verdicts of their lines besides.
void BM_LspMemoryLabelMode(benchmark::State& state) {
  std::string listing = LabelledListing();
  for (auto _ : state) {
    Server server;
    StartServer(server, false, true);
    HandleMessage(server, OpenMessage(listing));
    Publish(server);
    long one = ResidentBytes();
    for (int copy = 1; copy < 10; ++copy) {
      std::string text = OpenMessage(listing);
      std::string uri = std::string(kUri) + std::to_string(copy);
      text.replace(text.find(kUri), std::string(kUri).size(), uri);
      HandleMessage(server, text);
      Publish(server);
    }
    long ten = ResidentBytes();
    state.counters["bytes_per_text_byte"] =
        static_cast<double>(ten - one) / (9 * static_cast<double>(listing.size()));
    close(server.outFd);
  }
}
BENCHMARK(BM_LspMemoryLabelMode)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
