// The parts of the web backend that do not need a browser, built natively:
// its own CRC-32 against zlib's, the keys of the page's events, and the
// enhanced picture's size within the page's memory.
#include <gtest/gtest.h>
#include <zlib.h>

#include <utility>
#include <vector>

#include "host/capture/Crc.h"
#include "host/web/PictureBudget.h"
#include "host/web/WebKeys.h"
#include "platform/KeyNames.h"

namespace {

// Runs the browser host's checksum and key handling as ordinary native tests. Sample buffers go
// through both checksum functions and the results must agree. Key names are then tried in two
// ways: singly, as a lookup from name to keystroke, and in sequences through a pause latch that
// carries its state from one press to the next. The expected results stand in tables, so another
// case is another row.
U32 ZlibCrc(const std::vector<U8>& Bytes) {
  return static_cast<U32>(crc32(0L, Bytes.data(), static_cast<uInt>(Bytes.size())));
}

TEST(WebCrc, EqualsZlib) {
  std::vector<U8> Frame(64000);
  // Varied bytes for a 320 by 200 picture: K = 320 gives 2240 + 1 = 2241, stored as 193, so the
  // second row does not start like the first, which begins with 0.
  for (std::size_t K = 0; K < Frame.size(); ++K) Frame[K] = static_cast<U8>(K * 7 + K / 320);
  const std::vector<U8> Check = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // All five lengths differ (0, 1, 255, 9 and 64000), so the byte count in a failure message tells
  // which input it was.
  for (const std::vector<U8>& Bytes :
       {std::vector<U8>{}, std::vector<U8>{0}, std::vector<U8>(255, 0xFF), Check, Frame})
    EXPECT_EQ(Crc32(Bytes.data(), Bytes.size()), ZlibCrc(Bytes)) << Bytes.size() << " bytes";
  // The well-known CRC-32 check value of the digits 1 to 9, a reference that does not depend on
  // the zlib linked in.
  EXPECT_EQ(Crc32(Check.data(), Check.size()), 0xCBF43926u);
}

TEST(WebKeys, SameKeystrokesAsTheWindow) {
  const struct {
    const char* Key;
    // Empty means that the key types nothing. That differs from the stroke with both parts 0 which
    // "Cancel" gives, so a plain number could not tell the two apart. "Escapes" and "F13" make
    // sure that names are matched whole and not by their beginnings.
    std::optional<U16> Stroke;
  } Cases[] = {
      {"Escape", Keystroke(27, 0x01)},
      {"ArrowLeft", Keystroke(0, 0x4B)},
      {"ArrowRight", Keystroke(0, 0x4D)},
      {"ArrowUp", Keystroke(0, 0x48)},
      {"ArrowDown", Keystroke(0, 0x50)},
      {"Cancel", Keystroke(0, 0)},
      {"<", Keystroke('<', 0)},
      {">", Keystroke('>', 0)},
      {"!", Keystroke('!', 0)},
      {"K", Keystroke('K', 0)},
      {" ", PcKey::Space},
      {"Enter", PcKey::Enter},
      {"Tab", PcKey::Tab},
      {"Backspace", PcKey::Backspace},
      {"F1", PcKey::F1},
      {"F12", PcKey::F12},
      {"Home", PcKey::Home},
      {"PageDown", PcKey::PageDown},
      {"Delete", PcKey::Delete},
      {"~", Keystroke('~', 0)},
      {"\x7F", std::nullopt},
      {"\xC3\xA9", std::nullopt},  // a letter outside ASCII
      {"", std::nullopt},
      {"Shift", std::nullopt},
      {"F13", std::nullopt},
      {"Escapes", std::nullopt},
  };
  for (const auto& Case : Cases) EXPECT_EQ(WebKeystroke(Case.Key), Case.Stroke) << Case.Key;
}

// The page's presses through the pause latch, as the window's go: keys that
// type nothing and the browser's repeats of Pause do not end a pause;
// Ctrl+Pause ("Cancel") is Ctrl-Break, paused or not.
TEST(WebKeys, PauseAsInTheWindow) {
  using enum PressFate;
  const struct {
    const char* Name;
    std::vector<std::pair<const char*, bool>> Presses;  // key, repeat
    // One fate for each press, in order. The press that ends a pause is itself consumed: after
    // "Pause", "ArrowRight" is swallowed and only the "!" behind it is delivered.
    std::vector<PressFate> Fates;
    bool PausedAfter;
  } Cases[] = {
      {"Pause, then a key",
       {{"Pause", false}, {"ArrowRight", false}, {"!", false}},
       {Consume, Consume, Deliver},
       false},
      {"keys that type nothing",
       {{"Pause", false},
        {"Shift", false},
        {"Control", false},
        {"Alt", false},
        {"CapsLock", false},
        {"NumLock", false},
        {"Meta", false}},
       {Consume, Consume, Consume, Consume, Consume, Consume, Consume},
       true},
      {"Pause held down",
       {{"Pause", false}, {"Pause", true}, {"Pause", true}},
       {Consume, Consume, Consume},
       true},
      {"a key held down ends it",
       {{"Pause", false}, {"ArrowUp", true}, {"ArrowUp", true}},
       {Consume, Consume, Deliver},
       false},
      {"Ctrl+Pause",
       {{"Cancel", false}, {"Pause", false}, {"Cancel", false}},
       {Deliver, Consume, Deliver},
       false},
      {"Pause twice", {{"Pause", false}, {"Pause", false}}, {Consume, Consume}, false},
  };
  for (const auto& Case : Cases) {
    // A new latch for each case, since some cases end paused and would change the fates of the
    // next one.
    PauseLatch Latch;
    std::vector<PressFate> Fates;
    for (auto [Key, Repeat] : Case.Presses) Fates.push_back(WebPress(Latch, Key, Repeat));
    EXPECT_EQ(Fates, Case.Fates) << Case.Name;
    // The fates alone do not show the final state: "Pause twice" and "Pause held down" consume
    // every press, yet only the second is still paused.
    EXPECT_EQ(Latch.Paused(), Case.PausedAfter) << Case.Name;
  }
}

TEST(PictureBudget, ShrinksToTheBudgetKeepingTheShape) {
  const struct {
    int Width, Height;
    long long Most;
    std::pair<int, int> Drawn;
  } Cases[] = {
      {1440, 1080, 3840LL * 2160, {1440, 1080}},  // within: as shown
      {3840, 2160, 3840LL * 2160, {3840, 2160}},  // exactly the budget
      {7680, 4320, 3840LL * 2160, {3840, 2160}},  // 4K at 2x: half each side
      {7680, 4320, 3840LL * 2160 / 4, {1920, 1080}},
      {2000, 1000, 1000LL * 1000, {1414, 707}},  // rounded down, within
      {100000, 1, 1000, {1000, 1}},              // neither side below 1
  };
  for (const auto& Case : Cases) {
    const auto Drawn = WithinPixels(Case.Width, Case.Height, Case.Most);
    EXPECT_EQ(Drawn, Case.Drawn) << Case.Width << " x " << Case.Height << " within " << Case.Most;
    EXPECT_LE(static_cast<long long>(Drawn.first) * Drawn.second, std::max(Case.Most, 1LL));
  }
}

TEST(PictureBudget, AQuarterEachTimeUntilTheLeast) {
  EXPECT_EQ(SmallerBudget(3840LL * 2160, 640LL * 400), 1920LL * 1080);
  EXPECT_EQ(SmallerBudget(1280LL * 800, 640LL * 400), 640LL * 400);
  EXPECT_EQ(SmallerBudget(1280LL * 800 - 4, 640LL * 400), std::nullopt);
}

}  // namespace
