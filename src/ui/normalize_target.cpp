#include "ui/normalize_target.h"

namespace vireo {
namespace {

// Single-byte white space only: a full-width blank belongs to the text.
bool IsBlank(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

QString TrimBlanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

}  // namespace

QString NormalizeTarget(const QString& text, bool keepPrefix) {
  const QString trimmed = TrimBlanks(text);
  const qsizetype scheme = trimmed.indexOf(QStringLiteral("://"));
  if (keepPrefix && scheme < 0) return trimmed;
  const qsizetype start = scheme < 0 ? 0 : scheme + 3;
  const qsizetype slash = trimmed.indexOf(u'/', start);
  const qsizetype end = slash < 0 ? trimmed.size() : slash;
  return TrimBlanks(trimmed.mid(start, end - start));
}

}  // namespace vireo
