// A small writer of indented JSON. Strings are bytes: control characters and bytes from 0x7F up
// are written as \u00XX, so the output is valid JSON whatever the input holds.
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
