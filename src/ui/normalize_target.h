#pragma once

#include <QString>

// The target as the tools want it from what was typed: without surrounding
// blanks, and from a URL only its host part ("http://host/path" -> "host").
// With keepPrefix a slash without a scheme stays: "198.18.4.0/24" is whole.
namespace vireo {

QString NormalizeTarget(const QString& text, bool keepPrefix = false);

}  // namespace vireo
