/*
 * Builds an indented JSON document in one string as the calls come in. Every key and value first
 * passes BeforeValue, which sets commas and line breaks from a stack of open scopes. Key raises a
 * flag so that the value after it stays on its line. The caller must close each scope it opens and
 * follow each key with one value.
 */
#include "tools/json_writer.h"

#include "platform/gdi/gdi.h"

namespace vistrel::tool {

void JsonWriter::BeginObject() {
  Open('{');
}

void JsonWriter::EndObject() {
  Close('}');
}

void JsonWriter::BeginArray() {
  Open('[');
}

void JsonWriter::EndArray() {
  Close(']');
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  BeforeValue();
  Quoted(name);
  out_ += ": ";
  afterKey_ = true;
  return *this;
}

void JsonWriter::String(std::string_view value) {
  BeforeValue();
  Quoted(value);
}

void JsonWriter::Number(std::int64_t value) {
  BeforeValue();
  out_ += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
}

void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  // The outermost value has no scope around it and needs neither comma nor line break.
  if (scopes_.empty()) return;
  if (!scopes_.back().empty) out_ += ',';
  scopes_.back().empty = false;
  NewLine();
}

void JsonWriter::NewLine() {
  out_ += '\n';
  out_.append(2 * scopes_.size(), ' ');
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  out_ += bracket;
  scopes_.push_back({});
}

void JsonWriter::Close(char bracket) {
  bool empty = scopes_.back().empty;
  // Popped before NewLine so that the bracket is indented like the line that opened it. An empty
  // scope closes on the same line, as "[]". A scope must be open here.
  scopes_.pop_back();
  if (!empty) NewLine();
  out_ += bracket;
}

void JsonWriter::Quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out_ += '"';
  std::string utf8 = win::TextToUtf8(text);
  for (char c : utf8) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out_ += '\\';
      out_ += c;
    } else if (byte < 0x20) {
      out_ += "\\u00";
      out_ += kHex[byte >> 4];
      out_ += kHex[byte & 0xF];
    } else {
      out_ += c;
    }
  }
  out_ += '"';
}

}  // namespace vistrel::tool
