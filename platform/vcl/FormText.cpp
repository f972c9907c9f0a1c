// The text form of a binary form, both ways.
#include "FormText.h"

#include "DepthGuard.h"
#include "Exceptions.h"
#include "FormLimits.h"
#include "Reader.h"
#include "Streams.h"
#include "Writer.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vcl {

namespace {

// Two digits are put for each source byte, so a full line carries 64 of them after its
// indentation. The read block in binary is a multiple of this, so a completely filled block splits
// into whole lines.
constexpr std::size_t hex_bytes_per_line = 32;
constexpr std::size_t out_flush_threshold = 64 * 1024;
constexpr char hex_digits[] = "0123456789ABCDEF";

// Folds only A to Z, so keyword matching does not depend on the locale. The sizes must be compared
// first: std::equal takes its length from a and would read past the end of a shorter b.
bool same_text(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// ---- binary to text ----

class text_out {
public:
  explicit text_out(TStream& s) noexcept : m_stream(s) {}
  void put(std::string_view s) {
    m_buf.append(s);
    maybe_flush();
  }
  // Only the string_view form of put comes here; put(char) and indent just append. The buffer can
  // therefore grow past the threshold until the next string_view is put, and whatever is left at
  // the end needs an explicit flush.
  void maybe_flush() {
    if (m_buf.size() >= out_flush_threshold)
      flush();
  }
  void put(char c) { m_buf.push_back(c); }
  void indent(int n) { m_buf.append(static_cast<std::size_t>(n), ' '); }
  void flush() {
    m_stream.WriteBuffer(m_buf.data(), static_cast<std::int32_t>(m_buf.size()));
    m_buf.clear();
  }

private:
  TStream& m_stream;
  std::string m_buf;
};

// Walks the form by recursive descent and puts text as it reads, building no tree in between. Once
// the buffer has been flushed, that text stays in the output even if a later value raises an
// error.
class binary_to_text {
public:
  binary_to_text(TStream& in, TStream& out) : m_in(in), m_out(out) {}

  void run() {
    m_in.ReadSignature();
    object(0);
    m_out.flush();
  }

private:
  void object(int indent) {
    depth_guard guard(m_level, max_component_level, [&] { m_in.Error(ComponentNestingError()); });
    std::int32_t pos = 0;
    const auto flags = m_in.ReadPrefix(pos);
    // The binary form stores the class before the name while the text shows the name first, so
    // both are read before either is put.
    const auto cls = m_in.ReadStr();
    const auto name = m_in.ReadStr();
    m_out.indent(indent);
    // If both flags are set, "inherited" wins and the inline flag does not show in the text.
    m_out.put(flags & ffInherited ? "inherited " : flags & ffInline ? "inline " : "object ");
    // An unnamed component comes out as "object TForm", without a colon. The text parser takes
    // such a lone word as the class, so the two directions agree.
    if (!name.empty()) {
      m_out.put(name);
      m_out.put(": ");
    }
    m_out.put(cls);
    if (flags & ffChildPos)
      m_out.put(" [" + std::to_string(pos) + "]");
    m_out.put('\n');
    // Two lists follow the header, properties and then children, each closed by its own end mark.
    // The first mark must be consumed before EndOfList can be asked about the children.
    while (!m_in.EndOfList())
      property(indent + 2);
    m_in.ReadListEnd();
    while (!m_in.EndOfList())
      object(indent + 2);
    m_in.ReadListEnd();
    m_out.indent(indent);
    m_out.put("end\n");
  }

  void property(int indent) {
    m_out.indent(indent);
    m_out.put(m_in.ReadStr());
    m_out.put(" = ");
    value(indent);
    m_out.put('\n');
  }

  // NextValue only looks at the type; the call chosen by the case consumes it together with the
  // data. The indent is that of the line the value starts on, and nested elements go two columns
  // deeper.
  void value(int indent) {
    switch (const auto t = m_in.NextValue()) {
    case TValueType::vaList: {
      // Lists and collections count on the same m_value_depth, so a list holding collections
      // holding lists cannot get round the limit by alternating.
      depth_guard guard(m_value_depth, max_value_nesting, [&] { m_in.Error(ValueNestingError()); });
      m_in.ReadListBegin();
      m_out.put('(');
      while (!m_in.EndOfList()) {
        m_out.put('\n');
        m_out.indent(indent + 2);
        value(indent + 2);
      }
      m_in.ReadListEnd();
      m_out.put(')');
      return;
    }
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
    case TValueType::vaInt64:
      m_out.put(std::to_string(m_in.ReadInteger()));
      return;
    case TValueType::vaString:
    case TValueType::vaLString:
    case TValueType::vaUTF8String:
      quoted(m_in.ReadString());
      return;
    case TValueType::vaIdent:
    case TValueType::vaFalse:
    case TValueType::vaTrue:
    case TValueType::vaNil:
    case TValueType::vaNull:
      m_out.put(m_in.ReadIdent());
      return;
    case TValueType::vaBinary:
      m_in.ReadBinary([&](TStream& s) { binary(s, indent); });
      return;
    case TValueType::vaSet: {
      m_in.ReadValue();
      m_out.put('[');
      // A set carries no count: its elements are short strings ended by an empty one. The flag
      // keeps the comma off the first element, giving "[a, b]" for two elements and "[]" for none.
      for (bool first = true;; first = false) {
        auto element = m_in.ReadStr();
        if (element.empty())
          break;
        if (!first)
          m_out.put(", ");
        m_out.put(element);
      }
      m_out.put(']');
      return;
    }
    case TValueType::vaCollection:
      collection(indent);
      return;
    default:
      m_in.Error("A value of type " + std::string(ValueTypeName(static_cast<std::uint8_t>(t))) +
                 " cannot be converted to text");
    }
  }

  // Items are put two columns in and their properties four, with a closing "end" per item.
  // Property values come back through value, so a collection may hold further lists and
  // collections.
  void collection(int indent) {
    depth_guard guard(m_value_depth, max_value_nesting, [&] { m_in.Error(ValueNestingError()); });
    m_in.ReadValue();
    m_out.put('<');
    while (!m_in.EndOfList()) {
      m_out.put('\n');
      m_out.indent(indent + 2);
      m_out.put("item");
      // An item may have an integer in front of its property list. It is shown as "item [3]" and
      // must be consumed here, because ReadListBegin expects the list itself next.
      const auto t = m_in.NextValue();
      if (t == TValueType::vaInt8 || t == TValueType::vaInt16 || t == TValueType::vaInt32) {
        m_out.put(" [" + std::to_string(m_in.ReadInteger()) + "]");
      }
      m_out.put('\n');
      m_in.ReadListBegin();
      while (!m_in.EndOfList())
        property(indent + 4);
      m_in.ReadListEnd();
      m_out.indent(indent + 2);
      m_out.put("end");
    }
    m_in.ReadListEnd();
    m_out.put('>');
  }

  void binary(TStream& s, int indent) {
    m_out.put('{');
    std::byte block[hex_bytes_per_line * 1024];
    // A line is put whole: a character at a time cost more than the conversion itself.
    const auto digits_at = 1 + static_cast<std::size_t>(indent + 2);
    // The newline and the indentation are laid down once and only the digits are overwritten. With
    // an indent of 2 the digits start at offset 5 and a full line is 5 + 64 = 69 characters.
    std::string line(digits_at + 2 * hex_bytes_per_line, ' ');
    line[0] = '\n';
    for (;;) {
      const auto got = s.Read(block, sizeof block);
      if (got <= 0)
        break;
      // The final group may be short: 40 bytes give one line of 32 and one of 8. A short read in
      // mid-stream also ends its line early, which does no harm because the parser skips blanks
      // between digit pairs.
      for (std::size_t i = 0; i < static_cast<std::size_t>(got); i += hex_bytes_per_line) {
        const auto n = std::min(hex_bytes_per_line, static_cast<std::size_t>(got) - i);
        char* digit = line.data() + digits_at;
        for (std::size_t j = 0; j < n; ++j) {
          const auto b = static_cast<unsigned>(block[i + j]);
          *digit++ = hex_digits[b >> 4];
          *digit++ = hex_digits[b & 15];
        }
        // The length is cut to the digits just written, so a short line does not show digits left
        // over from the longer one before it.
        m_out.put(std::string_view(line.data(), digits_at + 2 * n));
      }
    }
    m_out.put('\n');
    m_out.indent(indent);
    m_out.put('}');
  }

  // Printable runs in quotes (a quote doubled), control characters as #NN between them.
  void quoted(std::string_view s) {
    // The loop below puts quotes only around characters it meets, so an empty string would
    // otherwise leave nothing after the " = ".
    if (s.empty()) {
      m_out.put("''");
      return;
    }
    bool open = false;
    for (char c : s) {
      const auto code = static_cast<unsigned char>(c);
      // A control character closes the open run first: a, line feed, b becomes 'a'#10'b'. A digit
      // after a control character opens a new quoted run, so it cannot be read as part of the
      // code: #10'5', not #105.
      if (code < 32) {
        if (open)
          m_out.put('\'');
        open = false;
        m_out.put("#" + std::to_string(code));
        continue;
      }
      if (!open)
        m_out.put('\'');
      open = true;
      if (c == '\'')
        m_out.put('\'');
      m_out.put(c);
    }
    if (open)
      m_out.put('\'');
  }

  TReader m_in;
  text_out m_out;
  int m_level = -1; // the root is level 0
  int m_value_depth = 0;
};

// ---- text to binary ----

// A character cursor: remaining by subtraction, line and column for messages.
class text_cursor {
public:
  // The cursor holds a view and three counters, so copying it is a cheap way to look ahead. The
  // text must outlive the cursor and the views that take_while returns.
  explicit text_cursor(std::string_view text) noexcept : m_text(text) {}

  std::size_t remaining() const noexcept {
    assert(m_pos <= m_text.size());
    return m_text.size() - m_pos;
  }
  bool at_end() const noexcept { return remaining() == 0; }
  // Past the end this gives '\0', which is no letter, digit or delimiter here. Parsing loops thus
  // run into a failing expectation at the end of the text instead of spinning.
  char peek(std::size_t ahead = 0) const noexcept { return ahead < remaining() ? m_text[m_pos + ahead] : '\0'; }
  char take() {
    if (at_end())
      fail("Unexpected end of text");
    const char c = m_text[m_pos++];
    if (c == '\n') {
      ++m_line;
      m_column = 1;
    } else {
      ++m_column;
    }
    return c;
  }
  // Characters go through take, not a direct jump of m_pos, so the line and column stay right when
  // the run contains newlines.
  template <class Pred> std::string_view take_while(Pred pred) {
    const auto start = m_pos;
    while (!at_end() && pred(peek()))
      take();
    return m_text.substr(start, m_pos - start);
  }
  void skip_blanks() {
    take_while([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
  }
  [[noreturn]] void fail(const std::string& what) const {
    throw EReadError("Line " + std::to_string(m_line) + ", column " + std::to_string(m_column) + ": " + what);
  }

private:
  std::string_view m_text;
  std::size_t m_pos = 0;
  std::size_t m_line = 1;
  std::size_t m_column = 1;
};

bool is_alpha(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
// Returns -1 for anything that is not a hex digit, which callers use as the test. It also converts
// decimal digits in integer, where take_while has already limited the characters.
int hex_value(char c) noexcept {
  if (is_digit(c))
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

std::string describe(char c) {
  if (c == '\0')
    return "the end of the text";
  if (static_cast<unsigned char>(c) < 32)
    return "character #" + std::to_string(static_cast<unsigned char>(c));
  return std::string("'") + c + "'";
}

// Parses by recursive descent with one method per construct, and writes the binary form as it
// goes. No method skips blanks after its token; the next one skips them before looking.
class text_to_binary {
public:
  text_to_binary(std::string_view text, TStream& out) : m_in(text), m_out(out) {}

  void run() {
    m_out.WriteSignature();
    object();
    // Text after the root's "end" is an error, apart from blanks. The writer is flushed explicitly
    // only after this check has passed.
    m_in.skip_blanks();
    if (!m_in.at_end())
      m_in.fail("Unexpected " + describe(m_in.peek()) + " after the last 'end'");
    m_out.FlushBuffer();
  }

private:
  void fail(const std::string& m) const { m_in.fail(m); }

  std::string_view ident(std::string_view what) {
    m_in.skip_blanks();
    if (!is_alpha(m_in.peek()))
      fail(std::string(what) + " expected but " + describe(m_in.peek()) + " found");
    return m_in.take_while([](char c) { return is_alpha(c) || is_digit(c); });
  }

  // Property names and identifier values may be qualified: Font.Name, Form1.Wave1.
  std::string dotted_ident(std::string_view what) {
    std::string s(ident(what));
    // The letter after the dot is checked before the dot is taken, so a qualified name has no
    // blanks around its dots and a trailing dot is left for the caller to refuse.
    while (m_in.peek() == '.' && is_alpha(m_in.peek(1))) {
      m_in.take();
      s += '.';
      s += ident(what);
    }
    return s;
  }

  // Looks ahead on a copy, so the word itself stays unread, although blanks before it are skipped
  // for good. Whole words are compared: a property called EndPos does not count as "end".
  bool next_word_is(std::string_view word) {
    m_in.skip_blanks();
    auto probe = m_in;
    return is_alpha(probe.peek()) &&
           same_text(probe.take_while([](char c) { return is_alpha(c) || is_digit(c); }), word);
  }

  void expect(char c) {
    m_in.skip_blanks();
    if (m_in.peek() != c)
      fail(std::string("'") + c + "' expected but " + describe(m_in.peek()) + " found");
    m_in.take();
  }

  void object() {
    depth_guard guard(m_level, max_component_level, [&] { fail(ComponentNestingError()); });
    const auto keyword = ident("'object'");
    std::uint8_t flags = 0;
    if (same_text(keyword, "inherited"))
      flags = ffInherited;
    else if (same_text(keyword, "inline"))
      flags = ffInline;
    else if (!same_text(keyword, "object"))
      fail("'object' expected but '" + std::string(keyword) + "' found");
    // Whether the first word is a name or a class shows only at the colon. "object Form1: TForm"
    // keeps Form1 as the name; "object TForm" moves the word to the class and leaves the name
    // empty.
    std::string name(ident("Component name"));
    std::string cls;
    m_in.skip_blanks();
    if (m_in.peek() == ':') {
      if (name.size() > max_component_name_length)
        fail("Component name longer than " + std::to_string(max_component_name_length) + " characters");
      m_in.take();
      cls = ident("Class name");
    } else {
      cls = std::exchange(name, {});
    }
    if (cls.size() > max_class_name_length)
      fail("Class name longer than " + std::to_string(max_class_name_length) + " characters");
    std::int32_t pos = 0;
    m_in.skip_blanks();
    if (m_in.peek() == '[') {
      m_in.take();
      const auto v = integer();
      // integer returns 64 bits but the header takes a 32-bit position, so the range is checked
      // before the cast would cut the value.
      if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        fail("Child position out of range");
      pos = static_cast<std::int32_t>(v);
      expect(']');
      flags |= ffChildPos;
    }
    m_out.WriteComponentHeader(flags, pos, cls, name);
    // Properties end at the first word that opens a child or closes the object. After the first
    // child the second loop accepts only objects, so a property placed there is refused. The two
    // list ends written match the two lists that binary_to_text::object reads.
    while (!next_word_is("end") && !next_word_is("object") && !next_word_is("inherited") && !next_word_is("inline"))
      property();
    m_out.WriteListEnd();
    while (!next_word_is("end"))
      object();
    ident("'end'");
    m_out.WriteListEnd();
  }

  void property() {
    const auto name = dotted_ident("Property name");
    // The name is written as a short string with one length byte, so 255 characters is the most it
    // can hold.
    if (name.size() > max_short_string_length)
      fail("Property name longer than " + std::to_string(max_short_string_length) + " characters");
    m_out.WriteStr(name);
    expect('=');
    value();
  }

  // In a list a Null would read back as the list's end, so it is refused there.
  void value(bool in_list = false) {
    // The first character alone decides the kind of value. in_list matters only for identifiers; a
    // property of a collection item starts again with false, so Null is accepted there even when
    // the collection sits in a list.
    m_in.skip_blanks();
    const char c = m_in.peek();
    if (c == '[')
      set();
    else if (c == '(')
      list();
    else if (c == '<')
      collection();
    else if (c == '{')
      binary();
    else if (c == '\'' || c == '#')
      m_out.WriteString(string());
    else if (is_digit(c) || c == '-' || c == '+' || c == '$')
      m_out.WriteInteger(integer());
    else if (is_alpha(c))
      identifier_value(dotted_ident("Value"), in_list);
    else
      fail("Value expected but " + describe(c) + " found");
  }

  void identifier_value(const std::string& id, bool in_list) {
    if (in_list && same_text(id, "Null"))
      fail("Null cannot be an element of a list");
    // Case is ignored, but the spelling written is the one listed here, so TRUE and true both
    // become True. Only a whole identifier matches: Null.X is written as it stands.
    for (std::string_view special : {"False", "True", "nil", "Null"})
      if (same_text(id, special)) {
        m_out.WriteIdent(special);
        return;
      }
    if (id.size() > max_short_string_length)
      fail("Identifier longer than " + std::to_string(max_short_string_length) + " characters");
    m_out.WriteIdent(id);
  }

  std::int64_t integer() {
    m_in.skip_blanks();
    bool negative = false;
    if (m_in.peek() == '-' || m_in.peek() == '+')
      negative = m_in.take() == '-';
    const bool hex = m_in.peek() == '$';
    if (hex)
      m_in.take();
    const auto digits = m_in.take_while([&](char c) { return hex ? hex_value(c) >= 0 : is_digit(c); });
    if (digits.empty())
      fail("Digits expected but " + describe(m_in.peek()) + " found");
    // Digits stop before a point or an exponent, so without this check 1.5 would be read as 1 and
    // the error would appear later and say something less clear.
    if (m_in.peek() == '.' || m_in.peek() == 'e' || m_in.peek() == 'E')
      fail("Floating-point values are not supported");
    // The magnitude is gathered unsigned, and a negative number may be one larger: 2^63 against
    // 2^63 - 1. Hex follows the same limits, so $FFFFFFFFFFFFFFFF is out of range and not -1.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    const unsigned base = hex ? 16 : 10;
    std::uint64_t v = 0;
    for (char d : digits) {
      const auto digit = static_cast<std::uint64_t>(hex_value(d));
      // Tests before multiplying, so v cannot wrap. For a positive decimal with v =
      // 922337203685477580, a next digit 7 gives the bound 922337203685477580 and passes; 8 gives
      // 922337203685477579 and fails.
      if (v > (limit - digit) / base)
        fail("Integer out of range: " + std::string(digits));
      v = v * base + digit;
    }
    if (!negative)
      return static_cast<std::int64_t>(v);
    // 2^63 does not fit a signed 64-bit integer, so it cannot be cast and then negated; the
    // minimum is returned directly.
    return v == std::uint64_t{1} << 63 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(v);
  }

  // Quoted runs and #NN characters, joined directly or with '+' across lines.
  std::string string() {
    std::string s;
    for (;;) {
      if (m_in.peek() == '\'') {
        m_in.take();
        for (;;) {
          if (m_in.at_end() || m_in.peek() == '\n')
            fail("Unterminated string");
          const char c = m_in.take();
          if (c == '\'') {
            // A quote followed by another is one quote in the string; a quote followed by anything
            // else ends the run. 'it''s' therefore gives it's.
            if (m_in.peek() != '\'')
              break;
            m_in.take();
          }
          s += c;
        }
      } else if (m_in.peek() == '#') {
        m_in.take();
        const auto code = integer();
        if (code < 0 || code > 255)
          fail("Character code " + std::to_string(code) + " is not an 8-bit character");
        s += static_cast<char>(code);
      } else {
        break;
      }
      // Blanks are skipped on a copy and kept only if a '+' follows. Otherwise the cursor stays
      // right behind the last piece, so in a list ('a' 'b') is two elements while ('a' + 'b') is
      // one.
      auto probe = m_in;
      probe.skip_blanks();
      if (probe.peek() == '+') {
        m_in = probe;
        m_in.take();
        m_in.skip_blanks();
        if (m_in.peek() != '\'' && m_in.peek() != '#')
          fail("String expected after '+' but " + describe(m_in.peek()) + " found");
      }
    }
    return s;
  }

  void set() {
    m_in.take();
    // Elements are gathered first, so nothing of the set is written until its ']' has been found.
    // ident demands a letter, so no element can be empty and be mistaken for the empty string that
    // ends the set.
    std::vector<std::string> elements;
    m_in.skip_blanks();
    if (m_in.peek() == ']') {
      m_in.take();
    } else {
      for (;;) {
        elements.emplace_back(ident("Set element"));
        m_in.skip_blanks();
        if (m_in.peek() != ',')
          break;
        m_in.take();
      }
      expect(']');
    }
    m_out.WriteValue(TValueType::vaSet);
    for (const auto& e : elements)
      m_out.WriteStr(e);
    m_out.WriteStr({});
  }

  void list() {
    depth_guard guard(m_value_depth, max_value_nesting, [&] { fail(ValueNestingError()); });
    m_in.take();
    m_out.WriteListBegin();
    // Elements are separated by blanks alone; a comma is refused by value. A missing ')' ends
    // there too, as value fails at the end of the text.
    for (m_in.skip_blanks(); m_in.peek() != ')'; m_in.skip_blanks())
      value(true);
    m_in.take();
    m_out.WriteListEnd();
  }

  void collection() {
    depth_guard guard(m_value_depth, max_value_nesting, [&] { fail(ValueNestingError()); });
    m_in.take();
    m_out.WriteValue(TValueType::vaCollection);
    for (m_in.skip_blanks(); m_in.peek() != '>'; m_in.skip_blanks()) {
      if (!same_text(ident("'item'"), "item"))
        fail("'item' expected");
      m_in.skip_blanks();
      // The optional number goes in front of the item's list, the place where
      // binary_to_text::collection looks for it.
      if (m_in.peek() == '[') {
        m_in.take();
        m_out.WriteInteger(integer());
        expect(']');
      }
      m_out.WriteListBegin();
      while (!next_word_is("end"))
        property();
      ident("'end'");
      m_out.WriteListEnd();
    }
    m_in.take();
    m_out.WriteListEnd();
  }

  void binary() {
    m_in.take();
    std::vector<std::byte> bytes;
    for (m_in.skip_blanks(); m_in.peek() != '}'; m_in.skip_blanks()) {
      // Both digits are examined before either is taken, so the error position is the start of the
      // pair. Blanks may stand between pairs but not inside one: "4F" gives 4 << 4 | 15 = 79.
      const int hi = hex_value(m_in.peek());
      const int lo = hex_value(m_in.peek(1));
      if (hi < 0 || lo < 0)
        fail(hi < 0 ? "Hex digit expected but " + describe(m_in.peek()) + " found"
                    : "Hex digits come in pairs; " + describe(m_in.peek(1)) + " found");
      m_in.take();
      m_in.take();
      bytes.push_back(static_cast<std::byte>(hi << 4 | lo));
    }
    m_in.take();
    m_out.WriteBinary([&](TStream& s) {
      constexpr std::size_t block = 1 << 20;
      // WriteBuffer takes a 32-bit count, so the bytes go out in blocks of at most 1 MiB: 2.5 MiB
      // takes three calls, the last with 0.5 MiB. Empty braces make no call.
      for (std::size_t done = 0; done < bytes.size(); done += block)
        s.WriteBuffer(bytes.data() + done, static_cast<std::int32_t>(std::min(block, bytes.size() - done)));
    });
  }

  text_cursor m_in;
  TWriter m_out;
  int m_level = -1; // the root is level 0
  int m_value_depth = 0;
};

// The parser works on views into one piece of text, so the input is read whole first. Read may
// return fewer bytes than asked; only a result of 0 or less ends the loop.
std::string read_all(TStream& in) {
  std::string text;
  char block[64 * 1024];
  for (;;) {
    const auto got = in.Read(block, sizeof block);
    if (got <= 0)
      break;
    text.append(block, static_cast<std::size_t>(got));
  }
  return text;
}

} // namespace

void ObjectBinaryToText(TStream& Input, TStream& Output) { binary_to_text(Input, Output).run(); }

void ObjectTextToBinary(TStream& Input, TStream& Output) {
  const auto text = read_all(Input);
  std::string_view body(text);
  // The mark has no terminating zero, so its length is passed explicitly. It is dropped before
  // parsing because its first byte is not a letter and the opening keyword would be refused.
  // Columns count from after it.
  if (body.starts_with(std::string_view(utf8_byte_order_mark, sizeof utf8_byte_order_mark)))
    body.remove_prefix(sizeof utf8_byte_order_mark);
  text_to_binary(body, Output).run();
}

} // namespace vcl
