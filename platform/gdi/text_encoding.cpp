// Text as UTF-8 with Windows-1252 for the bytes that are not valid UTF-8.
#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal/font_engine.h"

namespace win {

namespace {

bool Continuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
  return byte >= low && byte <= high;
}

// The length of the valid UTF-8 sequence at the start of text, 0 when there is none: no
// overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t SequenceLength(std::string_view text) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead < 0xC2 || lead > 0xF4 || text.size() < length) return 0;
  // The second byte's range depends on the lead; the others are plain continuation bytes.
  unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (!Continuation(at(1), low, high)) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!Continuation(at(i))) return 0;
  }
  return length;
}

}  // namespace

TextCharacter DecodeCharacter(std::string_view text) {
  if (text.empty()) return {};
  auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = SequenceLength(text);
  if (length == 0) {
    // Windows maps the bytes code page 1252 leaves undefined to the C1 controls of the same value.
    return {internal::CodePage1252ToUnicode(lead).value_or(lead), 1};
  }
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t code = lead & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i)
    code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  return {code, length};
}

std::size_t NextCharacter(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  return at + DecodeCharacter(text.substr(at)).length;
}

std::size_t CharacterStart(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  // A lead byte is never inside another character, so a valid sequence that starts up to three
  // bytes before and reaches past `at` is the character that holds it.
  for (std::size_t back = std::min<std::size_t>(at, 3); back > 0; --back) {
    if (SequenceLength(text.substr(at - back)) > back) return at - back;
  }
  return at;
}

std::size_t PreviousCharacter(std::string_view text, std::size_t at) {
  at = std::min(at, text.size());
  return at == 0 ? 0 : CharacterStart(text, at - 1);
}

std::string TextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    TextCharacter c = DecodeCharacter(text.substr(at));
    if (c.code < 0x80) {
      out += static_cast<char>(c.code);
    } else if (c.code < 0x800) {
      out += static_cast<char>(0xC0 | (c.code >> 6));
      out += static_cast<char>(0x80 | (c.code & 0x3F));
    } else if (c.code < 0x10000) {
      out += static_cast<char>(0xE0 | (c.code >> 12));
      out += static_cast<char>(0x80 | ((c.code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c.code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c.code >> 18));
      out += static_cast<char>(0x80 | ((c.code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c.code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c.code & 0x3F));
    }
    at += c.length;
  }
  return out;
}

}  // namespace win
