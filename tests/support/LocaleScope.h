// Runs part of a test as if the program had been started under a default
// locale: LC_ALL names it, the active code page is the one its codeset stands
// for and the day names are its own. Everything is restored afterwards.
#pragma once

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string>

#include "platform/text/DateTime.h"
#include "platform/text/Text.h"

class LocaleScope {
 public:
  explicit LocaleScope(const char* name) : previousPage_(ActiveCodePage()) {
    const char* old = std::getenv("LC_ALL");
    hadLcAll_ = old != nullptr;
    if (hadLcAll_) oldLcAll_ = old;
    locale_t loc = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return;
    exists_ = true;
    const char* codeset = nl_langinfo_l(CODESET, loc);
    SetActiveCodePage(CodePageForCodeset(codeset != nullptr ? codeset : ""));
    freelocale(loc);
    setenv("LC_ALL", name, 1);
    LoadDayNames();
  }
  ~LocaleScope() {
    if (!exists_) return;
    if (hadLcAll_) {
      setenv("LC_ALL", oldLcAll_.c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
    SetActiveCodePage(previousPage_);
    LoadDayNames();
  }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

  // False when the locale is not generated (scripts/ensure-locales.sh).
  bool Exists() const { return exists_; }

 private:
  CodePage previousPage_;
  bool hadLcAll_ = false;
  std::string oldLcAll_;
  bool exists_ = false;
};
