/*
 * Turns the text of a resource script into dialog templates, accepting only DIALOG resources. The
 * text is first split into a full list of tokens, which a recursive descent parser then reads from
 * front to back, looking one token ahead. Each parsing step returns false on failure, and the
 * first message recorded becomes the error of the whole call. Registration parses a script
 * completely to check it, then stores the source text of each dialog under its name. Loading finds
 * that text again and parses it anew, so a template is built from the stored text on each load.
 */
#include "platform/user/resource_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <set>

#include "platform/user/controls.h"
#include "platform/user/dialogs.h"
#include "platform/user/resources.h"

namespace platform {

namespace {

using win::DWORD;

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char may hold for bytes above 127.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A name that may stand in a style expression or as a control id. It must be in capitals, since
// ParsePrimary raises the script's word before comparing.
struct Symbol {
  std::string_view name;
  DWORD value;
};

// The style names a script may use, and the ids of the standard buttons.
constexpr Symbol kSymbols[] = {
    {"WS_OVERLAPPED", win::WS_OVERLAPPED},
    {"WS_POPUP", win::WS_POPUP},
    {"WS_CHILD", win::WS_CHILD},
    {"WS_MINIMIZE", win::WS_MINIMIZE},
    {"WS_VISIBLE", win::WS_VISIBLE},
    {"WS_DISABLED", win::WS_DISABLED},
    {"WS_CLIPSIBLINGS", win::WS_CLIPSIBLINGS},
    {"WS_CLIPCHILDREN", win::WS_CLIPCHILDREN},
    {"WS_MAXIMIZE", win::WS_MAXIMIZE},
    {"WS_CAPTION", win::WS_CAPTION},
    {"WS_BORDER", win::WS_BORDER},
    {"WS_DLGFRAME", win::WS_DLGFRAME},
    {"WS_VSCROLL", win::WS_VSCROLL},
    {"WS_HSCROLL", win::WS_HSCROLL},
    {"WS_SYSMENU", win::WS_SYSMENU},
    {"WS_THICKFRAME", win::WS_THICKFRAME},
    {"WS_GROUP", win::WS_GROUP},
    {"WS_TABSTOP", win::WS_TABSTOP},
    {"WS_MINIMIZEBOX", win::WS_MINIMIZEBOX},
    {"WS_MAXIMIZEBOX", win::WS_MAXIMIZEBOX},
    {"WS_OVERLAPPEDWINDOW", win::WS_OVERLAPPEDWINDOW},
    {"WS_EX_DLGMODALFRAME", win::WS_EX_DLGMODALFRAME},
    {"WS_EX_TOPMOST", win::WS_EX_TOPMOST},
    {"DS_ABSALIGN", win::DS_ABSALIGN},
    {"DS_SYSMODAL", win::DS_SYSMODAL},
    {"DS_LOCALEDIT", win::DS_LOCALEDIT},
    {"DS_SETFONT", win::DS_SETFONT},
    {"DS_MODALFRAME", win::DS_MODALFRAME},
    {"DS_NOIDLEMSG", win::DS_NOIDLEMSG},
    {"BS_PUSHBUTTON", win::BS_PUSHBUTTON},
    {"BS_DEFPUSHBUTTON", win::BS_DEFPUSHBUTTON},
    {"BS_CHECKBOX", win::BS_CHECKBOX},
    {"BS_AUTOCHECKBOX", win::BS_AUTOCHECKBOX},
    {"BS_RADIOBUTTON", win::BS_RADIOBUTTON},
    {"BS_3STATE", win::BS_3STATE},
    {"BS_AUTO3STATE", win::BS_AUTO3STATE},
    {"BS_GROUPBOX", win::BS_GROUPBOX},
    {"BS_AUTORADIOBUTTON", win::BS_AUTORADIOBUTTON},
    {"BS_OWNERDRAW", win::BS_OWNERDRAW},
    {"BS_LEFTTEXT", win::BS_LEFTTEXT},
    {"SS_LEFT", win::SS_LEFT},
    {"SS_CENTER", win::SS_CENTER},
    {"SS_RIGHT", win::SS_RIGHT},
    {"SS_ICON", win::SS_ICON},
    {"SS_BLACKRECT", win::SS_BLACKRECT},
    {"SS_GRAYRECT", win::SS_GRAYRECT},
    {"SS_WHITERECT", win::SS_WHITERECT},
    {"SS_BLACKFRAME", win::SS_BLACKFRAME},
    {"SS_GRAYFRAME", win::SS_GRAYFRAME},
    {"SS_WHITEFRAME", win::SS_WHITEFRAME},
    {"SS_SIMPLE", win::SS_SIMPLE},
    {"SS_LEFTNOWORDWRAP", win::SS_LEFTNOWORDWRAP},
    {"SS_NOPREFIX", win::SS_NOPREFIX},
    {"ES_LEFT", win::ES_LEFT},
    {"ES_CENTER", win::ES_CENTER},
    {"ES_RIGHT", win::ES_RIGHT},
    {"ES_MULTILINE", win::ES_MULTILINE},
    {"ES_UPPERCASE", win::ES_UPPERCASE},
    {"ES_LOWERCASE", win::ES_LOWERCASE},
    {"ES_PASSWORD", win::ES_PASSWORD},
    {"ES_AUTOVSCROLL", win::ES_AUTOVSCROLL},
    {"ES_AUTOHSCROLL", win::ES_AUTOHSCROLL},
    {"ES_NOHIDESEL", win::ES_NOHIDESEL},
    {"ES_READONLY", win::ES_READONLY},
    {"LBS_NOTIFY", win::LBS_NOTIFY},
    {"LBS_SORT", win::LBS_SORT},
    {"LBS_NOREDRAW", win::LBS_NOREDRAW},
    {"LBS_HASSTRINGS", win::LBS_HASSTRINGS},
    {"LBS_NOINTEGRALHEIGHT", win::LBS_NOINTEGRALHEIGHT},
    {"LBS_STANDARD", win::LBS_STANDARD},
    {"IDOK", win::IDOK},
    {"IDCANCEL", win::IDCANCEL},
    {"IDABORT", win::IDABORT},
    {"IDRETRY", win::IDRETRY},
    {"IDIGNORE", win::IDIGNORE},
    {"IDYES", win::IDYES},
    {"IDNO", win::IDNO},
};

// How the arguments of a control statement are laid out.
enum class Shape {
  Text,    // "text", id, x, y, width, height [, style [, extended style]]
  NoText,  // id, x, y, width, height [, style [, extended style]]
  Icon,    // name, id, x, y [, width, height [, style [, extended style]]]
  Control  // "text", id, class, style, x, y, width, height [, extended style]
};

// What a control keyword implies before its arguments are read. The keyword must be in capitals to
// be found, and CONTROL leaves the class empty because its class comes from the script.
struct Statement {
  std::string_view keyword;
  std::string_view className;
  DWORD defaults;  // besides WS_CHILD | WS_VISIBLE
  Shape shape;
};

// The defaults are the starting value of the style expression, so a style in the script adds to
// them and only NOT takes one away: PUSHBUTTON with NOT WS_TABSTOP is still a visible child, but
// without the tab stop.
constexpr Statement kStatements[] = {
    {"LTEXT", "Static", win::SS_LEFT | win::WS_GROUP, Shape::Text},
    {"CTEXT", "Static", win::SS_CENTER | win::WS_GROUP, Shape::Text},
    {"RTEXT", "Static", win::SS_RIGHT | win::WS_GROUP, Shape::Text},
    {"PUSHBUTTON", "Button", win::BS_PUSHBUTTON | win::WS_TABSTOP, Shape::Text},
    {"DEFPUSHBUTTON", "Button", win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, Shape::Text},
    {"CHECKBOX", "Button", win::BS_CHECKBOX | win::WS_TABSTOP, Shape::Text},
    {"AUTOCHECKBOX", "Button", win::BS_AUTOCHECKBOX | win::WS_TABSTOP, Shape::Text},
    {"GROUPBOX", "Button", win::BS_GROUPBOX, Shape::Text},
    {"EDITTEXT", "Edit", win::ES_LEFT | win::WS_BORDER | win::WS_TABSTOP, Shape::NoText},
    {"LISTBOX", "ListBox", win::LBS_NOTIFY | win::WS_BORDER, Shape::NoText},
    {"ICON", "Static", win::SS_ICON, Shape::Icon},
    {"CONTROL", "", 0, Shape::Control},
};

// The class names CONTROL may give without quotes.
constexpr std::string_view kClassKeywords[] = {"Button", "Static", "Edit", "ListBox"};

// Load and memory options of a resource, which mean nothing here.
constexpr std::string_view kMemoryOptions[] = {"PRELOAD",     "LOADONCALL", "FIXED", "MOVEABLE",
                                               "DISCARDABLE", "PURE",       "IMPURE"};

// A template holds at most as many controls as its count byte can say.
constexpr std::size_t kMaxItems = 255;

// A piece of the script. The number is set only for Kind::Number and has no sign; a default token
// marks the end.
struct Token {
  enum class Kind { Name, Number, String, Punct, End };
  Kind kind = Kind::End;
  std::string text;  // a name as written, a string's contents, or the punctuation character
  long long number = 0;
  int line = 0;
  std::size_t begin = 0;  // its place in the script
  // One past the last character, so begin and end together cut out a string with its quotes.
  std::size_t end = 0;
};

// Reads one script once. It keeps views of the text and the source name, so both must outlive it.
// Its methods report failure by storing a message and returning false, and callers pass that false
// straight up.
class Parser {
 public:
  Parser(std::string_view text, std::string_view sourceName) : text_(text), source_(sourceName) {}

  // A script without any dialog gives an empty list, not an error.
  std::expected<std::vector<DialogTemplate>, std::string> Run() {
    std::vector<DialogTemplate> dialogs;
    // The whole text is split before any dialog is read, so a bad character near the end is
    // reported ahead of a grammar mistake near the start.
    if (!Lex()) return std::unexpected(error_);
    std::set<std::string> names;
    while (Peek().kind != Token::Kind::End) {
      DialogTemplate dialog;
      if (!ParseDialog(dialog)) return std::unexpected(error_);
      // Names are compared in capitals: About and ABOUT count as the same dialog. The set holds
      // the raised form, while the template keeps the name as written.
      if (!names.insert(Upper(dialog.name)).second) {
        Fail(dialogLine_, "a second dialog named " + dialog.name);
        return std::unexpected(error_);
      }
      dialogs.push_back(std::move(dialog));
    }
    return dialogs;
  }

 private:
  // Only the first message is kept, as later ones tend to follow from it. The result is false in
  // every case, so a caller can fail and return in one statement.
  bool Fail(int line, const std::string& why) {
    if (error_.empty())
      error_ = std::string(source_) + " line " + std::to_string(line) + ": " + why;
    return false;
  }
  bool FailAt(const Token& t, const std::string& expected) {
    // The end token has no text to quote, so it gets words of its own.
    std::string found = t.kind == Token::Kind::End ? "the end of the script" : "\"" + t.text + "\"";
    return Fail(t.line, "expected " + expected + ", not " + found);
  }

  // ---- Tokens ----------------------------------------------------------------------------------

  bool Lex() {
    int line = 1;
    std::size_t i = 0;
    // Spaces and comments leave this true, so an indented #include is accepted. After a token on
    // the same line, "#" is refused as an unknown character.
    bool lineStart = true;
    while (i < text_.size()) {
      char c = text_[i];
      if (c == '\n') {
        ++line;
        ++i;
        lineStart = true;
        continue;
      }
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++i;
        continue;
      }
      if (c == '/' && i + 1 < text_.size() && text_[i + 1] == '/') {
        // When no newline follows, find gives npos, and min turns it into the end of the text. A
        // newline found is left for the next round, which counts the line.
        i = std::min(text_.find('\n', i), text_.size());
        continue;
      }
      if (c == '/' && i + 1 < text_.size() && text_[i + 1] == '*') {
        std::size_t close = text_.find("*/", i + 2);
        if (close == std::string_view::npos) return Fail(line, "a comment without its end");
        // The jump past the comment skips its newlines, so they are counted here to keep later
        // line numbers right.
        line += static_cast<int>(std::count(text_.begin() + i, text_.begin() + close, '\n'));
        i = close + 2;
        continue;
      }
      if (c == '#' && lineStart) {
        // Scripts usually include the Windows header for the style names, which are built in.
        std::size_t end = std::min(text_.find('\n', i), text_.size());
        std::string_view directive = text_.substr(i, end - i);
        if (!directive.starts_with("#include")) {
          return Fail(line, "only #include lines may start with \"#\"");
        }
        i = end;
        continue;
      }
      lineStart = false;
      Token t;
      t.line = line;
      t.begin = i;
      if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        std::size_t j = i;
        while (j < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[j])) || text_[j] == '_')) {
          ++j;
        }
        t.kind = Token::Kind::Name;
        t.text = std::string(text_.substr(i, j - i));
        i = j;
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        std::size_t j = i;
        // Letters are taken along so that 0x1F and 10L stay whole, and 12ab fails as one word
        // instead of splitting into a number and a name.
        while (j < text_.size() && std::isalnum(static_cast<unsigned char>(text_[j])))
          ++j;
        std::string_view word = text_.substr(i, j - i);
        t.kind = Token::Kind::Number;
        t.text = std::string(word);
        if (!ParseNumber(word, &t.number)) return Fail(line, "\"" + t.text + "\" is not a number");
        i = j;
      } else if (c == '"') {
        t.kind = Token::Kind::String;
        // Moves i past the closing quote, so the token's end below includes it.
        if (!LexString(i, line, &t.text)) return false;
      } else if (std::string_view(",|(){}-").find(c) != std::string_view::npos) {
        // The minus sign is a token of its own and not part of a number; ParseInt and ParsePrimary
        // apply it.
        t.kind = Token::Kind::Punct;
        t.text = std::string(1, c);
        ++i;
      } else {
        return Fail(line, std::string("the character '") + c + "' has no meaning here");
      }
      t.end = i;
      tokens_.push_back(std::move(t));
    }
    // The closing token lets Peek look ahead without a bounds check, and its line serves errors
    // about text that stops too soon.
    Token end;
    end.line = line;
    end.begin = end.end = text_.size();
    tokens_.push_back(end);
    return true;
  }

  // Decimal or 0x hexadecimal, with an optional L or U after it.
  static bool ParseNumber(std::string_view word, long long* value) {
    // A run of suffix letters is dropped, so 10UL reads as 10.
    while (!word.empty() &&
           (word.back() == 'L' || word.back() == 'l' || word.back() == 'U' || word.back() == 'u')) {
      word.remove_suffix(1);
    }
    int base = 10;
    // "0x" without digits stays decimal and fails below, because reading stops at the x. A leading
    // zero does not mean octal: 010 is 10.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
      base = 16;
      word.remove_prefix(2);
    }
    unsigned long long v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v, base);
    // The value is read in 64 bits so that 0x100000000 is seen as too large instead of being cut
    // to 0. Characters left unread also make the word invalid.
    if (ec != std::errc() || end != word.data() + word.size() || v > 0xFFFFFFFFull) return false;
    *value = static_cast<long long>(v);
    return true;
  }

  // A string in quotes: "" and \" stand for a quote, \\ for a backslash, \n, \r and \t for their
  // control characters.
  bool LexString(std::size_t& i, int& line, std::string* out) {
    int startLine = line;
    // On entry i stands on the opening quote, which the first step skips.
    for (++i; i < text_.size(); ++i) {
      char c = text_[i];
      if (c == '\n') return Fail(startLine, "a string without its closing quote");
      if (c == '"') {
        // Two quotes in a row are one quote inside the string: "a""b" gives a"b. A single quote
        // ends it.
        if (i + 1 < text_.size() && text_[i + 1] == '"') {
          *out += '"';
          ++i;
          continue;
        }
        ++i;
        return true;
      }
      if (c == '\\' && i + 1 < text_.size()) {
        char next = text_[i + 1];
        static constexpr std::string_view kFrom = "\"\\nrt", kTo = "\"\\\n\r\t";
        // Both tables run in parallel: n is at index 2 of kFrom, and index 2 of kTo is the
        // newline. A backslash before any other character is kept, and that character is then read
        // normally.
        if (std::size_t k = kFrom.find(next); k != std::string_view::npos) {
          *out += kTo[k];
          ++i;
          continue;
        }
      }
      *out += c;
    }
    return Fail(startLine, "a string without its closing quote");
  }

  // Valid only after Lex has succeeded; next_ then always points at a token.
  const Token& Peek() const { return tokens_[next_]; }
  // Does not move past the end token, so taking again at the end returns it again. The reference
  // stays good for the rest of the parse because the list no longer changes after Lex.
  const Token& Take() {
    const Token& t = tokens_[next_];
    if (t.kind != Token::Kind::End) ++next_;
    return t;
  }
  // The keyword must be given in capitals. A quoted "END" is a string and does not match.
  bool IsKeyword(const Token& t, std::string_view keyword) const {
    return t.kind == Token::Kind::Name && Upper(t.text) == keyword;
  }
  bool IsPunct(const Token& t, char c) const {
    return t.kind == Token::Kind::Punct && t.text[0] == c;
  }
  bool ExpectComma() {
    if (IsPunct(Peek(), ',')) {
      Take();
      return true;
    }
    return FailAt(Peek(), "\",\"");
  }

  // ---- Values ----------------------------------------------------------------------------------

  // A signed 16-bit number, as a template stores positions and ids.
  bool ParseInt(const std::string& what, int* value) {
    bool negative = false;
    if (IsPunct(Peek(), '-')) {
      Take();
      negative = true;
    }
    const Token& t = Take();
    if (t.kind != Token::Kind::Number) return FailAt(t, "a number for " + what);
    long long v = negative ? -t.number : t.number;
    // The limit applies after the sign: -32768 is accepted, 32768 is not.
    if (v < -32768 || v > 32767) return Fail(t.line, what + " " + t.text + " is out of range");
    *value = static_cast<int>(v);
    return true;
  }

  // A control id: a number, or a name such as IDOK.
  bool ParseId(int* value) {
    // Numbers may be negative here, such as -1 for a text nobody asks for by id. Names go through
    // the same table as the styles.
    if (Peek().kind != Token::Kind::Name) return ParseInt("the id", value);
    DWORD named = 0;
    if (!ParsePrimary(&named)) return false;
    *value = static_cast<int>(named);
    return true;
  }

  bool ParseSize(const std::string& what, int* value) {
    // Noted before ParseInt takes the token, so a negative size is reported on the line where it
    // starts.
    int line = Peek().line;
    if (!ParseInt(what, value)) return false;
    if (*value < 0) return Fail(line, what + " cannot be negative");
    return true;
  }

  bool ParseString(const std::string& what, std::string* value) {
    const Token& t = Take();
    if (t.kind != Token::Kind::String) return FailAt(t, "a quoted " + what);
    *value = t.text;
    return true;
  }

  // Reads one term: a number, a negated number, an expression in parentheses or a known name. NOT
  // is handled by ParseExpression, not here.
  bool ParsePrimary(DWORD* value) {
    const Token& t = Take();
    if (t.kind == Token::Kind::Number) {
      *value = static_cast<DWORD>(t.number);
      return true;
    }
    if (IsPunct(t, '-')) {
      // The negated value wraps to 32 bits, so -1 sets all of them.
      const Token& n = Take();
      if (n.kind != Token::Kind::Number) return FailAt(n, "a number after \"-\"");
      *value = static_cast<DWORD>(-n.number);
      return true;
    }
    if (IsPunct(t, '(')) {
      // The inner expression starts from 0 and knows nothing of the outer value. NOT inside the
      // parentheses therefore removes only what was added there, while NOT before them removes the
      // whole group.
      if (!ParseExpression(0, value)) return false;
      const Token& close = Take();
      return IsPunct(close, ')') || FailAt(close, "\")\"");
    }
    if (t.kind == Token::Kind::Name) {
      std::string name = Upper(t.text);
      for (const Symbol& s : kSymbols) {
        if (s.name == name) {
          *value = s.value;
          return true;
        }
      }
      return Fail(t.line, "unknown name " + t.text);
    }
    return FailAt(t, "a style");
  }

  // Terms joined by "|", applied in order to start: each is added, or with NOT taken away.
  bool ParseExpression(DWORD start, DWORD* value) {
    // The start is passed by value and the result is stored only on success, so callers may use
    // the same variable for both.
    DWORD v = start;
    while (true) {
      bool remove = IsKeyword(Peek(), "NOT");
      if (remove) Take();
      DWORD term = 0;
      if (!ParsePrimary(&term)) return false;
      // Order counts: "NOT WS_BORDER | WS_BORDER" ends with the border, the reverse ends without
      // it.
      v = remove ? (v & ~term) : (v | term);
      if (!IsPunct(Peek(), '|')) break;
      Take();
    }
    *value = v;
    return true;
  }

  bool ParseRect(int* x, int* y, int* cx, int* cy) {
    // The && chain stops at the first part that fails, so its order is also the order in the
    // script.
    return ParseInt("x", x) && ExpectComma() && ParseInt("y", y) && ExpectComma() &&
           ParseSize("the width", cx) && ExpectComma() && ParseSize("the height", cy);
  }

  // ", style [, extended style]" after a control's rectangle, when they are there.
  bool ParseOptionalStyles(DialogItemTemplate& item, bool extendedOnly) {
    // No comma means the control keeps its default styles. CONTROL passes extendedOnly, as its
    // style has already been read before the rectangle.
    if (!IsPunct(Peek(), ',')) return true;
    Take();
    if (!extendedOnly) {
      if (!ParseExpression(item.style, &item.style)) return false;
      if (!IsPunct(Peek(), ',')) return true;
      Take();
    }
    return ParseExpression(item.exStyle, &item.exStyle);
  }

  // ---- Statements ------------------------------------------------------------------------------

  bool ParseDialog(DialogTemplate& dialog) {
    // This token is used again at the end, where its begin marks the start of the dialog's source.
    const Token& name = Take();
    // Kept for errors found later: a missing END, or a duplicate name seen by Run.
    dialogLine_ = name.line;
    if (name.kind == Token::Kind::Name) {
      dialog.name = name.text;
    } else if (name.kind == Token::Kind::Number) {
      // The number is written out in decimal, so 101 and 0x65 both give "#101", the same form
      // ResourceName makes from a numeric resource.
      dialog.name = "#" + std::to_string(name.number);
    } else {
      return FailAt(name, "the name of a dialog");
    }
    if (!IsKeyword(Peek(), "DIALOG")) {
      // A name in this place is taken for another resource type and gets its own message; anything
      // else is an ordinary grammar error.
      if (Peek().kind != Token::Kind::Name) return FailAt(Peek(), "DIALOG after " + dialog.name);
      return Fail(Peek().line,
                  "only DIALOG resources are read from this script, not " + Peek().text);
    }
    Take();
    // The options may come in any number and order, and are skipped.
    while (Peek().kind == Token::Kind::Name &&
           std::ranges::find(kMemoryOptions, Upper(Peek().text)) != std::end(kMemoryOptions)) {
      Take();
    }
    if (!ParseRect(&dialog.x, &dialog.y, &dialog.cx, &dialog.cy)) return false;
    // Tells an explicit STYLE 0 from no STYLE at all; only the latter gets the default style.
    bool styled = false;
    // The header statements may come in any order. Running out of text also ends the loop, since
    // the end token matches none of them and fails below.
    while (true) {
      const Token& t = Peek();
      if (IsKeyword(t, "BEGIN") || IsPunct(t, '{')) break;
      Take();
      if (IsKeyword(t, "STYLE")) {
        // STYLE starts from 0, so a second one replaces the first, while EXSTYLE adds to what is
        // already there.
        if (!ParseExpression(0, &dialog.style)) return false;
        styled = true;
      } else if (IsKeyword(t, "EXSTYLE")) {
        if (!ParseExpression(dialog.exStyle, &dialog.exStyle)) return false;
      } else if (IsKeyword(t, "CAPTION")) {
        if (!ParseString("caption", &dialog.caption)) return false;
      } else if (IsKeyword(t, "FONT")) {
        int line = Peek().line;
        if (!ParseInt("the point size", &dialog.pointSize) || !ExpectComma() ||
            !ParseString("face name", &dialog.faceName)) {
          return false;
        }
        if (dialog.pointSize <= 0) return Fail(line, "a font needs a point size above 0");
      } else if (IsKeyword(t, "CLASS")) {
        const Token& c = Take();
        if (c.kind != Token::Kind::String && c.kind != Token::Kind::Name) {
          return FailAt(c, "a window class");
        }
        dialog.className = c.text;
      } else if (IsKeyword(t, "MENU")) {
        return Fail(t.line, "dialogs have no menus here");
      } else {
        return FailAt(t, "STYLE, CAPTION, FONT, CLASS or BEGIN");
      }
    }
    if (!styled) {
      // Without STYLE a dialog is a bordered popup with a system menu, captioned when it has a
      // caption.
      dialog.style = win::WS_POPUP | win::WS_BORDER | win::WS_SYSMENU |
                     (dialog.caption.empty() ? 0 : win::WS_CAPTION);
    }
    // Done after either way of setting the style, so a FONT statement is reflected in the style
    // even when STYLE leaves the bit out.
    if (dialog.pointSize > 0) dialog.style |= win::DS_SETFONT;
    Take();  // BEGIN
    while (true) {
      const Token& t = Peek();
      if (t.kind == Token::Kind::End) {
        return Fail(dialogLine_, "the dialog " + dialog.name + " has no END");
      }
      if (IsKeyword(t, "END") || IsPunct(t, '}')) break;
      // END is tested first, so exactly 255 controls are accepted and the start of a 256th fails.
      if (dialog.items.size() == kMaxItems) {
        return Fail(t.line, "a dialog holds at most 255 controls");
      }
      DialogItemTemplate item;
      if (!ParseControl(item)) return false;
      dialog.items.push_back(std::move(item));
    }
    const Token& end = Take();
    // Cuts the text from the name through END or "}", comments included. It is a complete
    // one-dialog script, which LoadDialogTemplate can parse again by itself.
    dialog.source = text_.substr(name.begin, end.end - name.begin);
    return true;
  }

  bool ParseControl(DialogItemTemplate& item) {
    const Token& keyword = Take();
    // A token that is not a name becomes an empty word, which no statement has, so it ends in the
    // same error as an unknown keyword.
    std::string word = keyword.kind == Token::Kind::Name ? Upper(keyword.text) : "";
    auto statement = std::ranges::find(kStatements, word, &Statement::keyword);
    if (statement == std::end(kStatements)) return FailAt(keyword, "a control or END");
    item.className = std::string(statement->className);
    // Style expressions start from this value. For CONTROL the defaults are 0, which leaves just a
    // visible child.
    item.style = win::WS_CHILD | win::WS_VISIBLE | statement->defaults;
    switch (statement->shape) {
      case Shape::Text:
        // LTEXT "Name:", -1, 4, 6, 40, 8 gives that text, id -1, position 4, 6 and size 40 by 8,
        // with the keyword's styles unchanged.
        return ParseString("text", &item.text) && ExpectComma() && ParseId(&item.id) &&
               ExpectComma() && ParseRect(&item.x, &item.y, &item.cx, &item.cy) &&
               ParseOptionalStyles(item, false);
      case Shape::NoText:
        return ParseId(&item.id) && ExpectComma() &&
               ParseRect(&item.x, &item.y, &item.cx, &item.cy) && ParseOptionalStyles(item, false);
      case Shape::Icon: {
        const Token& icon = Take();
        if (icon.kind != Token::Kind::String && icon.kind != Token::Kind::Name) {
          return FailAt(icon, "the name of an icon");
        }
        // The icon's name travels in the text field; a numeric token is not accepted for it.
        item.text = icon.text;
        if (!ExpectComma() || !ParseId(&item.id) || !ExpectComma() || !ParseInt("x", &item.x) ||
            !ExpectComma() || !ParseInt("y", &item.y)) {
          return false;
        }
        // Without a size the statement ends here, and width and height keep the values the item
        // was created with. Styles can follow only after a size.
        if (!IsPunct(Peek(), ',')) return true;
        Take();
        return ParseSize("the width", &item.cx) && ExpectComma() &&
               ParseSize("the height", &item.cy) && ParseOptionalStyles(item, false);
      }
      case Shape::Control: {
        if (!ParseString("text", &item.text) || !ExpectComma() || !ParseId(&item.id) ||
            !ExpectComma()) {
          return false;
        }
        const Token& c = Take();
        // A quoted class is taken as written, whatever it is. An unquoted one must be in the short
        // list and gets the list's spelling, so BUTTON becomes "Button".
        if (c.kind == Token::Kind::String) {
          item.className = c.text;
        } else if (c.kind == Token::Kind::Name) {
          auto known = std::ranges::find(kClassKeywords, Upper(c.text), Upper);
          if (known == std::end(kClassKeywords)) return FailAt(c, "a window class");
          item.className = std::string(*known);
        } else {
          return FailAt(c, "a window class");
        }
        // The style is required here and comes before the rectangle; only the extended style may
        // follow it.
        return ExpectComma() && ParseExpression(item.style, &item.style) && ExpectComma() &&
               ParseRect(&item.x, &item.y, &item.cx, &item.cy) && ParseOptionalStyles(item, true);
      }
    }
    // Each shape returns above; this covers a value outside the enum.
    return false;
  }

  // The token offsets count from the start of this view.
  std::string_view text_;
  std::string_view source_;
  // Filled by Lex, ends with the end token and is not changed afterwards.
  std::vector<Token> tokens_;
  std::size_t next_ = 0;
  int dialogLine_ = 0;
  // Empty as long as nothing has failed.
  std::string error_;
};

std::string ResourceName(const char* name) {
  // A numeric resource is passed as the pointer value itself, which must not be read as a string:
  // the number 101 becomes "#101".
  if (win::IS_INTRESOURCE(name)) {
    return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
  }
  return name;
}

}  // namespace

std::expected<std::vector<DialogTemplate>, std::string> ParseResourceScript(
    std::string_view text, std::string_view sourceName) {
  return Parser(text, sourceName).Run();
}

std::expected<void, std::string> RegisterResourceScript(std::string_view text,
                                                        std::string_view sourceName) {
  // The whole script is parsed before anything is stored, so an error in the last dialog means
  // that none is registered.
  auto dialogs = ParseResourceScript(text, sourceName);
  if (!dialogs) return std::unexpected(dialogs.error());
  for (const DialogTemplate& dialog : *dialogs) {
    RegisterResource(ResourceType::Dialog, dialog.name, dialog.source);
  }
  return {};
}

std::expected<DialogTemplate, std::string> LoadDialogTemplate(const char* name) {
  // Caught before ResourceName, which would take a null pointer for the number 0.
  if (!name) return std::unexpected("no dialog template named");
  std::string key = ResourceName(name);
  std::optional<std::string_view> text = FindResource(ResourceType::Dialog, key);
  if (!text) return std::unexpected("no dialog template " + key);
  auto dialogs = ParseResourceScript(*text, key);
  if (!dialogs) return std::unexpected(dialogs.error());
  // Parsing also succeeds with no dialog or several, but the caller needs exactly one, and front
  // on an empty list would be undefined.
  if (dialogs->size() != 1) return std::unexpected("the resource " + key + " is not one dialog");
  return std::move(dialogs->front());
}

}  // namespace platform
