// Clipboard text: the platform's text form of each component, split back into objects.
#include "clipboard.h"

#include "design_positions.h"

#include <vcl/Component.h>
#include <vcl/Exceptions.h>
#include <vcl/FormText.h>
#include <vcl/Streams.h>
#include <vcl/SysUtils.h>

#include <algorithm>
#include <charconv>
#include <limits>

namespace designer {
namespace {

std::span<const std::byte> as_bytes(std::string_view text) noexcept {
  return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

bool is_alpha(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
bool is_blank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Finds where each top-level object starts and ends. It knows only enough of the text
// form to skip what may hold the words "object" and "end" without being them (strings,
// binary values, lists, sets and collections); the platform's converter then reads each
// object as a whole and says what is wrong with it.
class object_splitter {
public:
  explicit object_splitter(std::string_view text) noexcept : m_text(text) {}

  struct piece {
    std::size_t begin, end;    // in the text
    std::size_t line, column;  // where it begins, for the converter's messages
    design_position at;
  };

  std::vector<piece> run() {
    std::vector<piece> pieces;
    int depth = 0;
    int brackets = 0;
    while (m_pos < m_text.size()) {
      const char c = m_text[m_pos];
      if (is_blank(c)) {
        advance();
      } else if (depth == 0 && !is_alpha(c)) {
        fail(m_line, m_column, std::string("'object' expected but '") + c + "' found");
      } else if (c == '\'') {
        skip_string();
      } else if (depth > 0 && c == '{') {
        while (m_pos < m_text.size() && m_text[m_pos] != '}')
          advance();
      } else if (depth > 0 && (c == '<' || c == '(' || c == '[')) {
        ++brackets;
        advance();
      } else if (depth > 0 && brackets > 0 && (c == '>' || c == ')' || c == ']')) {
        --brackets;
        advance();
      } else if (is_alpha(c)) {
        const auto line = m_line, column = m_column, begin = m_pos;
        const auto word = take_word();
        if (brackets > 0)
          continue;
        if (SameText(word, "object") || SameText(word, "inherited") || SameText(word, "inline")) {
          if (depth++ == 0)
            pieces.push_back({begin, m_text.size(), line, column, {}});
        } else if (depth > 0 && SameText(word, "end")) {
          if (--depth == 0)
            pieces.back().end = m_pos;
        } else if (depth == 0) {
          fail(line, column, "'object' expected but '" + std::string(word) + "' found");
        } else if (depth == 1 && (SameText(word, "Left") || SameText(word, "Top")) &&
                   (begin == 0 || m_text[begin - 1] != '.')) {
          take_position(SameText(word, "Left") ? pieces.back().at.left : pieces.back().at.top);
        }
      } else {
        advance();
      }
    }
    if (pieces.empty())
      throw EReadError("The text holds no components: no 'object ... end' in it");
    return pieces;
  }

private:
  [[noreturn]] static void fail(std::size_t line, std::size_t column, const std::string& what) {
    throw EReadError("Line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what);
  }

  void advance() noexcept {
    if (m_text[m_pos++] == '\n') {
      ++m_line;
      m_column = 1;
    } else {
      ++m_column;
    }
  }

  std::string_view take_word() noexcept {
    const auto begin = m_pos;
    while (m_pos < m_text.size() && (is_alpha(m_text[m_pos]) || is_digit(m_text[m_pos])))
      advance();
    return m_text.substr(begin, m_pos - begin);
  }

  // A string ends at its quote or its line; '' inside is two strings side by side here.
  void skip_string() noexcept {
    advance();
    while (m_pos < m_text.size() && m_text[m_pos] != '\'' && m_text[m_pos] != '\n')
      advance();
    if (m_pos < m_text.size() && m_text[m_pos] == '\'')
      advance();
  }

  // "= 300" after Left or Top: the low 16 bits, as the reader keeps them. Anything else
  // is left to the converter.
  void take_position(std::uint16_t& to) noexcept {
    while (m_pos < m_text.size() && is_blank(m_text[m_pos]))
      advance();
    if (m_pos == m_text.size() || m_text[m_pos] != '=')
      return;
    advance();
    while (m_pos < m_text.size() && is_blank(m_text[m_pos]))
      advance();
    const auto begin = m_pos;
    if (m_pos < m_text.size() && m_text[m_pos] == '-')
      advance();
    while (m_pos < m_text.size() && is_digit(m_text[m_pos]))
      advance();
    std::int64_t value = 0;
    const auto number = m_text.substr(begin, m_pos - begin);
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec == std::errc{})
      to = static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFF);
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
  std::size_t m_line = 1;
  std::size_t m_column = 1;
};

} // namespace

std::string components_as_text(const std::vector<TComponent*>& components) {
  std::string out;
  for (auto* c : components) {
    TMemoryStream binary;
    binary.WriteComponent(c);
    TCustomMemoryStream in(binary.Bytes());
    TMemoryStream text;
    ObjectBinaryToText(in, text);
    out.append(reinterpret_cast<const char*>(text.Bytes().data()), text.Bytes().size());
  }
  return out;
}

clipboard_components components_from_text(std::string_view text) {
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  std::string_view body = text.starts_with(byte_order_mark) ? text.substr(byte_order_mark.size()) : text;
  clipboard_components out;
  for (const auto& p : object_splitter(body).run()) {
    // Blank lines and columns in front keep the converter's line and column those of
    // the whole text.
    std::string one(p.line - 1, '\n');
    one.append(p.column - 1, ' ');
    one.append(body.substr(p.begin, p.end - p.begin));
    TCustomMemoryStream in(as_bytes(one));
    TMemoryStream binary;
    ObjectTextToBinary(in, binary);
    out.forms.emplace_back(binary.Bytes().begin(), binary.Bytes().end());
    out.positions.push_back(p.at);
  }
  return out;
}

int paste_offset(const std::vector<design_position>& taken, const std::vector<design_position>& pasted) {
  const auto lands_on_taken = [&](int offset) {
    return std::any_of(pasted.begin(), pasted.end(), [&](design_position p) {
      const design_position moved{clamp_coordinate(p.left + offset), clamp_coordinate(p.top + offset)};
      return std::find(taken.begin(), taken.end(), moved) != taken.end();
    });
  };
  int offset = 0;
  // Past the surface's far corner every offset lands alike: stop there.
  while (lands_on_taken(offset) && offset < 65535)
    offset += paste_step;
  return offset;
}

} // namespace designer
