// A small writer of indented JSON in UTF-8. Strings are bytes, read as the program draws text:
// valid UTF-8 goes through as it is, and a byte that is not valid UTF-8 is written as its
// Windows-1252 character, so the output is valid JSON whatever the input holds (and such a
// string no longer gives back its exact bytes). Only the quote, the backslash and the control
// characters are escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel::tool {

class JsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The name of the next member of the object being written.
  JsonWriter& Key(std::string_view name);
  void String(std::string_view value);
  void Number(std::int64_t value);
  void Bool(bool value);
  void Null();

  // The document written so far, ending in a line break.
  std::string Text() const { return out_ + "\n"; }

 private:
  struct Scope {
    bool empty = true;
  };
  void BeforeValue();
  void NewLine();
  void Open(char bracket);
  void Close(char bracket);
  void Quoted(std::string_view text);

  std::string out_;
  std::vector<Scope> scopes_;
  bool afterKey_ = false;
};

}  // namespace vistrel::tool
