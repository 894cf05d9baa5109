// Fuzz body for the target typed into the host box: any text. The result is
// a piece of the text without the blanks around it or any slash, and
// normalising it again changes nothing.
#include <QString>

#include <cstddef>
#include <cstdint>

#include "ui/normalize_target.h"

namespace {

bool IsBlank(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const QString typed = QString::fromUtf8(reinterpret_cast<const char*>(data),
                                          static_cast<qsizetype>(size));
  const QString target = vireo::NormalizeTarget(typed);
  if (!typed.contains(target) || target.contains(u'/')) __builtin_trap();
  if (!target.isEmpty() && (IsBlank(target.front()) || IsBlank(target.back()))) __builtin_trap();
  if (vireo::NormalizeTarget(target) != target) __builtin_trap();
  return 0;
}
