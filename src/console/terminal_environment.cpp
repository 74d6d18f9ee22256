/*
 * Pure checks on values the caller reads from the environment and passes in, so nothing here reads
 * the environment itself. Each function treats a null pointer and an empty string alike as unset,
 * through IsSet.
 */
#include "console/terminal_environment.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace kestrova {

namespace {

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

std::string WhyTerminalUnusable(bool inputIsTerminal, bool outputIsTerminal, const char* term) {
  if (!inputIsTerminal) return "standard input is not a terminal";
  if (!outputIsTerminal) return "standard output is not a terminal";
  if (!IsSet(term)) return "TERM is not set, so the terminal's cursor cannot be addressed";
  if (std::string_view(term) == "dumb")
    return "TERM is dumb: the terminal cannot address its cursor";
  return {};
}

bool LocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  // An unset or empty LC_ALL falls through to LC_CTYPE, and then to LANG. For example, with LC_ALL
  // unset and LANG "en_US.UTF-8", the lowercase copy contains "utf-8", so the result is true.
  const char* locale = IsSet(lcAll) ? lcAll : IsSet(lcCtype) ? lcCtype : lang;
  if (!IsSet(locale)) return false;
  std::string lower = Lower(locale);
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

bool WantsApplicationKeypad(const char* tmux, const char* term) {
  if (IsSet(tmux)) return true;
  const std::string_view name = IsSet(term) ? term : "";
  // An unset TERM becomes an empty name, which starts with neither prefix. So outside tmux,
  // application keypad mode is wanted unless TERM names the Linux console or rxvt.
  return !name.starts_with("linux") && !name.starts_with("rxvt");
}

bool WantsOuterAltAsEscape(const char* sty, const char* tmux, const char* term) {
  return IsSet(sty) && !IsSet(tmux) && IsSet(term) && std::string_view(term).starts_with("screen");
}

}  // namespace kestrova
