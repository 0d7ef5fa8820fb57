/*
 * Parses a text form description into a tree of Object, Property and Value by recursive descent.
 * The Lexer hands out one Token at a time and tracks line numbers; the Parser keeps exactly one
 * token of lookahead in tok_ and builds each object from it. Any fault throws Exception through
 * Lexer::Fail, naming the source and line, so no partial tree is ever returned. Each call to Parse
 * builds a fresh Parser, so calls share no state.
 */
#include "platform/gui/forms/FormText.h"

#include <cctype>

#include "platform/base/Ascii.h"
#include "platform/base/Exception.h"
#include "platform/text/Text.h"

namespace formtext {

bool SameName(std::string_view a, std::string_view b) { return ascii::EqualsIgnoreCase(a, b); }

namespace {

// Depths 0 to 64 are allowed, so a root may hold 64 levels of nested children. The next level
// fails instead of growing the stack further.
constexpr int kMaxDepth = 64;

// The line is where the token starts, after blanks. A default Token is End, which is what the
// Lexer returns once the text runs out.
struct Token {
  enum class Kind { End, Identifier, Integer, String, Punct };
  Kind kind = Kind::End;
  std::string text;  // identifier, string (UTF-8) or the punctuation character
  long long integer = 0;
  int line = 1;
};

class Lexer {
 public:
  Lexer(std::string_view text, std::string_view source) : s_(text), source_(source) {}

  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw Exception("Form description " + std::string(source_) + ", line " + std::to_string(line) + ": " + what);
  }

  Token Next() {
    SkipBlanks();
    Token t;
    t.line = line_;
    if (pos_ >= s_.size()) return t;
    const char c = s_[pos_];
    // Dots are allowed after the first character, so Font.Name lexes as one dotted identifier.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      t.kind = Token::Kind::Identifier;
      while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' || s_[pos_] == '.')) {
        t.text += s_[pos_++];
      }
      return t;
    }
    // A '-' is a sign only when a digit or '$' follows at once. For example "-5" gives Integer -5,
    // while "- 5" gives Punct '-' then Integer 5.
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '$' ||
        (c == '-' && pos_ + 1 < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])) || s_[pos_ + 1] == '$'))) {
      t.kind = Token::Kind::Integer;
      t.integer = Number();
      return t;
    }
    // A lone '#' also starts a string, so #13 by itself is a one-character string.
    if (c == '\'' || c == '#') {
      t.kind = Token::Kind::String;
      t.text = StringParts();
      return t;
    }
    // Any other byte, including non-ASCII ones, becomes a one-character Punct; the Parser decides
    // whether it fits.
    t.kind = Token::Kind::Punct;
    t.text = std::string(1, c);
    ++pos_;
    return t;
  }

 private:
  void SkipBlanks() {
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == '\n') {
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        break;
      }
      ++pos_;
    }
  }

  // The magnitude is checked after every digit and capped at 0xFFFFFFFF, so it can never overflow:
  // $FFFFFFFF gives 4294967295 and $100000000 fails. The sign is applied last, so -$FFFFFFFF gives
  // -4294967295.
  long long Number() {
    bool negative = false;
    if (pos_ < s_.size() && s_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    long long value = 0;
    const bool hex = pos_ < s_.size() && s_[pos_] == '$';
    if (hex) ++pos_;
    const size_t start = pos_;
    while (pos_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[pos_]);
      int digit;
      if (std::isdigit(c)) {
        digit = c - '0';
      } else if (hex && std::isxdigit(c)) {
        // Hex letters are lowered first: 'C' becomes 'c' - 'a' + 10 = 12.
        digit = ascii::Lower(static_cast<char>(c)) - 'a' + 10;
      } else {
        break;
      }
      value = value * (hex ? 16 : 10) + digit;
      if (value > 0xFFFFFFFFLL) Fail(line_, "number out of range");
      ++pos_;
    }
    if (pos_ == start) Fail(line_, "number expected");
    // Digits running straight into '.' or a letter fail rather than splitting into two tokens:
    // "1.5", "12px" and "$1g" are all rejected.
    if (pos_ < s_.size() && (s_[pos_] == '.' || std::isalpha(static_cast<unsigned char>(s_[pos_])))) {
      Fail(line_, "unsupported number");
    }
    return negative ? -value : value;
  }

  // 'text'#13#10'more' written without blanks between the parts.
  std::string StringParts() {
    // Quoted runs and #codes are joined while they touch; a blank ends the token. For example
    // 'a'#13#10'b' gives "a\r\nb".
    std::string out;
    while (pos_ < s_.size() && (s_[pos_] == '\'' || s_[pos_] == '#')) {
      if (s_[pos_] == '\'') {
        ++pos_;
        for (;;) {
          if (pos_ >= s_.size() || s_[pos_] == '\n' || s_[pos_] == '\r') Fail(line_, "unterminated string");
          if (s_[pos_] == '\'') {
            // A doubled quote inside a run stands for one quote: 'it''s' gives it's.
            if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
              out += '\'';
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          out += s_[pos_++];
        }
      } else {
        ++pos_;
        const size_t before = pos_;
        // The code may be decimal or $hex and is a Unicode code point appended as UTF-8. Negative
        // values, values above 0x10FFFF and surrogates fail.
        const long long cp = Number();
        if (pos_ == before || cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
          Fail(line_, "bad character code");
        }
        AppendUtf8(out, static_cast<char32_t>(cp));
      }
    }
    return out;
  }

  std::string_view s_;
  std::string_view source_;
  size_t pos_ = 0;
  int line_ = 1;
};

class Parser {
 public:
  // Reading the first token here means tok_ always holds the current lookahead.
  Parser(std::string_view text, std::string_view source) : lexer_(text, source) { Advance(); }

  // The description must be exactly one object; any token after its final end fails.
  Object Root() {
    Object root = ParseObject(0);
    if (tok_.kind != Token::Kind::End) lexer_.Fail(tok_.line, "text after the final 'end'");
    return root;
  }

 private:
  void Advance() { tok_ = lexer_.Next(); }

  // Keywords ignore ASCII case, so END and End both close an object.
  bool IsWord(const char* word) const { return tok_.kind == Token::Kind::Identifier && SameName(tok_.text, word); }

  // Punct tokens always carry exactly one character, so text[0] exists.
  bool IsPunct(char c) const { return tok_.kind == Token::Kind::Punct && tok_.text[0] == c; }

  void Expect(char c) {
    if (!IsPunct(c)) lexer_.Fail(tok_.line, std::string("'") + c + "' expected");
    Advance();
  }

  std::string Identifier(const char* what) {
    if (tok_.kind != Token::Kind::Identifier) lexer_.Fail(tok_.line, std::string(what) + " expected");
    std::string text = tok_.text;
    Advance();
    return text;
  }

  // Properties and children may come in any order and keep their source order. The object's line
  // is that of its 'object' word.
  Object ParseObject(int depth) {
    if (depth > kMaxDepth) lexer_.Fail(tok_.line, "objects nested too deeply");
    if (!IsWord("object")) lexer_.Fail(tok_.line, "'object' expected");
    Object obj;
    obj.line = tok_.line;
    Advance();
    obj.name = Identifier("object name");
    Expect(':');
    obj.className = Identifier("class name");
    for (;;) {
      if (IsWord("end")) {
        Advance();
        return obj;
      }
      // These words are tested before the general identifier branch, so no property can be named
      // object, end, inherited or inline.
      if (IsWord("object")) {
        obj.children.push_back(ParseObject(depth + 1));
      } else if (IsWord("inherited") || IsWord("inline")) {
        lexer_.Fail(tok_.line, "unsupported '" + tok_.text + "'");
      } else if (tok_.kind == Token::Kind::Identifier) {
        Property p;
        p.line = tok_.line;
        p.name = Identifier("property name");
        Expect('=');
        p.value = ParseValue();
        obj.properties.push_back(std::move(p));
      } else if (tok_.kind == Token::Kind::End) {
        lexer_.Fail(tok_.line, "'end' missing");
      } else {
        lexer_.Fail(tok_.line, "property name expected");
      }
    }
  }

  Value ParseValue() {
    Value v;
    switch (tok_.kind) {
      case Token::Kind::Integer:
        v.kind = Value::Kind::Integer;
        v.integer = tok_.integer;
        Advance();
        return v;
      case Token::Kind::String:
        v.kind = Value::Kind::String;
        v.text = tok_.text;
        Advance();
        // Each '+' must be followed by another string, possibly on a later line: 'ab' + 'cd' gives
        // "abcd".
        while (IsPunct('+')) {
          Advance();
          if (tok_.kind != Token::Kind::String) lexer_.Fail(tok_.line, "string expected after '+'");
          v.text += tok_.text;
          Advance();
        }
        return v;
      // Identifiers such as True or clBtnFace are kept as text, not interpreted.
      case Token::Kind::Identifier:
        v.kind = Value::Kind::Identifier;
        v.text = Identifier("value");
        return v;
      case Token::Kind::Punct:
        if (IsPunct('[')) {
          v.kind = Value::Kind::Set;
          Advance();
          // An empty set [] is allowed. A trailing comma fails because Identifier then meets ']'.
          // For example [a, b] gives the items a and b.
          if (!IsPunct(']')) {
            for (;;) {
              v.items.push_back(Identifier("set element"));
              if (IsPunct(']')) break;
              Expect(',');
            }
          }
          Advance();
          return v;
        }
        // Fail never returns, so control does not fall into the End case.
        lexer_.Fail(tok_.line, "unsupported value '" + tok_.text + "'");
      case Token::Kind::End:
        break;
    }
    lexer_.Fail(tok_.line, "value expected");
  }

  Lexer lexer_;
  Token tok_;
};

}  // namespace

Object Parse(std::string_view text, std::string_view source) { return Parser(text, source).Root(); }

}  // namespace formtext
