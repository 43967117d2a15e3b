#include "password/password_code.h"

namespace vistrel {

namespace {

constexpr std::uint8_t kMixKey = 42;

bool IsExcluded(std::uint8_t r) {
  return r <= 32 || r == '=' || r == '[' || r == ']' || (r >= 127 && r <= 144) || r >= 147;
}

std::uint8_t At(const std::string& s, std::size_t i) {
  return static_cast<std::uint8_t>(s[i]);
}

// One position of either pass: key with the length, then 42 at the pass's first position or
// the position less one and the neighbour the pass has already left.
void MixPosition(std::string& s, std::size_t i, bool first, std::size_t neighbour) {
  auto n = static_cast<std::uint8_t>(s.size());
  std::uint8_t c = MixStep(At(s, i), n);
  if (first) {
    c = MixStep(c, kMixKey);
  } else {
    c = MixStep(c, static_cast<std::uint8_t>(i));  // i is the 1-based position less one
    c = MixStep(c, At(s, neighbour));
  }
  s[i] = static_cast<char>(c);
}

}  // namespace

std::uint8_t MixStep(std::uint8_t c, std::uint8_t key) {
  auto r = static_cast<std::uint8_t>(c ^ key);
  return IsExcluded(r) ? c : r;
}

void ForwardPass(std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i)
    MixPosition(s, i, i == 0, i - 1);
}

void BackwardPass(std::string& s) {
  for (std::size_t i = s.size(); i-- > 0;)
    MixPosition(s, i, i + 1 == s.size(), i + 1);
}

PasswordCode EncodePassword(std::string_view password) {
  std::string s(password);
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  ForwardPass(s);
  if (s.size() >= 2) BackwardPass(s);
  return s;
}

}  // namespace vistrel
