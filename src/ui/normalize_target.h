#pragma once

#include <QString>

// The target as the tools want it from what was typed: without surrounding
// blanks, and from a URL only its host part ("http://host/path" -> "host").
namespace vireo {

QString NormalizeTarget(const QString& text);

}  // namespace vireo
