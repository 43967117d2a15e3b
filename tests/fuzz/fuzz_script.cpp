// Scripts of any content, as a headless run reads them: parsing never overruns, a parsed script
// is in time order with no more keys than characters, and an error quotes at most the start of
// its line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/script/script.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// "s.txt line N: why: " and at most 60 characters of the line and "...".
constexpr std::size_t kLongestError = 200;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto script = platform::ParseScript(text, "s.txt");
  if (!script) {
    Require(script.error().starts_with("s.txt line "));
    Require(script.error().size() <= kLongestError);
    return 0;
  }
  std::size_t keys = 0;
  for (std::size_t i = 0; i < script->size(); ++i) {
    const platform::ScriptAction& a = (*script)[i];
    Require(i == 0 || (*script)[i - 1].at <= a.at);
    Require(a.line >= 1 && static_cast<std::size_t>(a.line) <= size);
    keys += a.keys.size();
  }
  Require(keys <= size);
  return 0;
}
